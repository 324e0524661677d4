// The instrumentation demo: every parameter kind of the pane in its order, the constant output,
// the saved forms of its members, and values loaded or edited that survive the pane opening.
#include "Plugins/Divededav/TutorialFilterPack/tests/support/TutorialFilterPackTestSupport.h"

#include "DiveDedav/Dictionary.h"
#include "DiveDedav/MatrixT.h"
#include "support/RecordingInstrumenter.h"

#include <tinyxml.h>

#include <typeindex>

namespace
{
using namespace TutorialTest;
using UlvoTest::RecordingInstrumenter;

// Opens the demo filter's parameter pane on a recorder and compares the recorded rows, and the
// members bound to them, with fixed expectations. A test adds the filter to the fixture's
// blueprint, calls Instrument on it, and then looks rows up by label or, where a label is empty or
// occurs twice, by position. Two tables hold the longest expectations, the add calls and the saved
// keys, both in order. Persistence tests edit through the pane, call SaveAndLoad, and then fetch
// the filter again with FilterOfType, since the loaded filter is a different object from the one
// edited.
const char* const DemoType = "Tutorial.Instrumentation";

// One add call the pane must see: its operation, label, the type of the member it edits (void
// for none), its range and step (ranged values only) and whether it has a change callback.
struct ExpectedCall
{
    const char* kind;
    const char* label;
    // A type_index has no default value, so every table entry must name a type, and typeid(void)
    // serves for rows that bind nothing.
    std::type_index bound;
    // Compared exactly as doubles, so a bound given to a float slider has to be written here as
    // the same float.
    double minimum, maximum, step;
    // Only the presence of a callback is compared, not what it does; the tests further down call
    // the ones that matter.
    bool callback;
};

// Turns the type_info into a value that can be copied into the table and compared with ==, which
// type_info itself does not allow for copying.
std::type_index T(const std::type_info& type)
{
    return std::type_index(type);
}

const ExpectedCall Calls[] = {
    {"AddCallback", "Press Me", T(typeid(void)), 0, 0, 0, true},
    {"AddBool", "Switch", T(typeid(bool)), 0, 0, 0, false},
    {"AddString", "Value String", T(typeid(std::string)), 0, 0, 0, false},
    {"AddString", "Value WString", T(typeid(std::wstring)), 0, 0, 0, false},
    {"AddValue", "Value Float", T(typeid(float)), 0, 0, 0, false},
    {"AddValue", "Value Double", T(typeid(double)), 0, 0, 0, false},
    {"AddValue", "Value Int", T(typeid(int)), 0, 0, 0, false},
    {"AddValue", "Value Unsigned Int", T(typeid(unsigned int)), 0, 0, 0, false},
    {"AddRangedValue", "Ranged Value Float (0...0.1)", T(typeid(float)), 0, 0.1f, 0.01f, false},
    {"AddRangedValue", "Ranged Value Float (0...100)", T(typeid(float)), 0, 100, 1, true},
    {"AddRangedValue", "Ranged Value Int (20...50)", T(typeid(int)), 20, 50, 1, false},
    {"AddRangedValue", "Ranged Value Int (20...50 step 2)", T(typeid(int)), 20, 50, 2, false},
    {"AddRangedValue", "Ranged Value UInt (3...23 step 2)", T(typeid(unsigned int)), 3, 23, 2, false},
    {"AddColor", "Color3f", T(typeid(Ulvo::Vector3f)), 0, 0, 0, false},
    {"AddColor", "Color3i", T(typeid(Ulvo::Vector3i)), 0, 0, 0, false},
    {"AddColor", "Color4f", T(typeid(Ulvo::Vector4f)), 0, 0, 0, false},
    {"AddColor", "Color4i", T(typeid(Ulvo::Vector4i)), 0, 0, 0, false},
    {"AddVector", "Vec2f", T(typeid(Ulvo::Vector2f)), 0, 0, 0, false},
    {"AddVector", "Vec3f", T(typeid(Ulvo::Vector3f)), 0, 0, 0, false},
    {"AddVector", "Vec4f", T(typeid(Ulvo::Vector4f)), 0, 0, 0, false},
    {"AddVector", "Vec2i", T(typeid(Ulvo::Vector2i)), 0, 0, 0, false},
    {"AddVector", "Vec3i", T(typeid(Ulvo::Vector3i)), 0, 0, 0, false},
    {"AddVector", "Vec4i", T(typeid(Ulvo::Vector4i)), 0, 0, 0, false},
    {"AddMatrix", "Matrix33", T(typeid(Ulvo::Matrix33f)), 0, 0, 0, false},
    {"AddMatrix", "Matrix44", T(typeid(Ulvo::Matrix44f)), 0, 0, 0, false},
    {"AddOption", "Option", T(typeid(void)), 0, 0, 0, false},
    {"AddOptionAlternative", "Option Alternative", T(typeid(void)), 0, 0, 0, false},
    {"AddMultiOption", "Multi-Option", T(typeid(std::vector<unsigned int>)), 0, 0, 0, false},
    {"AddDictionary", "Dictionary", T(typeid(Ulvo::Dictionary)), 0, 0, 0, false},
    {"AddFile", "Some FileName", T(typeid(std::wstring)), 0, 0, 0, false},
    {"AddMultiLineText", "MyText", T(typeid(std::wstring)), 0, 0, 0, false},
    {"AddMultiLineText", "MyText2", T(typeid(std::string)), 0, 0, 0, false},
    {"AddInfoText", "", T(typeid(void)), 0, 0, 0, false},
    {"AddCallback", "Press Me", T(typeid(void)), 0, 0, 0, false},
    {"AddCallback", "Press Me To flip the above button", T(typeid(void)), 0, 0, 0, true},
};

// Compared as a whole vector, so a missing, extra or moved key fails. Keys are not pane labels:
// "str2" holds what the pane calls "Value WString", and the single "iRangedValue" serves both
// integer sliders.
const std::vector<std::string> SavedKeysInOrder = {
    "Out0", "fValue", "dValue", "iValue", "uiValue", "fRangedValue",
    "fRangedValue2", "iRangedValue", "uiRangedValue", "Switch", "vVec2f", "vVec3f",
    "vVec4f", "vVec2i", "vVec3i", "vVec4i", "vCol3f", "vCol3i",
    "vCol4f", "vCol4i", "str1", "str2", "Matrix33", "Matrix44",
    "Options", "SelectedOption", "Options2", "SelectedOption2", "MultiOption", "MultiOptionSelection",
    "Dictionary", "Filename"};

// Adds only helpers for reading the saved XML; the blueprint and the save and load steps come from
// the base fixture. The element Saved returns lies inside the caller's document, so the document
// has to outlive it.
class FilterInstrumenterDemoTest : public TutorialGraphTest
{
protected:
    // The filter saved alone; its "UserData" element.
    const TiXmlElement& Saved(TiXmlDocument& document)
    {
        // Must come first, because it fills the document that the next line searches.
        SaveAndLoad(document);
        return SavedUserData(document, DemoType);
    }

