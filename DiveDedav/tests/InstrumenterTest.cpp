// The parameter interface's defaults and the lifetime of the values handed over to it.
#include "DiveDedav/Instrumentable.h"
#include "DiveDedav/Instrumenter.h"
#include "support/RecordingInstrumenter.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <typeindex>

namespace
{
// Counts destroyed Counted objects. Nothing sets it back to zero, so another test that destroys a
// Counted would upset the exact numbers expected below.
int g_Destroyed = 0;

// A probe for lifetime: its destructor is its one visible effect, so a copy made and dropped on
// the way would also raise the count.
struct Counted
{
    ~Counted() { ++g_Destroyed; }
};

// Overrides nothing, so calls on it run the base class's default implementations.
class BareInstrumenter : public Ulvo::Instrumenter
{
};

// Hands a flag over to the instrumenter and offers it with a check box.
class Offering : public Ulvo::Instrumentable
{
public:
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        // The value lives on the heap, so the address given to AddBool stays valid when the owning
        // pointer moves into the vector, and when that vector grows.
        auto flag = std::make_unique<Ulvo::TemporaryInstrumentDataT<bool>>(true);
        // The address has to be taken before the move in the next step, which leaves flag null.
        m_pHandle = instrumenter.AddBool("Flag", &flag->m_Value, [] {});
        instrumenter.m_TemporaryData.push_back(std::move(flag));
        instrumenter.m_TemporaryData.push_back(std::make_unique<Ulvo::TemporaryInstrumentDataT<Counted>>());
    }
    // Starts at a non-null dummy that is never dereferenced, so a null afterwards proves that
    // AddBool returned null.
    void* m_pHandle = reinterpret_cast<void*>(1);
};
} // namespace

TEST(Instrumenter, DefaultsCreateNothingAndHandedOverValuesLiveWithTheInstrumenter)
{
    // Declared outside the inner block so that its handle and the counter can be told apart from
    // the instrumenter's lifetime, which ends at the closing brace.
    Offering object;
    {
        BareInstrumenter instrumenter;
        object.Instrument(instrumenter);
        EXPECT_EQ(nullptr, object.m_pHandle);
        EXPECT_FALSE(instrumenter.IsInstrumentHidden(nullptr));
        EXPECT_EQ(nullptr, instrumenter.GetWindow());
        // Asserted because the next line indexes the first element.
        ASSERT_EQ(2u, instrumenter.m_TemporaryData.size());
        // The cast to a reference throws if the stored value has another type, and reading true
        // shows that the flag survived the hand-over.
        EXPECT_TRUE(dynamic_cast<Ulvo::TemporaryInstrumentDataT<bool>&>(*instrumenter.m_TemporaryData[0]).m_Value);
        EXPECT_EQ(0, g_Destroyed);
    }
    // Exactly one destruction, and it came with the end of the instrumenter: the single Counted
    // was neither copied nor released early.
    EXPECT_EQ(1, g_Destroyed);
}

