// The make-vector filters: components from valid inputs, zero from inputs without data, kept
// values from inputs that are not valid (after a load: the loaded ones), the valid flag, and the
// stored keys.
#include "support/MathFilterTables.h"

namespace
{
using namespace MathFilterPackTest;

using MakeVectorFiltersTest = MathFilterGraphTest;

// Component i as the value of the component port's type: 1.5, -2.5, 3.5, -4.5 (floats and doubles)
// or 2, -3, 4 (ints).
Value Component(const std::string& portClass, int i)
{
    const double sign = i % 2 ? -1.0 : 1.0;
    if (portClass == "Ulvo::FloatPort")
        return float(sign * (i + 1.5));
    if (portClass == "Ulvo::DoublePort")
        return sign * (i + 1.5);
    return int(sign * (i + 2));
}

// The vector of those components, built apart from the filter.
Value Composed(const std::string& vectorType, const std::string& portClass)
{
    std::vector<Value> components;
    for (int i = 0; i < int(vectorType.size()); ++i)
        components.push_back(Component(portClass, i));
    const auto f = [&](int i) { return std::get<float>(components[i]); };
    const auto d = [&](int i) { return std::get<double>(components[i]); };
    const auto n = [&](int i) { return std::get<int>(components[i]); };
    if (vectorType == "ff")
        return Vec<float, 2>(f(0), f(1));
    if (vectorType == "fff")
        return Vec<float, 3>(f(0), f(1), f(2));
    if (vectorType == "ffff")
        return Vec<float, 4>(f(0), f(1), f(2), f(3));
    if (vectorType == "dd")
        return Vec<double, 2>(d(0), d(1));
    if (vectorType == "ddd")
        return Vec<double, 3>(d(0), d(1), d(2));
    if (vectorType == "dddd")
        return Vec<double, 4>(d(0), d(1), d(2), d(3));
    if (vectorType == "ii")
        return Vec<int, 2>(n(0), n(1));
    return Vec<int, 3>(n(0), n(1), n(2));
}

TEST_F(MakeVectorFiltersTest, EveryMemberComposesItsValidComponents)
{
    for (const FilterRow& row : MakeVectorFilterRows())
    {
        SCOPED_TRACE(row.m_sName);
        m_pBlueprint = NewBlueprint();
        Wire(row.m_sName);
        const std::string componentClass = row.m_Ports.front().m_sClass;
        const int components = int(row.m_Ports.size()) - 1;
        for (int i = 0; i < components; ++i)
            Feed(std::to_string(i), Component(componentClass, i));
        Run();
        Run();
        EXPECT_TRUE(Out("Vec").m_bValid);
        const std::string letters(components, row.m_sName[4]);
        EXPECT_PRED2(Identical, Composed(letters, componentClass), Out("Vec").m_Value);
    }
}

TEST_F(MakeVectorFiltersTest, OnlyOneConnectedValidComponentGivesThatComponentAndZeros)
{
    Wire("Vec3f.Make", {"0", "2"});
    Feed("1", 2.5f);
    Run();
    Run();
    EXPECT_TRUE(Out("Vec").m_bValid);
    EXPECT_PRED2(Identical, Value(Vec<float, 3>(0, 2.5, 0)), Out("Vec").m_Value);
}

TEST_F(MakeVectorFiltersTest, NothingConnectedGivesTheZeroVectorNotValid)
{
    Wire("Vec4d.Make", {"0", "1", "2", "3"});
    Run();
    Run();
    EXPECT_NE(nullptr, Out("Vec").m_pData);
    EXPECT_FALSE(Out("Vec").m_bValid);
    EXPECT_PRED2(Identical, Value(Vec<double, 4>(0, 0, 0, 0)), Out("Vec").m_Value);
}

// Runs of "Vec2i.Make": what each input hands on, and the vector with its flag.
TEST_F(MakeVectorFiltersTest, AnInputThatIsNotValidKeepsItsComponent)
{
    Wire("Vec2i.Make");
    const struct
    {
        int x;
        bool xValid;
        int y;
        bool yValid;
        Ulvo::Vector2i expected;
        bool valid;
    } runs[] = {
        {1, true, 2, true, Vec<int, 2>(1, 2), true},
        {4, true, 9, false, Vec<int, 2>(4, 2), true},
        {5, false, 9, false, Vec<int, 2>(4, 2), false},
        {5, false, -6, true, Vec<int, 2>(4, -6), true},
    };
    Run(); // Connect flags the inputs valid; the runs below show the filter's own doing
    for (const auto& run : runs)
    {
        SCOPED_TRACE(::testing::PrintToString(run.expected));
        Feed("0", run.x, run.xValid);
        Feed("1", run.y, run.yValid);
        Run();
        EXPECT_EQ(Value(run.expected), Out("Vec").m_Value);
        EXPECT_EQ(run.valid, Out("Vec").m_bValid);
    }
}

// The first run after a load keeps the loaded "Value" for connected inputs that are not valid,
// and takes a valid input's value; the stored keys stand in this order.
TEST_F(MakeVectorFiltersTest, TheLoadedValueStaysForInputsThatAreNotValid)
{
    Wire("Vec4d.Make");
    for (int i = 0; i < 4; ++i)
        Feed(std::to_string(i), double(i + 1));
    Run();
    for (int i = 0; i < 4; ++i)
        Feed(std::to_string(i), -9.0, false);
    Feed("2", 7.5);

    TiXmlDocument document;
    SaveLoadAndRewire(document, [](TiXmlDocument& file) {
        SavedUserData(file, "Vec4d.Make").FirstChildElement("Value")->FirstChildElement("y")->SetAttribute("value", "-0.25");
    });
    EXPECT_EQ((std::vector<std::string>{"Elem_0", "Elem_1", "Elem_2", "Elem_3", "hOut", "Value"}),
              SavedKeys(document, "Vec4d.Make"));
    // Loading connects the edges, which flags the inputs valid; here they are not, as behind
    // producers that ran without a new value.
    for (const PortHandle<Port>& port : m_pFilter->GetPortHandles())
        if (!port->IsSourcePort())
            (*port).SetValid(false);
    Run();
    EXPECT_TRUE(Out("Vec").m_bValid);
    EXPECT_PRED2(Identical, Value(Vec<double, 4>(1, -0.25, 7.5, 4)), Out("Vec").m_Value);
}

TEST_F(MakeVectorFiltersTest, AMissingValueIsReportedAndTheGraphLoads)
{
    Wire("Vec2f.Make");
    Run();
    Serialization::SaveInfo saveInfo;
    TiXmlDocument document;
    m_pBlueprint->Save(saveInfo, &document);
    TiXmlElement& userData = SavedUserData(document, "Vec2f.Make");
    userData.RemoveChild(userData.FirstChildElement("Value"));

    m_Logger.m_Errors.clear();
    Load(document);
    ASSERT_FALSE(m_Logger.m_Errors.empty());
    EXPECT_EQ(0u, m_Logger.m_Errors.front().find("Exception during serialization (load) of filter \"Vec2f.Make\":"))
        << m_Logger.m_Errors.front();
    EXPECT_EQ(1u, FiltersOfType("Vec2f.Make").size());
    EXPECT_EQ(2u, FiltersOfType("Test.Source.Ulvo::FloatPort").size());
    EXPECT_EQ(1u, FiltersOfType("Test.Probe.Ulvo::Vector2fPort").size());
}
} // namespace