    // The float values "m0", "m1", ... of a saved matrix element.
    static std::vector<float> MatrixValues(const TiXmlElement& matrix)
    {
        std::vector<float> values;
        // Has no end condition because the matrix size is not known here; the first missing index
        // ends the loop. With m0, m1 and m3 present it stops after two values.
        for (int i = 0;; ++i)
        {
            const TiXmlElement* element = matrix.FirstChildElement(("m" + std::to_string(i)).c_str());
            if (!element)
                break;
            values.push_back(std::stof(element->Attribute("value")));
        }
        // Counts all children whatever their name, which exposes a gap or a foreign element. In
        // the m0, m1, m3 case there are 2 values but 3 children, so the comparison fails.
        int children = 0;
        for (const TiXmlElement* child = matrix.FirstChildElement(); child; child = child->NextSiblingElement())
            ++children;
        EXPECT_EQ(static_cast<int>(values.size()), children) << "only m0, m1, ... in order";
        return values;
    }
};
} // namespace

TEST_F(FilterInstrumenterDemoTest, ThePaneGetsEveryKindOfParameterInOrder)
{
    std::shared_ptr<Filter> filter = Add(DemoType);
    // The display name and the type name are separate: the filter is created by the type name but
    // introduces itself with another text.
    EXPECT_EQ("Double-Click Me", filter->GetName());
    EXPECT_EQ(DemoType, filter->GetTypeName());
    RecordingInstrumenter pane;
    filter->Instrument(pane);
    // An ASSERT, since the loop and the fixed index 32 below would read past the end of a shorter
    // list.
    ASSERT_EQ(std::size(Calls), pane.Rows().size());
    for (std::size_t i = 0; i < std::size(Calls); ++i)
    {
        const ExpectedCall& call = Calls[i];
        const UlvoTest::InstrumentRow& row = pane.Rows()[i];
        // Numbered from 1 because labels do not identify a row: "1 Press Me" and "34 Press Me" are
        // different buttons.
        SCOPED_TRACE(std::to_string(i + 1) + " " + call.label);
        EXPECT_EQ(call.kind, row.m_sKind);
        EXPECT_EQ(call.label, row.m_sLabel);
        EXPECT_EQ(call.bound, row.m_BoundType);
        EXPECT_EQ(call.minimum, row.m_dMinimum);
        EXPECT_EQ(call.maximum, row.m_dMaximum);
        EXPECT_EQ(call.step, row.m_dStep);
        EXPECT_EQ(call.callback, static_cast<bool>(row.m_Callback));
    }
    // The details the table does not hold.
    const auto& rows = pane.Rows();
    // Compares addresses, not values: both sliders edit the same member and differ only in their
    // step, so moving one moves the other.
    EXPECT_EQ(&pane.Bound<int>("Ranged Value Int (20...50)"), &pane.Bound<int>("Ranged Value Int (20...50 step 2)"));
    EXPECT_EQ((std::vector<std::string>{"Option 1", "Option 2", "Option 3"}), pane.Row("Option").m_Options);
    EXPECT_EQ(0, pane.Row("Option").m_iSelected);
    // The first option row comes with a function that takes the choice and the alternative row has
    // none, which decides whether a choice can be stored at all.
    EXPECT_TRUE(pane.Row("Option").m_Choose);
    EXPECT_EQ(pane.Row("Option").m_Options, pane.Row("Option Alternative").m_Options);
    EXPECT_EQ(0, pane.Row("Option Alternative").m_iSelected);
    EXPECT_FALSE(pane.Row("Option Alternative").m_Choose);
    EXPECT_EQ((std::vector<std::string>{"Option 1", "Option 2", "Option 3"}), pane.Row("Multi-Option").m_Options);
    EXPECT_EQ(L"*.bmp;*.jpg", pane.Row("Some FileName").m_sWideText);
    // Reached by position because the info text has an empty label to look up.
    EXPECT_EQ("Some Info Text. Nice for documentation of your Filter", rows[32].m_sText);
    // Taken from the front because a second row carries the same label. Nothing is compared
    // afterwards; the test only fails here if the call throws.
    rows.front().m_Callback(); // the first "Press Me" does nothing
}

