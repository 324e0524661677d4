// The model's instrumenter: every kind of member read and set in its stored form, refusals that
// change nothing, actions pressed, and callbacks that change the rows.
#include "DiveDedav/Instrumentable.h"
#include "DiveDedav/MemberInstrumenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include <string>
#include <vector>

namespace
{
using Ulvo::MemberInstrumenter;
using Ulvo::MemberValueRefused;

// One member of every kind; each callback notes the member's caption and value it saw.
class EveryKind : public Ulvo::Instrumentable
{
public:
    // Each row takes the address of a field, so a value set through the instrumenter lands in this
    // object directly. The captions are the keys by which the tests look rows up: a caption
    // changed here has to change in the case table as well, or FindMember gives null and the test
    // stops there.
    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddInfoText("Members of every kind.");
        pane.AddString("Wide", &m_sWide, Note("Wide"));
        pane.AddString("Narrow", &m_sNarrow, Note("Narrow"));
        pane.AddMatrix("Matrix44", &m_Matrix44, Note("Matrix44"));
        pane.AddMatrix("Matrix33", &m_Matrix33, Note("Matrix33"));
        pane.AddVector("Vec4d", &m_Vec4d, Note("Vec4d"));
        pane.AddVector("Vec3d", &m_Vec3d, Note("Vec3d"));
        pane.AddVector("Vec2d", &m_Vec2d, Note("Vec2d"));
        pane.AddVector("Vec4i", &m_Vec4i, Note("Vec4i"));
        pane.AddVector("Vec3i", &m_Vec3i, Note("Vec3i"));
        pane.AddVector("Vec2i", &m_Vec2i, Note("Vec2i"));
        pane.AddVector("Vec4f", &m_Vec4f, Note("Vec4f"));
        pane.AddVector("Vec3f", &m_Vec3f, Note("Vec3f"));
        pane.AddVector("Vec2f", &m_Vec2f, Note("Vec2f"));
        pane.AddValue("Double", &m_dValue, Note("Double"));
        pane.AddValue("Float", &m_fValue, Note("Float"));
        pane.AddValue("Unsigned", &m_uiValue, Note("Unsigned"));
        pane.AddValue("Int", &m_iValue, Note("Int"));
        pane.AddBool("Bool", &m_bValue, Note("Bool"));
        // The two numbers after the pointer are the bounds that refusals quote, "from 2 to 9".
        // Both ends belong to the range: the case table sets 9 here, -1 for the float and -5 for
        // the int, and expects all three to be taken.
        pane.AddRangedValue("Ranged unsigned", &m_uiRanged, 2u, 9u, 1u, Note("Ranged unsigned"));
        pane.AddRangedValue("Ranged float", &m_fRanged, -1.0f, 1.0f, 0.5f, Note("Ranged float"));
        pane.AddRangedValue("Ranged int", &m_iRanged, -5, 5, 1, Note("Ranged int"));
        pane.AddColor("Color4i", &m_Color4i, Note("Color4i"));
        pane.AddColor("Color4f", &m_Color4f, Note("Color4f"));
        pane.AddColor("Color3i", &m_Color3i, Note("Color3i"));
        pane.AddColor("Color3f", &m_Color3f, Note("Color3f"));
        // The option is given the present index and not the field's address, so the callback has
        // to store the new index itself. Without the assignment m_iOption would stay 1 and the
        // check for 2 at the end of the test would fail. The alternative option works the same
        // way.
        pane.AddOption("Option", {"a", "b", "c"}, m_iOption, [this](int index) {
            m_iOption = index;
            m_Seen.push_back("Option");
        });
        pane.AddOptionAlternative("Alternative", {"x", "y"}, m_iAlternative, [this](int index) {
            m_iAlternative = index;
            m_Seen.push_back("Alternative");
        });
        // The field holds the chosen indices and not one flag per entry. It starts as {0, 2},
        // which is p and r; the text "1,2" turns it into q and r, and "1,3" is refused because the
        // last index is 2.
        pane.AddMultiOption("Multi", {"p", "q", "r"}, &m_Multi, Note("Multi"));
        pane.AddDictionary("Dictionary", &m_Dictionary, Note("Dictionary"));
        pane.AddFile("File", &m_sFile, L"*.png", Note("File"));
        pane.AddMultiLineText("Lines wide", &m_sLinesWide, Note("Lines wide"));
        pane.AddMultiLineText("Lines narrow", &m_sLinesNarrow, Note("Lines narrow"));
        pane.AddLabel("Label", "text");
        // A button row has no value, so it is listed by GetActions and run by Press instead of
        // appearing among the members. It changes m_iValue from -4 to 0, so that a press shows in
        // the object as well as in m_Seen.
        pane.AddCallback("Reset", [this] {
            m_iValue = 0;
            m_Seen.push_back("Reset");
        });
    }