namespace
{
// Offers one widget of every add operation, each bound to a member of its own.
class EveryWidget : public Ulvo::Instrumentable
{
public:
    // The order of these calls is the order of the expected rows in the test below, so a widget
    // added here needs its row at the same place there. Some members back two widgets: m_uValue,
    // for example, is bound by both Unsigned and RangedUnsigned, so setting one changes what the
    // other shows.
    void Instrument(Ulvo::Instrumenter& pane) override
    {
        // One callback is shared by the editable widgets, so m_iChanges counts edits without
        // telling which widget made them. It captures this, so the object has to outlive any use
        // of the pane's callbacks.
        const Ulvo::Instrumenter::Callback changed = [this] { ++m_iChanges; };
        pane.AddCallback("Button", [this] { ++m_iPresses; });
        pane.AddString("WString", &m_sWide, changed);
        pane.AddString("String", &m_sNarrow, changed);
        pane.AddMatrix("Matrix44f", &m_Matrix44, changed);
        pane.AddMatrix("Matrix33f", &m_Matrix33, changed);
        pane.AddVector("Vector4d", &m_Vector4d, changed);
        pane.AddVector("Vector3d", &m_Vector3d, changed);
        pane.AddVector("Vector2d", &m_Vector2d, changed);
        pane.AddVector("Vector4i", &m_Vector4i, changed);
        pane.AddVector("Vector3i", &m_Vector3i, changed);
        pane.AddVector("Vector2i", &m_Vector2i, changed);
        pane.AddVector("Vector4f", &m_Vector4f, changed);
        pane.AddVector("Vector3f", &m_Vector3f, changed);
        pane.AddVector("Vector2f", &m_Vector2f, changed);
        pane.AddValue("Double", &m_dValue, changed);
        pane.AddValue("Float", &m_fValue, changed);
        pane.AddValue("Unsigned", &m_uValue, changed);
        pane.AddValue("Int", &m_iValue, changed);
        pane.AddBool("Bool", &m_bValue, changed);
        pane.AddRangedValue("RangedUnsigned", &m_uValue, 1u, 16u, 1u, changed);
        pane.AddRangedValue("RangedFloat", &m_fValue, -0.5f, 2.5f, 0.25f, changed);
        pane.AddRangedValue("RangedInt", &m_iValue, -3, 3, 2, changed);
        pane.AddColor("Color4i", &m_Vector4i, changed);
        pane.AddColor("Color4f", &m_Vector4f, changed);
        pane.AddColor("Color3i", &m_Vector3i, changed);
        pane.AddColor("Color3f", &m_Vector3f, changed);
        // Options bind no member: the choice arrives as an index through the callback. The 2 is
        // the initially selected entry, c.
        pane.AddOption("Option", {"a", "b", "c"}, 2, [this](int index) { m_Chosen.push_back(index); });
        // Adding 10 keeps the two option widgets apart in the shared m_Chosen: index 0 here is
        // recorded as 10, while index 0 of Option would be 0.
        pane.AddOptionAlternative("Alternative", {"x", "y"}, 0, [this](int index) { m_Chosen.push_back(10 + index); });
        pane.AddMultiOption("Multi", {"p", "q"}, &m_Selection, changed);
        pane.AddDictionary("Dictionary", &m_Dictionary, changed);
        pane.AddFile("File", &m_sFile, L"*.obj", changed);
        pane.AddOpenButton("Open", L"/tmp/a b.txt");
        // Takes a text but no label, so its row is found under the empty label.
        pane.AddInfoText("Some information");
        pane.AddLabel("Label", "shown text");
        pane.AddMultiLineText("MultiWString", &m_sWide, changed);
        pane.AddMultiLineText("MultiString", &m_sNarrow, changed);
        pane.AddWindow("Window", &m_NativeWindow);
    }

    int m_iChanges = 0;
    int m_iPresses = 0;
    // Receives the choices of both option widgets in the order they were made.
    std::vector<int> m_Chosen;
    std::wstring m_sWide, m_sFile;
    std::string m_sNarrow;
    // Spelled through the template while the test expects the type Matrix44f, so both names have
    // to denote the same type; the 3 x 3 matrix likewise.
    Ulvo::MatrixT<float, 4, 4> m_Matrix44;
    Ulvo::MatrixT<float, 3, 3> m_Matrix33;
    Ulvo::Vector4d m_Vector4d;
    Ulvo::Vector3d m_Vector3d;
    Ulvo::Vector2d m_Vector2d;
    Ulvo::Vector4i m_Vector4i;
    Ulvo::Vector3i m_Vector3i;
    Ulvo::Vector2i m_Vector2i;
    Ulvo::Vector4f m_Vector4f;
    Ulvo::Vector3f m_Vector3f;
    Ulvo::Vector2f m_Vector2f;
    double m_dValue = 0.0;
    float m_fValue = 0.0f;
    unsigned int m_uValue = 0;
    int m_iValue = 0;
    bool m_bValue = false;
    std::vector<unsigned int> m_Selection;
    Ulvo::Dictionary m_Dictionary;
    // Stands in for a native window; its address is what matters, not its value.
    int m_NativeWindow = 0;
};
} // namespace