TEST_F(FilterInstrumenterDemoTest, ANewFilterShowsItsInitialValues)
{
    std::shared_ptr<Filter> filter = Add(DemoType);
    RecordingInstrumenter pane;
    filter->Instrument(pane);
    // Each value is read through a reference to the filter's own member, so this checks the
    // members as they stand after Instrument has run, not copies made for the pane.
    EXPECT_EQ(4.5f, pane.Bound<float>("Value Float"));
    EXPECT_EQ(19.83111, pane.Bound<double>("Value Double"));
    EXPECT_EQ(17, pane.Bound<int>("Value Int"));
    EXPECT_EQ(2u, pane.Bound<unsigned int>("Value Unsigned Int"));
    // The f suffix matters: 0.001 as a double is not equal to the float nearest to it.
    EXPECT_EQ(0.001f, pane.Bound<float>("Ranged Value Float (0...0.1)"));
    EXPECT_EQ(0.0f, pane.Bound<float>("Ranged Value Float (0...100)"));
    // The step 2 slider edits this member as well, and from 20 it reaches 36 and 38 but not 37.
    // The value must still read 37, so being offered by that slider does not round it.
    EXPECT_EQ(37, pane.Bound<int>("Ranged Value Int (20...50)")) << "a new filter starts inside the slider";
    // Sits exactly on the lower end of its range, which counts as inside.
    EXPECT_EQ(3u, pane.Bound<unsigned int>("Ranged Value UInt (3...23 step 2)"));
    EXPECT_TRUE(pane.Bound<bool>("Switch"));
    EXPECT_EQ((Ulvo::Vector3f{{1, 0, 0}}), pane.Bound<Ulvo::Vector3f>("Color3f"));
    EXPECT_EQ((Ulvo::Vector3i{{11, 10, 19}}), pane.Bound<Ulvo::Vector3i>("Color3i"));
    EXPECT_EQ((Ulvo::Vector4f{{0, 1, 0, 1}}), pane.Bound<Ulvo::Vector4f>("Color4f"));
    EXPECT_EQ((Ulvo::Vector4i{{100, 200, 150, 80}}), pane.Bound<Ulvo::Vector4i>("Color4i"));
    EXPECT_EQ((Ulvo::Vector2f{{11, 10}}), pane.Bound<Ulvo::Vector2f>("Vec2f"));
    EXPECT_EQ((Ulvo::Vector3f{{11, 10, 19}}), pane.Bound<Ulvo::Vector3f>("Vec3f"));
    EXPECT_EQ((Ulvo::Vector4f{{11, 10, 19, 83}}), pane.Bound<Ulvo::Vector4f>("Vec4f"));
    EXPECT_EQ((Ulvo::Vector2i{{11, 10}}), pane.Bound<Ulvo::Vector2i>("Vec2i"));
    EXPECT_EQ((Ulvo::Vector3i{{11, 10, 19}}), pane.Bound<Ulvo::Vector3i>("Vec3i"));
    EXPECT_EQ((Ulvo::Vector4i{{11, 10, 19, 83}}), pane.Bound<Ulvo::Vector4i>("Vec4i"));
    EXPECT_EQ("SomeString", pane.Bound<std::string>("Value String"));
    EXPECT_EQ(L"SomeString 2", pane.Bound<std::wstring>("Value WString"));
    EXPECT_EQ(Ulvo::Matrix33f::Identity(), pane.Bound<Ulvo::Matrix33f>("Matrix33"));
    EXPECT_EQ(Ulvo::Matrix44f::Identity(), pane.Bound<Ulvo::Matrix44f>("Matrix44"));
    // The selection holds indices into the option list, so {0, 2} means "Option 1" and "Option 3"
    // are ticked.
    EXPECT_EQ((std::vector<unsigned int>{0, 2}), pane.Bound<std::vector<unsigned int>>("Multi-Option"));
    Ulvo::Dictionary dictionary;
    dictionary[L"Blabla"] = L"Something 0";
    dictionary[L"Blabla2"] = L"Something 1";
    EXPECT_EQ(dictionary, pane.Bound<Ulvo::Dictionary>("Dictionary"));
    EXPECT_EQ(L"", pane.Bound<std::wstring>("Some FileName"));
    EXPECT_EQ(L"", pane.Bound<std::wstring>("MyText"));
    EXPECT_EQ("", pane.Bound<std::string>("MyText2"));
}