    // The caption is captured by copy because the callback runs long after the reference parameter
    // has gone. The captured this means that the object has to outlive whatever instrumenter keeps
    // the callbacks.
    Ulvo::Instrumenter::Callback Note(const std::string& caption)
    {
        return [this, caption] { m_Seen.push_back(caption); };
    }

    std::wstring m_sWide = L"wide";
    std::string m_sNarrow = "narrow";
    Ulvo::MatrixT<float, 4, 4> m_Matrix44;
    Ulvo::MatrixT<float, 3, 3> m_Matrix33;
    Ulvo::VectorT<double, 4> m_Vec4d;
    Ulvo::VectorT<double, 3> m_Vec3d;
    Ulvo::VectorT<double, 2> m_Vec2d;
    Ulvo::VectorT<int, 4> m_Vec4i;
    Ulvo::VectorT<int, 3> m_Vec3i;
    Ulvo::VectorT<int, 2> m_Vec2i;
    Ulvo::VectorT<float, 4> m_Vec4f;
    Ulvo::VectorT<float, 3> m_Vec3f;
    Ulvo::VectorT<float, 2> m_Vec2f;
    double m_dValue = 1.5;
    float m_fValue = 2.5f;
    unsigned int m_uiValue = 3;
    int m_iValue = -4;
    bool m_bValue = false;
    unsigned int m_uiRanged = 4;
    float m_fRanged = 0.5f;
    int m_iRanged = 0;
    Ulvo::VectorT<int, 4> m_Color4i;
    Ulvo::VectorT<float, 4> m_Color4f;
    Ulvo::VectorT<int, 3> m_Color3i;
    Ulvo::VectorT<float, 3> m_Color3f;
    int m_iOption = 1;
    int m_iAlternative = 0;
    std::vector<unsigned int> m_Multi{0u, 2u};
    Ulvo::Dictionary m_Dictionary;
    std::wstring m_sFile = L"a.png";
    std::wstring m_sLinesWide = L"one";
    std::string m_sLinesNarrow = "two";
    // Captions of the callbacks run so far, in order. A test clears it before a set and then
    // compares it with a list of one caption, which catches a missing call, a doubled call and a
    // call to another row's callback alike.
    std::vector<std::string> m_Seen;
};