TEST(RecordingInstrumenter, RecordsEveryAddOperationAsARowWithItsOwnHandle)
{
    // Declared before the pane so that it is destroyed after it; the rows hold pointers to its
    // members and callbacks that capture it.
    EveryWidget object;
    UlvoTest::RecordingInstrumenter pane;
    pane.InstrumentObject(object);

    // One entry for each add call, in call order. The type void marks rows without a typed member;
    // the window row has that type too, yet its bound address is not null. std::type_index is used
    // because std::type_info cannot be copied into an array.
    struct Expected
    {
        const char* kind;
        const char* label;
        const void* bound;
        std::type_index type;
    } expected[] = {
        {"AddCallback", "Button", nullptr, typeid(void)},
        {"AddString", "WString", &object.m_sWide, typeid(std::wstring)},
        {"AddString", "String", &object.m_sNarrow, typeid(std::string)},
        {"AddMatrix", "Matrix44f", &object.m_Matrix44, typeid(Ulvo::Matrix44f)},
        {"AddMatrix", "Matrix33f", &object.m_Matrix33, typeid(Ulvo::Matrix33f)},
        {"AddVector", "Vector4d", &object.m_Vector4d, typeid(Ulvo::Vector4d)},
        {"AddVector", "Vector3d", &object.m_Vector3d, typeid(Ulvo::Vector3d)},
        {"AddVector", "Vector2d", &object.m_Vector2d, typeid(Ulvo::Vector2d)},
        {"AddVector", "Vector4i", &object.m_Vector4i, typeid(Ulvo::Vector4i)},
        {"AddVector", "Vector3i", &object.m_Vector3i, typeid(Ulvo::Vector3i)},
        {"AddVector", "Vector2i", &object.m_Vector2i, typeid(Ulvo::Vector2i)},
        {"AddVector", "Vector4f", &object.m_Vector4f, typeid(Ulvo::Vector4f)},
        {"AddVector", "Vector3f", &object.m_Vector3f, typeid(Ulvo::Vector3f)},
        {"AddVector", "Vector2f", &object.m_Vector2f, typeid(Ulvo::Vector2f)},
        {"AddValue", "Double", &object.m_dValue, typeid(double)},
        {"AddValue", "Float", &object.m_fValue, typeid(float)},
        {"AddValue", "Unsigned", &object.m_uValue, typeid(unsigned int)},
        {"AddValue", "Int", &object.m_iValue, typeid(int)},
        {"AddBool", "Bool", &object.m_bValue, typeid(bool)},
        {"AddRangedValue", "RangedUnsigned", &object.m_uValue, typeid(unsigned int)},
        {"AddRangedValue", "RangedFloat", &object.m_fValue, typeid(float)},
        {"AddRangedValue", "RangedInt", &object.m_iValue, typeid(int)},
        {"AddColor", "Color4i", &object.m_Vector4i, typeid(Ulvo::Vector4i)},
        {"AddColor", "Color4f", &object.m_Vector4f, typeid(Ulvo::Vector4f)},
        {"AddColor", "Color3i", &object.m_Vector3i, typeid(Ulvo::Vector3i)},
        {"AddColor", "Color3f", &object.m_Vector3f, typeid(Ulvo::Vector3f)},
        {"AddOption", "Option", nullptr, typeid(void)},
        {"AddOptionAlternative", "Alternative", nullptr, typeid(void)},
        {"AddMultiOption", "Multi", &object.m_Selection, typeid(std::vector<unsigned int>)},
        {"AddDictionary", "Dictionary", &object.m_Dictionary, typeid(Ulvo::Dictionary)},
        {"AddFile", "File", &object.m_sFile, typeid(std::wstring)},
        {"AddOpenButton", "Open", nullptr, typeid(void)},
        {"AddInfoText", "", nullptr, typeid(void)},
        {"AddLabel", "Label", nullptr, typeid(void)},
        {"AddMultiLineText", "MultiWString", &object.m_sWide, typeid(std::wstring)},
        {"AddMultiLineText", "MultiString", &object.m_sNarrow, typeid(std::string)},
        {"AddWindow", "Window", &object.m_NativeWindow, typeid(void)},
    };
    // Has to stop the test on a mismatch, because the loop indexes both sequences with the same i.
    ASSERT_EQ(std::size(expected), pane.Rows().size());
    std::set<const void*> handles;
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const UlvoTest::InstrumentRow& row = pane.Rows()[i];
        EXPECT_EQ(expected[i].kind, row.m_sKind) << i;
        EXPECT_EQ(expected[i].label, row.m_sLabel) << i;
        // Compares addresses, so a row bound to a copy of the member would fail even with equal
        // contents.
        EXPECT_EQ(expected[i].bound, row.m_pBound) << row.m_sLabel;
        EXPECT_EQ(expected[i].type, row.m_BoundType) << row.m_sLabel;
        handles.insert(&row);
    }
    // The set drops duplicates, so equal sizes mean that the 37 rows have 37 different addresses.
    EXPECT_EQ(std::size(expected), handles.size());
    EXPECT_EQ(0u, handles.count(nullptr));

    // What the rows carry beyond the bound member.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), pane.Row("Option").m_Options);
    // The starting index passed to AddOption, not a choice made by the user.
    EXPECT_EQ(2, pane.Row("Option").m_iSelected);
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), pane.Row("Alternative").m_Options);
    EXPECT_EQ((std::vector<std::string>{"p", "q"}), pane.Row("Multi").m_Options);
    // The limits are kept as double. The float limits -0.5, 2.5 and 0.25 are exact in binary, so
    // plain equality holds; a limit such as 0.1f would not equal 0.1 after widening.
    EXPECT_EQ(-0.5, pane.Row("RangedFloat").m_dMinimum);
    EXPECT_EQ(2.5, pane.Row("RangedFloat").m_dMaximum);
    EXPECT_EQ(0.25, pane.Row("RangedFloat").m_dStep);
    EXPECT_EQ(16.0, pane.Row("RangedUnsigned").m_dMaximum);
    EXPECT_EQ(-3.0, pane.Row("RangedInt").m_dMinimum);
    // The same wide text field carries the file filter here and the path of the open button in the
    // next check.
    EXPECT_EQ(L"*.obj", pane.Row("File").m_sWideText);
    EXPECT_EQ(L"/tmp/a b.txt", pane.Row("Open").m_sWideText);
    // The empty label is that of the information text, the one row recorded without a label.
    EXPECT_EQ("Some information", pane.Row("").m_sText);
    EXPECT_EQ("shown text", pane.Row("Label").m_sText);
    EXPECT_TRUE(pane.Row("Float").m_Callback);
    EXPECT_FALSE(pane.Row("Open").m_Callback);
}