TEST_F(FilterInstrumenterDemoTest, ConstDeliversValueFloatAsNewInEveryRun)
{
    std::shared_ptr<Filter> filter = Add(DemoType);
    EXPECT_EQ((std::vector<std::string>{"Const"}), PortNames(*filter));
    EXPECT_EQ("Ulvo::FloatPort", FindPort(*filter, "Const")->GetNameOfClass());
    auto probe = Add<FloatProbe>("Test.Probe.Float");
    Connect(*filter, "Const", *probe, "In");
    // Run twice with nothing edited in between: the second run must deliver the unchanged value as
    // valid again.
    Run();
    Run();
    RecordingInstrumenter pane;
    filter->Instrument(pane);
    // Edited only after two runs, so the third one shows that the output follows the member and
    // does not keep its first value.
    pane.Set("Value Float", 2.0f);
    Run();
    // Stops the test unless there is one record for each run, since the loop below indexes them.
    ASSERT_EQ(3u, probe->m_vSeen.size());
    const float expected[] = {4.5f, 4.5f, 2.0f};
    for (std::size_t run = 0; run < 3; ++run)
    {
        EXPECT_TRUE(probe->m_vSeen[run].m_bValid) << run;
        EXPECT_EQ(expected[run], probe->m_vSeen[run].m_Value) << run;
    }
}