// Walks one table twice. The first pass only compares captions, so a row added to EveryKind
// without a case is noticed. The second takes each member through a refused text and then an
// accepted one, in that order, so it also shows that a refusal leaves the member able to take a
// value afterwards.
TEST(MemberInstrumenter, EveryKindIsReadAndSetInItsStoredFormAndRefusesWhatItDoesNotTake)
{
    const struct
    {
        const char* caption;
        const char* kind;
        const char* given; // as a command line gives it
        const char* shown; // read back, parts joined by commas
        // Null marks the plain text members, for which the refusal half of the loop is skipped.
        const char* refused; // a value the member does not take
        const char* form; // a piece of the form the refusal names
    } cases[] = {
        {"Wide", "string", "h\xc3\xa9llo, you", "h\xc3\xa9llo, you", nullptr, "a text"},
        {"Narrow", "string", "x", "x", nullptr, "a text"},
        {"Matrix44", "matrix float 4x4", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,x", "16 numbers"},
        {"Matrix33", "matrix float 3x3", "1,0,0,0,2,0,0,0,3", "1,0,0,0,2,0,0,0,3", "1,0,0,0,2,0,0,0,q", "9 numbers"},
        {"Vec4d", "vector double 4", "1,2.25,-3,4", "1,2.25,-3,4", "1,2,3,four", "4 numbers"},
        {"Vec3d", "vector double 3", "0.5,0,1e-05", "0.5,0,1e-05", "0.5,0,", "3 numbers"},
        {"Vec2d", "vector double 2", "7,8", "7,8", "7,8x", "2 numbers"},
        {"Vec4i", "vector int 4", "1,-2,3,4", "1,-2,3,4", "1,2,3,4.5", "4 whole numbers"},
        {"Vec3i", "vector int 3", "9,9,9", "9,9,9", "9,9,99999999999", "3 whole numbers"},
        {"Vec2i", "vector int 2", "-1,1", "-1,1", "a,1", "2 whole numbers"},
        {"Vec4f", "vector float 4", "0.25,0.5,0.75,1", "0.25,0.5,0.75,1", "0.25,0.5,0.75,z", "4 numbers"},
        {"Vec3f", "vector float 3", "-4,10,30", "-4,10,30", "-4,10,", "3 numbers"},
        {"Vec2f", "vector float 2", "3,4", "3,4", "3,4,5", "2 numbers"},
        {"Double", "value double", "0.125", "0.125", "0.1.2", "a number"},
        {"Float", "value float", "-7.5", "-7.5", "", "a number"},
        {"Unsigned", "value unsigned int", "4000000000", "4000000000", "-1", "a whole number"},
        {"Int", "value int", "-17", "-17", "1.5", "a whole number"},
        {"Bool", "bool", "1", "1", "yes", "0 or 1"},
        {"Ranged unsigned", "ranged unsigned int", "9", "9", "10", "from 2 to 9"},
        {"Ranged float", "ranged float", "-1", "-1", "1.5", "from -1 to 1"},
        {"Ranged int", "ranged int", "-5", "-5", "-6", "from -5 to 5"},
        {"Color4i", "color int 4", "0,128,255,7", "0,128,255,7", "0,128,256,7", "from 0 to 255"},
        {"Color4f", "color float 4", "0,0.5,1,1", "0,0.5,1,1", "0,0.5,1.5,1", "from 0 to 1"},
        {"Color3i", "color int 3", "1,2,3", "1,2,3", "-1,2,3", "from 0 to 255"},
        {"Color3f", "color float 3", "0.25,0.25,0", "0.25,0.25,0", "0.25,0.25,2", "from 0 to 1"},
        {"Option", "option", "2", "2", "3", "0 \"a\", 1 \"b\", 2 \"c\""},
        {"Alternative", "option alternative", "1", "1", "-1", "from 0 to 1"},
        {"Multi", "multi-option", "1,2", "1,2", "1,3", "from 0 to 2"},
        {"File", "file", "images/b.png", "images/b.png", nullptr, "a text"},
        {"Lines wide", "multi-line text", "three", "three", nullptr, "a text"},
        {"Lines narrow", "multi-line text", "four", "four", nullptr, "a text"},
    };
    EveryKind object;
    MemberInstrumenter members(object);
    std::vector<std::string> captions;
    for (const MemberInstrumenter::Member* member : members.GetMembers())
        captions.push_back(member->m_sCaption);
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(c.caption);
    // The dictionary is a member too, but has no case in the table, so its caption is added by
    // hand.
    expected.push_back("Dictionary");
    // Both lists are sorted because the table need not follow the order in which Instrument adds
    // its rows.
    std::sort(captions.begin(), captions.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, captions) << "one member per value row; the label, info text and button are none";
    EXPECT_EQ(std::vector<std::string>{"Reset"}, members.GetActions());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.caption);
        // This pointer is used again after SetStoredValue to read the new value back, so the loop
        // relies on a member staying in place while it is set. That suits EveryKind, whose
        // callbacks add and remove no rows.
        const MemberInstrumenter::Member* member = members.FindMember(c.caption);
        ASSERT_NE(nullptr, member);
        EXPECT_EQ(c.kind, member->m_sKind);
        EXPECT_NE(std::string::npos, member->m_sForm.find(c.form)) << member->m_sForm;
        object.m_Seen.clear();
        if (c.refused)
        {
            // The stored text from before the attempt is the measure for "nothing written":
            // comparing whole texts also catches a vector of which only the first parts were
            // changed.
            const std::string before = MemberInstrumenter::GetStoredValue(*member);
            try
            {
                // Either call may refuse, so both stand inside the try. Elsewhere in these tests
                // StoredFromText throws for a wrong number of parts, and SetStoredValue for a
                // well-formed value outside the range.
                members.SetStoredValue(c.caption, members.StoredFromText(*member, c.refused));
                ADD_FAILURE() << "took " << c.refused;
            }
            catch (const MemberValueRefused& refusal)
            {
                const std::string text = refusal.what();
                // The caption is searched for together with its quotes, so that a message about
                // another row whose caption merely contains the same word does not pass.
                EXPECT_NE(std::string::npos, text.find("\"" + std::string(c.caption) + "\"")) << text;
                EXPECT_NE(std::string::npos, text.find(c.form)) << text;
            }
            EXPECT_EQ(before, MemberInstrumenter::GetStoredValue(*members.FindMember(c.caption))) << "nothing written";
            EXPECT_TRUE(object.m_Seen.empty()) << "no callback";
        }
        members.SetStoredValue(c.caption, members.StoredFromText(*member, c.given));
        EXPECT_EQ(std::vector<std::string>{c.caption}, object.m_Seen) << "the callback runs once, after the write";
        EXPECT_EQ(c.shown, MemberInstrumenter::PartsText(MemberInstrumenter::GetStoredValue(*member)));
    }
    // The members themselves hold what was set.
    EXPECT_EQ(L"h\u00e9llo, you", object.m_sWide);
    // The index arrives here only through the option's own callback, whereas the fields around it
    // are written through their addresses. Checking both kinds shows that the two ways reach the
    // object.
    EXPECT_EQ(2, object.m_iOption);
    EXPECT_EQ((std::vector<unsigned int>{1u, 2u}), object.m_Multi);
    EXPECT_EQ(30.0f, object.m_Vec3f[2]);
    EXPECT_EQ(-5, object.m_iRanged);
    EXPECT_TRUE(object.m_bValue);
}