TEST(RecordingInstrumenter, PlaysTheUserAndKeepsHiddenAndRemovedRows)
{
    EveryWidget object;
    UlvoTest::RecordingInstrumenter pane;
    pane.InstrumentObject(object);

    // Set writes through the bound pointer and then runs the widget's callback. The argument's
    // type has to match the member's exactly, hence 1.5f for a float and an explicit std::wstring
    // instead of a literal.
    pane.Set("Float", 1.5f);
    pane.Set<unsigned int>("RangedUnsigned", 7u);
    pane.Set("WString", std::wstring(L"typed"));
    EXPECT_EQ(1.5f, object.m_fValue);
    EXPECT_EQ(7u, object.m_uValue);
    EXPECT_EQ(L"typed", object.m_sWide);
    // One change for each of the three Set calls.
    EXPECT_EQ(3, object.m_iChanges);
    pane.Choose("Option", 1);
    pane.Choose("Alternative", 0);
    // Choose passes the index to the widget's own callback: Option stores 1 as it is and
    // Alternative stores 10 + 0 = 10.
    EXPECT_EQ((std::vector<int>{1, 10}), object.m_Chosen);
    pane.Press("Button");
    EXPECT_EQ(1, object.m_iPresses);
    // Bound yields the member itself and not a copy, which comparing the addresses proves.
    EXPECT_EQ(&object.m_Vector3f, &pane.Bound<Ulvo::Vector3f>("Vector3f"));

    // A wrong type, an unknown label or a widget without that callback is the test's mistake.
    EXPECT_THROW(pane.Set("Float", 1.5), std::logic_error);
    EXPECT_THROW(pane.Bound<int>("Nothing"), std::logic_error);
    // Float does have a callback, but not one that takes an index.
    EXPECT_THROW(pane.Choose("Float", 0), std::logic_error);
    EXPECT_THROW(pane.Press("Open"), std::logic_error);

    const Ulvo::Instrumenter::Handle checkBox = pane.HandleOf("Bool");
    EXPECT_FALSE(pane.IsInstrumentHidden(checkBox));
    pane.HideInstrument(checkBox);
    EXPECT_TRUE(pane.IsInstrumentHidden(checkBox));
    pane.ShowInstrument(checkBox);
    EXPECT_FALSE(pane.IsInstrumentHidden(checkBox));
    // A null handle is ignored when hiding or removing. Code that keeps the null handles of a
    // default instrumenter can therefore pass them on unchecked.
    pane.HideInstrument(nullptr);
    pane.RemoveInstrument(nullptr);
    EXPECT_FALSE(pane.IsInstrumentHidden(nullptr));

    // Removal takes the row out of Labels but not out of Rows: with 37 widgets, Labels drops to 36
    // while Rows stays at 37.
    const size_t before = pane.Labels().size();
    pane.RemoveInstrument(checkBox);
    EXPECT_EQ(before - 1, pane.Labels().size());
    EXPECT_EQ(before, pane.Rows().size());
    EXPECT_THROW(pane.Row("Bool"), std::logic_error);
    // Asking about a removed widget answers false without throwing, while the hide and remove
    // calls that follow treat the stale handle as a mistake.
    EXPECT_FALSE(pane.IsInstrumentHidden(checkBox));
    EXPECT_THROW(pane.HideInstrument(checkBox), std::logic_error);
    EXPECT_THROW(pane.RemoveInstrument(checkBox), std::logic_error);
    // Its address is a handle that the pane never gave out, so it has to be refused.
    int stranger = 0;
    EXPECT_THROW(pane.ShowInstrument(&stranger), std::logic_error);

    // A widget added again after removal is the one its label finds.
    bool again = false;
    const Ulvo::Instrumenter::Handle added = pane.AddBool("Bool", &again, nullptr);
    // The lookup by label passes over the removed row and finds the new one. The old row is still
    // kept, so the new handle cannot be equal to the old one.
    EXPECT_EQ(added, pane.HandleOf("Bool"));
    EXPECT_NE(checkBox, added);

    EXPECT_EQ(nullptr, pane.GetWindow());
    // The pane just returns the pointer it was given, so any non-null address serves.
    pane.SetWindow(&stranger);
    EXPECT_EQ(&stranger, pane.GetWindow());
    pane.Refresh();
    // Exactly 1 also shows that adding, hiding, showing and removing widgets above did not count
    // as refreshes.
    EXPECT_EQ(1, pane.GetRefreshCount());
}