TEST_F(FilterInstrumenterDemoTest, SavesEveryKeyInOrderInItsForm)
{
    // The returned pointer is not kept; the filter is saved from the blueprint it was added to.
    Add(DemoType);
    TiXmlDocument document;
    const TiXmlElement& saved = Saved(document);
    EXPECT_EQ(SavedKeysInOrder, SavedKeys(document, DemoType));

    const std::vector<float> matrix33 = MatrixValues(*saved.FirstChildElement("Matrix33"));
    // Ones at indices 0, 4 and 8 of nine values. The identity reads the same by rows and by
    // columns, so this fixes the count and the element names but not the storage order.
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}), matrix33);
    const std::vector<float> matrix44 = MatrixValues(*saved.FirstChildElement("Matrix44"));
    // Here the ones stand at 0, 5, 10 and 15, each index being 4 * row + column with row equal to
    // column.
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), matrix44);

    std::vector<std::string> selection;
    // A selection is saved as one "STL_Item" for each index, with the number in an inner "Item"
    // element, so {0, 2} gives two wrappers holding "0" and "2".
    for (const TiXmlElement* item = saved.FirstChildElement("MultiOptionSelection")->FirstChildElement(); item;
         item = item->NextSiblingElement())
    {
        EXPECT_STREQ("STL_Item", item->Value());
        selection.push_back(item->FirstChildElement("Item")->Attribute("value"));
    }
    EXPECT_EQ((std::vector<std::string>{"0", "2"}), selection);

    // A bool is written as a digit, not as the word "true".
    EXPECT_STREQ("1", saved.FirstChildElement("Switch")->Attribute("value"));
    EXPECT_STREQ("SomeString 2", saved.FirstChildElement("str2")->Attribute("value"));
    // Vector components are child elements with names; "w" is the last of {11, 10, 19, 83}.
    const TiXmlElement* vector = saved.FirstChildElement("vVec4i");
    EXPECT_STREQ("83", vector->FirstChildElement("w")->Attribute("value"));
    const TiXmlElement* entry = saved.FirstChildElement("Dictionary")->FirstChildElement("STL_Item");
    // Ends the test before the missing entry would be dereferenced below.
    ASSERT_NE(nullptr, entry);
    // A dictionary entry nests twice: the key lies under "STL_Pair_First" and "STL_Key", the value
    // under "STL_Pair_Second" and "STL_Value".
    EXPECT_STREQ("Blabla",
                 entry->FirstChildElement("STL_Pair_First")->FirstChildElement("STL_Key")->Attribute("value"));
    EXPECT_STREQ("Something 0",
                 entry->FirstChildElement("STL_Pair_Second")->FirstChildElement("STL_Value")->Attribute("value"));
}

TEST_F(FilterInstrumenterDemoTest, PickingAnOptionStoresItsIndexTheAlternativeStoresNothing)
{
    std::shared_ptr<Filter> filter = Add(DemoType);
    TiXmlDocument before;
    Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
    // Saved without loading, so the filter held above stays the one in the blueprint and the
    // choice made below reaches the next save.
    m_pBlueprint->Save(saveInfo, &before);

    RecordingInstrumenter pane;
    filter->Instrument(pane);
    // The refused choice uses the same index as the accepted one after it, so the order matters:
    // the throw is checked before anything is stored.
    EXPECT_THROW(pane.Choose("Option Alternative", 2), std::logic_error) << "no callback stores the choice";
    pane.Choose("Option", 2);

    TiXmlDocument after;
    SaveAndLoad(after);
    // The two documents differ by the one accepted choice: index 2 afterwards, 0 before it.
    EXPECT_STREQ("2", SavedUserData(after, DemoType).FirstChildElement("SelectedOption")->Attribute("value"));
    EXPECT_STREQ("0", SavedUserData(before, DemoType).FirstChildElement("SelectedOption")->Attribute("value"));
    RecordingInstrumenter reopened;
    FilterOfType(DemoType)->Instrument(reopened);
    EXPECT_EQ(2, reopened.Row("Option").m_iSelected);
    // Both option rows show the same stored index, so the alternative follows a choice made in the
    // other row although it cannot make one itself.
    EXPECT_EQ(2, reopened.Row("Option Alternative").m_iSelected);
}