// Setting and putting back differ in one point, the range check. The test stores 40 where 2 to 9
// is offered, replaces it by 3, and then offers the same stored text to both methods:
// SetStoredValue refuses it, PutBackStoredValue restores 40. Without that difference a value that
// was out of range from the start could not be restored after a change.
TEST(MemberInstrumenter, AValuePutBackIsNotHeldToTheRangeButMustRead)
{
    EveryKind object;
    object.m_uiRanged = 40; // stored outside what the widget offers
    MemberInstrumenter members(object);
    // Taken before the 3 is written, since this text is the only copy of the old value that the
    // test can put back.
    const std::string outside = MemberInstrumenter::GetStoredValue(*members.FindMember("Ranged unsigned"));
    members.SetStoredValue("Ranged unsigned", members.StoredFromText(*members.FindMember("Ranged unsigned"), "3"));
    EXPECT_THROW(members.SetStoredValue("Ranged unsigned", outside), MemberValueRefused);
    members.PutBackStoredValue("Ranged unsigned", outside);
    EXPECT_EQ(40u, object.m_uiRanged);
    // Well-formed XML whose value is no number, followed by text that is no XML at all. Both are
    // refused, and the 40 put back just before has to survive both attempts.
    EXPECT_THROW(members.PutBackStoredValue("Ranged unsigned", "<Parameter><Value value=\"ten\" /></Parameter>"),
                 MemberValueRefused);
    EXPECT_THROW(members.PutBackStoredValue("Ranged unsigned", "not XML"), MemberValueRefused);
    EXPECT_EQ(40u, object.m_uiRanged);
}

