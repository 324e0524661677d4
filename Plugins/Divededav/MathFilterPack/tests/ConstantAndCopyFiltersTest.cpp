// The constants and copies of the twelve value types: when they flag their output valid, what the
// pane edits, what a blueprint file keeps of them, and what a spoiled file does.
#include "support/MathFilterTables.h"

#include "support/XmlTestSupport.h"

namespace
{
using namespace MathFilterPackTest;

using ConstantAndCopyFiltersTest = MathFilterGraphTest;

bool IsVector(const ValueTypeRow& type)
{
    return type.m_sPrefix.rfind("Vec", 0) == 0;
}

TEST_F(ConstantAndCopyFiltersTest, AConstantFlagsItsValueInTheFirstRunOnly)
{
    for (const ValueTypeRow& type : ValueTypeRows())
    {
        SCOPED_TRACE(type.m_sPrefix);
        m_pBlueprint = NewBlueprint();
        Wire(type.m_sPrefix + ".Const");
        Run();
        const Seen first = Out("Const");
        EXPECT_NE(nullptr, first.m_pData);
        EXPECT_TRUE(first.m_bValid);
        EXPECT_EQ(type.m_Initial, first.m_Value);

        Run();
        const Seen second = Out("Const");
        EXPECT_EQ(first.m_pData, second.m_pData) << "the same value";
        EXPECT_FALSE(second.m_bValid);
        EXPECT_EQ(type.m_Initial, second.m_Value);
    }
}

// The pane shows one widget, "Output Value", on the held value; each edit marks it changed, and
// the next run flags it once.
TEST_F(ConstantAndCopyFiltersTest, TwoEditsBeforeARunGiveOneValidRunWithTheSecondValue)
{
    for (const ValueTypeRow& type : ValueTypeRows())
    {
        SCOPED_TRACE(type.m_sPrefix);
        m_pBlueprint = NewBlueprint();
        Wire(type.m_sPrefix + ".Const");
        Run();
        Run();

        UlvoTest::RecordingInstrumenter& pane = Pane();
        ASSERT_EQ(std::vector<std::string>{"Output Value"}, pane.Labels());
        EXPECT_EQ(IsVector(type) ? "AddVector" : "AddValue", pane.Row("Output Value").m_sKind);
        EXPECT_EQ(Out("Const").m_pData, pane.Row("Output Value").m_pBound) << "the widget edits the held value";
        SetInPane(pane, "Output Value", type.m_Sample);
        SetInPane(pane, "Output Value", type.m_Other);
        Run();
        EXPECT_TRUE(Out("Const").m_bValid);
        EXPECT_EQ(type.m_Other, Out("Const").m_Value);
        Run();
        EXPECT_FALSE(Out("Const").m_bValid);
        EXPECT_EQ(type.m_Other, Out("Const").m_Value);
    }
}

// Saved under "Out0" and "CurrentValue" (a named value, or a vector's components); loaded, the
// value goes out flagged in the first run.
TEST_F(ConstantAndCopyFiltersTest, ALoadedConstantDeliversItsValueFlaggedInTheFirstRun)
{
    for (const ValueTypeRow& type : ValueTypeRows())
    {
        SCOPED_TRACE(type.m_sPrefix);
        const std::string name = type.m_sPrefix + ".Const";
        m_pBlueprint = NewBlueprint();
        Wire(name);
        SetInPane(Pane(), "Output Value", type.m_Other);
        Run();

        TiXmlDocument document;
        SaveLoadAndRewire(document);
        EXPECT_EQ((std::vector<std::string>{"Out0", "CurrentValue"}), SavedKeys(document, name));
        const TiXmlElement* stored = SavedUserData(document, name).FirstChildElement("CurrentValue");
        EXPECT_EQ(!IsVector(type), stored->Attribute("value") != nullptr);
        EXPECT_EQ(IsVector(type), stored->FirstChildElement("x") != nullptr);
        Run();
        EXPECT_TRUE(Out("Const").m_bValid);
        EXPECT_EQ(type.m_Other, Out("Const").m_Value);
        Run();
        EXPECT_FALSE(Out("Const").m_bValid);
    }
}

// Numbers go into the file as a string stream writes them: six significant digits for float and
// double, integers exactly.
TEST_F(ConstantAndCopyFiltersTest, AFileKeepsSixDigitsOfAFloatingPointConstantAndIntegersExactly)
{
    const struct
    {
        const char* name;
        Value edited;
        const char* text; // of "CurrentValue", or of its "x"
        Value loaded;
    } cases[] = {
        {"Int.Const", 7, "7", 7},
        {"Int.Const", -2147483647 - 1, "-2147483648", -2147483647 - 1},
        {"UInt.Const", 4294967295u, "4294967295", 4294967295u},
        {"Double.Const", 1234567.0, "1.23457e+06", 1234570.0},
        {"Double.Const", 0.1234567, "0.123457", 0.123457},
        {"Float.Const", 1.0f / 3.0f, "0.333333", 0.333333f},
        {"Vec3d.Const", Vec<double, 3>(1.0 / 3.0, 2, 3), "0.333333", Vec<double, 3>(0.333333, 2, 3)},
        {"Vec2i.Const", Vec<int, 2>(-12, 5), "-12", Vec<int, 2>(-12, 5)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name + std::string(" ") + c.text);
        m_pBlueprint = NewBlueprint();
        Wire(c.name);
        SetInPane(Pane(), "Output Value", c.edited);
        TiXmlDocument document;
        SaveLoadAndRewire(document);
        const TiXmlElement* stored = SavedUserData(document, c.name).FirstChildElement("CurrentValue");
        if (stored->FirstChildElement("x"))
            stored = stored->FirstChildElement("x");
        EXPECT_STREQ(c.text, stored->Attribute("value"));
        Run();
        EXPECT_TRUE(Out("Const").m_bValid);
        EXPECT_EQ(c.loaded, Out("Const").m_Value);
    }
}

// A constant whose stored value is spoiled is reported with what the file lacks and made anew
// with its initial value; the rest of the graph loads.
TEST_F(ConstantAndCopyFiltersTest, ASpoiledStoredValueIsReportedAndTheGraphLoads)
{
    const struct
    {
        const char* name;
        const char* spoil; // what happens to "CurrentValue"
        const char* text;
        Value initial;
    } cases[] = {
        {"Int.Const", "missing", "expected an element <CurrentValue> inside <UserData>; there is none.", 0},
        {"Float.Const", "without value", "expected the attribute value=\"...\" on <CurrentValue>; there is none.", 0.0f},
        {"Vec3f.Const", "missing", "expected an element <CurrentValue> inside <UserData>; there is none.",
         Vec<float, 3>(0, 0, 0)},
        {"Vec4f.Const", "without y", "expected an element <y> inside <CurrentValue>; there is none.", Vec<float, 4>(0, 0, 0, 1)},
        {"Vec2i.Const", "y without value", "expected the attribute value=\"...\" on <y>; there is none.", Vec<int, 2>(0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name + std::string(" ") + c.spoil);
        m_pBlueprint = NewBlueprint();
        Wire(c.name);
        SetInPane(Pane(), "Output Value", TestKinds().at(FindPort(*m_pFilter, "Const")->GetNameOfClass()).m_Sample);
        Serialization::SaveInfo saveInfo;
        TiXmlDocument document;
        m_pBlueprint->Save(saveInfo, &document);

        TiXmlElement& userData = SavedUserData(document, c.name);
        TiXmlElement* stored = userData.FirstChildElement("CurrentValue");
        const std::string spoil = c.spoil;
        if (spoil == "missing")
            userData.RemoveChild(stored);
        else if (spoil == "without value")
            stored->RemoveAttribute("value");
        else if (spoil == "without y")
            stored->RemoveChild(stored->FirstChildElement("y"));
        else
            stored->FirstChildElement("y")->RemoveAttribute("value");

        m_Logger.m_Errors.clear();
        Load(document);
        // The filter's error, then its edge's: the new filter has new ports, and the probe's input
        // loses the edge from the file's "Const".
        ASSERT_EQ(2u, m_Logger.m_Errors.size());
        EXPECT_EQ("Exception during serialization (load) of filter \"" + std::string(c.name) + "\":\n" + c.text +
                      "\nI will try to create the filter with off-the-shelf settings.\n",
                  m_Logger.m_Errors.front());
        const std::string probe = "Test.Probe." + FindPort(*m_pFilter, "Const")->GetNameOfClass();
        EXPECT_EQ(probe + ": Port \"In\" lost its edge from port \"Const\" of \"" + c.name + "\", which was not loaded.\n",
                  m_Logger.m_Errors.back());
        m_Logger.m_Errors.clear();

        // The probe is still there; the constant is a new one with the initial value (its edge
        // went with the spoiled one).
        const std::string portClass = FindPort(*m_pFilter, "Const")->GetNameOfClass();
        EXPECT_EQ(1u, FiltersOfType("Test.Probe." + portClass).size());
        m_pFilter = FilterOfType(c.name);
        UlvoTest::RecordingInstrumenter& pane = Pane();
        std::visit([&](const auto& initial) { EXPECT_EQ(initial, pane.Bound<std::decay_t<decltype(initial)>>("Output Value")); },
                   c.initial);
    }
}

// A copy keeps the last valid input and points its output at its own copy, flagged valid in
// the runs whose input is valid.
TEST_F(ConstantAndCopyFiltersTest, ACopyKeepsTheLastValidValue)
{
    for (const ValueTypeRow& type : ValueTypeRows())
    {
        SCOPED_TRACE(type.m_sPrefix);
        m_pBlueprint = NewBlueprint();
        Wire(type.m_sPrefix + ".Copy");
        Feed("In", type.m_Sample, true);
        Run();
        const Seen first = Out("Copy");
        EXPECT_TRUE(first.m_bValid);
        EXPECT_EQ(type.m_Sample, first.m_Value);
        EXPECT_NE(m_Sources.at("In")->GetPortHandles().front()->GetDataPointer(), first.m_pData)
            << "the output points at the copy";

        Feed("In", type.m_Other, false);
        Run();
        EXPECT_FALSE(Out("Copy").m_bValid);
        EXPECT_EQ(type.m_Sample, Out("Copy").m_Value);
        EXPECT_EQ(first.m_pData, Out("Copy").m_pData);

        Feed("In", type.m_Other, true);
        Run();
        EXPECT_TRUE(Out("Copy").m_bValid);
        EXPECT_EQ(type.m_Other, Out("Copy").m_Value);
    }

    // Valid with 3, then not valid while the producer holds 5: 3 and 3, flagged in the first run.
    m_pBlueprint = NewBlueprint();
    Wire("Int.Copy");
    Feed("In", 3, true);
    Run();
    EXPECT_TRUE(Out("Copy").m_bValid);
    EXPECT_EQ(Value(3), Out("Copy").m_Value);
    Feed("In", 5, false);
    Run();
    EXPECT_FALSE(Out("Copy").m_bValid);
    EXPECT_EQ(Value(3), Out("Copy").m_Value);
}

TEST_F(ConstantAndCopyFiltersTest, ACopyWithoutAnEdgeIsLeftOutOfTheRun)
{
    Wire("Float.Copy", {"In"});
    Run();
    EXPECT_EQ(std::vector<std::string>{"Float.Copy: Port \"In\" requires a connection to run.\n"}, m_Logger.m_Errors);
    EXPECT_FALSE(Out("Copy").m_bRan) << "what follows the copy is left out as well";
    m_Logger.m_Errors.clear();
}

// The file keeps the copy's edges under "In0" and "Out0", not the held value.
TEST_F(ConstantAndCopyFiltersTest, AFileKeepsTheEdgesOfACopyButNotItsValue)
{
    Wire("Vec3f.Copy");
    Feed("In", Vec<float, 3>(1, 2, 3));
    Run();
    TiXmlDocument document;
    SaveLoadAndRewire(document);
    EXPECT_EQ((std::vector<std::string>{"In0", "Out0"}), SavedKeys(document, "Vec3f.Copy"));
    Feed("In", Vec<float, 3>(4, 5, 6));
    Run();
    EXPECT_TRUE(Out("Copy").m_bValid);
    EXPECT_EQ(Value(Vec<float, 3>(4, 5, 6)), Out("Copy").m_Value);
}
} // namespace