TEST_F(FilterInstrumenterDemoTest, TheFlipButtonHidesAndShowsTheSecondPressMe)
{
    std::shared_ptr<Filter> filter = Add(DemoType);
    RecordingInstrumenter pane;
    filter->Instrument(pane);
    // The pane identifies an instrument by the address of its row, so the handles are taken only
    // once Instrument has added every row. The cast is needed because Rows gives read-only access
    // while the handle is a plain void pointer.
    void* first = const_cast<UlvoTest::InstrumentRow*>(&pane.Rows()[0]);
    void* second = const_cast<UlvoTest::InstrumentRow*>(&pane.Rows()[33]);
    // Guards the fixed index 33: if the row order changes, the test stops here and does not watch
    // the wrong row.
    ASSERT_EQ("Press Me", pane.Row(second).m_sLabel);
    // State after each of three presses: hidden, shown, hidden again. The third press tells a real
    // toggle from a button that hides once and shows once.
    const bool expectedHidden[] = {true, false, true};
    for (bool hidden : expectedHidden)
    {
        pane.Press("Press Me To flip the above button");
        EXPECT_EQ(hidden, pane.IsInstrumentHidden(second));
        // The first button has the same label, so hiding has to work on the row and not on its
        // text.
        EXPECT_FALSE(pane.IsInstrumentHidden(first));
    }
}