// An unknown name and an unsuitable value are told apart by the exception type: a caption or
// action that does not exist gives std::out_of_range, a value that does not fit gives
// MemberValueRefused. A caller that catches only the second will not catch a misspelt caption.
TEST(MemberInstrumenter, UnknownCaptionsAndActionsAreRefusedAndActionsRun)
{
    EveryKind object;
    MemberInstrumenter members(object);
    EXPECT_THROW(members.SetStoredValue("Nothing", "<Parameter />"), std::out_of_range);
    EXPECT_THROW(members.Press("Nothing"), std::out_of_range);
    // Vec3f exists, but two numbers are one short of the three it needs, so the text is refused
    // before there is a stored form to set.
    EXPECT_THROW(members.StoredFromText(*members.FindMember("Vec3f"), "1,2"), MemberValueRefused);
    members.Press("Reset");
    EXPECT_EQ(0, object.m_iValue);
    EXPECT_EQ(std::vector<std::string>{"Reset"}, object.m_Seen);
}

// A count whose callback makes one option per item anew, as a filter with one format per texture.
class RowsAnew : public Ulvo::Instrumentable
{
public:
    void Instrument(Ulvo::Instrumenter& pane) override
    {
        // The callback keeps a reference to the pane, so the pane has to exist for as long as the
        // count can be set. It runs after the new count has been written, which is why AddItems
        // can read m_uiCount directly.
        pane.AddRangedValue("Count", &m_uiCount, 1u, 4u, 1u, [this, &pane] { AddItems(pane); });
        AddItems(pane);
    }

    // Removes the rows of the previous call and adds one for each item of the present count. Going
    // from 1 to 3, it removes the old "Item 0", grows m_Formats from {0} to {0, 0, 0} and adds
    // "Item 0" to "Item 2". The first call finds no handles and only adds.
    void AddItems(Ulvo::Instrumenter& pane)
    {
        for (Ulvo::Instrumenter::Handle handle : m_Handles)
            pane.RemoveInstrument(handle);
        // The removed rows' handles are dropped here; otherwise the next call would try to remove
        // the same rows a second time.
        m_Handles.clear();
        // Has to come before the loop, which reads m_Formats[i] for each new row. Resizing keeps
        // the formats of the items that remain and gives new ones 0. Since it may move the
        // elements, the option callbacks hold the index i and not a reference to an element.
        m_Formats.resize(m_uiCount, 0);
        for (unsigned int i = 0; i < m_uiCount; ++i)
            m_Handles.push_back(pane.AddOption("Item " + std::to_string(i), {"a", "b"}, m_Formats[i],
                                               [this, i](int k) { m_Formats[i] = k; }));
    }

    unsigned int m_uiCount = 1;
    std::vector<int> m_Formats;
    std::vector<Ulvo::Instrumenter::Handle> m_Handles;
};

TEST(MemberInstrumenter, ACallbackThatMakesRowsAnewLeavesTheMembersItMade)
{
    RowsAnew object;
    MemberInstrumenter members(object);
    // Setting the count runs AddItems while SetStoredValue is still at work, so rows disappear and
    // appear in the middle of that call. A member pointer fetched earlier should not be relied on
    // across such a set; the test looks its members up anew.
    members.SetStoredValue("Count", members.StoredFromText(*members.FindMember("Count"), "3"));
    std::vector<std::string> captions;
    for (const MemberInstrumenter::Member* member : members.GetMembers())
        captions.push_back(member->m_sCaption);
    // Not sorted, unlike in the test of every kind, so the order counts here: the count first,
    // then the items as they were added.
    EXPECT_EQ((std::vector<std::string>{"Count", "Item 0", "Item 1", "Item 2"}), captions);
    // Shows that a row made inside a callback is a full member: it is found by caption, and its
    // own callback writes to index 2 alone.
    members.SetStoredValue("Item 2", members.StoredFromText(*members.FindMember("Item 2"), "1"));
    EXPECT_EQ((std::vector<int>{0, 0, 1}), object.m_Formats);
}
} // namespace