// Every saved member is set to a value unlike its initial one through the pane, saved, loaded into
// a new filter, and read back through a pane opened on it.
TEST_F(FilterInstrumenterDemoTest, EverySavedKeyRoundTrips)
{
    std::shared_ptr<Filter> filter = Add(DemoType);
    RecordingInstrumenter pane;
    filter->Instrument(pane);
    pane.Bound<bool>("Switch") = false;
    // Angle brackets, the ampersand and quotes have a meaning in XML, so they come back intact
    // only if they are escaped on writing and restored on reading.
    pane.Bound<std::string>("Value String") = "Another <string> & \"quotes\"";
    // Characters outside ASCII, one from Latin-1 and one CJK, which are lost if wide text is
    // narrowed without an encoding that can hold them.
    pane.Bound<std::wstring>("Value WString") = L"Wide \u00e9\u4e2d";
    pane.Bound<float>("Value Float") = -3.25f;
    // One third has no finite decimal form, so its text is necessarily rounded; the check after
    // loading allows 1e-6 for that.
    pane.Bound<double>("Value Double") = 1.0 / 3.0;
    pane.Bound<int>("Value Int") = -42;
    // Larger than 2147483647, the greatest 32-bit signed value, so a path through a signed int
    // would change it.
    pane.Bound<unsigned int>("Value Unsigned Int") = 4000000000u;
    pane.Bound<float>("Ranged Value Float (0...0.1)") = 0.07f;
    pane.Bound<float>("Ranged Value Float (0...100)") = 64.0f;
    pane.Bound<int>("Ranged Value Int (20...50)") = 44;
    pane.Bound<unsigned int>("Ranged Value UInt (3...23 step 2)") = 17u;
    pane.Bound<Ulvo::Vector3f>("Color3f") = {{0.25f, 0.5f, 0.75f}};
    pane.Bound<Ulvo::Vector3i>("Color3i") = {{1, 2, 3}};
    pane.Bound<Ulvo::Vector4f>("Color4f") = {{0.1f, 0.2f, 0.3f, 0.4f}};
    pane.Bound<Ulvo::Vector4i>("Color4i") = {{4, 5, 6, 7}};
    pane.Bound<Ulvo::Vector2f>("Vec2f") = {{-1.5f, 2.5f}};
    // Spans a large range inside one vector, so the text needs an exponent or many digits for one
    // component and a fraction for another.
    pane.Bound<Ulvo::Vector3f>("Vec3f") = {{1e10f, -0.0f, 3.5f}};
    pane.Bound<Ulvo::Vector4f>("Vec4f") = {{9, 8, 7, 6}};
    pane.Bound<Ulvo::Vector2i>("Vec2i") = {{-7, 8}};
    pane.Bound<Ulvo::Vector3i>("Vec3i") = {{-9, 10, -11}};
    pane.Bound<Ulvo::Vector4i>("Vec4i") = {{12, -13, 14, -15}};
    Ulvo::Matrix33f matrix33;
    Ulvo::Matrix44f matrix44;
    // One loop fills both matrices, and the inner test keeps the 3x3 one within its nine elements.
    // Each element differs from the others of its matrix, so a swap or transposition shows:
    // matrix33 runs from -1 to 3 in halves, matrix44 from -7.25 to 217.75. All of these are
    // multiples of a quarter, which a float holds exactly.
    for (int i = 0; i < 16; ++i)
    {
        if (i < 9)
            matrix33[i] = 0.5f * static_cast<float>(i) - 1.0f;
        matrix44[i] = static_cast<float>(i * i) - 7.25f;
    }
    pane.Bound<Ulvo::Matrix33f>("Matrix33") = matrix33;
    pane.Bound<Ulvo::Matrix44f>("Matrix44") = matrix44;
    // Chosen through the callback because the option row binds no member that could be assigned
    // directly.
    pane.Choose("Option", 1);
    // Shorter than the initial {0, 2}, so loading has to replace the new filter's selection and
    // not add to it. The one-entry dictionary below does the same for the two initial entries.
    pane.Bound<std::vector<unsigned int>>("Multi-Option") = {1};
    Ulvo::Dictionary dictionary;
    dictionary[L"Key"] = L"Value \u00fc";
    pane.Bound<Ulvo::Dictionary>("Dictionary") = dictionary;
    pane.Bound<std::wstring>("Some FileName") = L"/tmp/picture.bmp";

    TiXmlDocument document;
    SaveAndLoad(document);
    RecordingInstrumenter loaded;
    FilterOfType(DemoType)->Instrument(loaded);
    EXPECT_FALSE(loaded.Bound<bool>("Switch"));
    EXPECT_EQ("Another <string> & \"quotes\"", loaded.Bound<std::string>("Value String"));
    EXPECT_EQ(L"Wide \u00e9\u4e2d", loaded.Bound<std::wstring>("Value WString"));
    EXPECT_EQ(-3.25f, loaded.Bound<float>("Value Float"));
    // The only value compared with a tolerance; the floats have to come back exactly.
    EXPECT_NEAR(1.0 / 3.0, loaded.Bound<double>("Value Double"), 1e-6);
    EXPECT_EQ(-42, loaded.Bound<int>("Value Int"));
    EXPECT_EQ(4000000000u, loaded.Bound<unsigned int>("Value Unsigned Int"));
    EXPECT_EQ(0.07f, loaded.Bound<float>("Ranged Value Float (0...0.1)"));
    EXPECT_EQ(64.0f, loaded.Bound<float>("Ranged Value Float (0...100)"));
    EXPECT_EQ(44, loaded.Bound<int>("Ranged Value Int (20...50)"));
    EXPECT_EQ(17u, loaded.Bound<unsigned int>("Ranged Value UInt (3...23 step 2)"));
    EXPECT_EQ((Ulvo::Vector3f{{0.25f, 0.5f, 0.75f}}), loaded.Bound<Ulvo::Vector3f>("Color3f"));
    EXPECT_EQ((Ulvo::Vector3i{{1, 2, 3}}), loaded.Bound<Ulvo::Vector3i>("Color3i"));
    EXPECT_EQ((Ulvo::Vector4f{{0.1f, 0.2f, 0.3f, 0.4f}}), loaded.Bound<Ulvo::Vector4f>("Color4f"));
    EXPECT_EQ((Ulvo::Vector4i{{4, 5, 6, 7}}), loaded.Bound<Ulvo::Vector4i>("Color4i"));
    EXPECT_EQ((Ulvo::Vector2f{{-1.5f, 2.5f}}), loaded.Bound<Ulvo::Vector2f>("Vec2f"));
    EXPECT_EQ((Ulvo::Vector3f{{1e10f, -0.0f, 3.5f}}), loaded.Bound<Ulvo::Vector3f>("Vec3f"));
    EXPECT_EQ((Ulvo::Vector4f{{9, 8, 7, 6}}), loaded.Bound<Ulvo::Vector4f>("Vec4f"));
    EXPECT_EQ((Ulvo::Vector2i{{-7, 8}}), loaded.Bound<Ulvo::Vector2i>("Vec2i"));
    EXPECT_EQ((Ulvo::Vector3i{{-9, 10, -11}}), loaded.Bound<Ulvo::Vector3i>("Vec3i"));
    EXPECT_EQ((Ulvo::Vector4i{{12, -13, 14, -15}}), loaded.Bound<Ulvo::Vector4i>("Vec4i"));
    EXPECT_EQ(matrix33, loaded.Bound<Ulvo::Matrix33f>("Matrix33"));
    EXPECT_EQ(matrix44, loaded.Bound<Ulvo::Matrix44f>("Matrix44"));
    EXPECT_EQ(1, loaded.Row("Option").m_iSelected);
    // The option texts are saved too, so they must come back once each and not be added to those a
    // new filter starts with.
    EXPECT_EQ((std::vector<std::string>{"Option 1", "Option 2", "Option 3"}), loaded.Row("Option").m_Options);
    EXPECT_EQ((std::vector<std::string>{"Option 1", "Option 2", "Option 3"}), loaded.Row("Multi-Option").m_Options);
    EXPECT_EQ((std::vector<unsigned int>{1}), loaded.Bound<std::vector<unsigned int>>("Multi-Option"));
    EXPECT_EQ(dictionary, loaded.Bound<Ulvo::Dictionary>("Dictionary"));
    EXPECT_EQ(L"/tmp/picture.bmp", loaded.Bound<std::wstring>("Some FileName"));

    // "Options2" and "SelectedOption2" are offered by no widget: saved again as they were read.
    TiXmlDocument again;
    // Saves the filter that was itself loaded, so a key lost or altered while reading shows as a
    // difference between the two documents.
    SaveAndLoad(again);
    for (const char* key : {"Options2", "SelectedOption2"})
    {
        // A new pair of printers for each key, because a printer appends to the text it already
        // holds. Comparing the printed text covers the whole element with its children.
        TiXmlPrinter first, second;
        SavedUserData(document, DemoType).FirstChildElement(key)->Accept(&first);
        SavedUserData(again, DemoType).FirstChildElement(key)->Accept(&second);
        EXPECT_EQ(std::string(first.CStr()), std::string(second.CStr())) << key;
    }
}

// Opening the pane changes no loaded value, inside the sliders' ranges or outside them (the
// sliders show those at the nearest end of the range until the user moves them).
TEST_F(FilterInstrumenterDemoTest, ALoadedRangedValueSurvivesThePaneOpening)
{
    // Covers a value inside 20 to 50, both ends, the nearest value beyond each end, and one far
    // below. The stored text is put into the file, and the number is what the member must hold
    // after the pane has opened.
    const struct
    {
        const char* stored;
        int shown;
    } intCases[] = {{"44", 44}, {"20", 20}, {"50", 50}, {"19", 19}, {"51", 51}, {"-5", -5}};
    // The same pattern for 3 to 23, where 0 is the lowest an unsigned value can go. One index
    // walks both arrays, so they need the same length.
    const struct
    {
        const char* stored;
        unsigned int shown;
    } unsignedCases[] = {{"9", 9}, {"3", 3}, {"23", 23}, {"2", 2}, {"24", 24}, {"0", 0}};
    for (std::size_t i = 0; i < std::size(intCases); ++i)
    {
        SCOPED_TRACE(std::string(intCases[i].stored) + " and " + unsignedCases[i].stored);
        // Each case starts from an empty blueprint, so FilterOfType cannot find the filter of the
        // case before, which was left at 22.
        m_pBlueprint = NewBlueprint();
        Add(DemoType);
        TiXmlDocument document;
        // The function changes the document between saving and loading, which puts a value outside
        // the range into the member without going through a slider.
        SaveAndLoad(document, [&](TiXmlDocument& file) {
            TiXmlElement& saved = SavedUserData(file, DemoType);
            saved.FirstChildElement("iRangedValue")->SetAttribute("value", intCases[i].stored);
            saved.FirstChildElement("uiRangedValue")->SetAttribute("value", unsignedCases[i].stored);
        });
        RecordingInstrumenter pane;
        FilterOfType(DemoType)->Instrument(pane);
        EXPECT_EQ(intCases[i].shown, pane.Bound<int>("Ranged Value Int (20...50)"));
        EXPECT_EQ(unsignedCases[i].shown, pane.Bound<unsigned int>("Ranged Value UInt (3...23 step 2)"));

        // An edit inside the range survives opening the pane again.
        pane.Set("Ranged Value Int (20...50 step 2)", 22);
        RecordingInstrumenter again;
        FilterOfType(DemoType)->Instrument(again);
        // Set through the step 2 slider and read through the step 1 slider, which works because
        // both bind one member. 22 is one step above 20, so it is valid for either.
        EXPECT_EQ(22, again.Bound<int>("Ranged Value Int (20...50)"));
    }
}
