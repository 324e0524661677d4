// "TextToVector": typed wide text read into a list of floats, and the list it saves.
#include "support/TextListFilterTests.h"

namespace UlvoTest
{
namespace
{
const TextListFilterKind WideText = {
    L"TextToVector", "TextToVector", "VecOfFloat", "Output Value", true, "0.001,10", {0.001f, 10.0f}, {"Out0", "CurrentValue", "Text"}};
} // namespace

INSTANTIATE_TEST_SUITE_P(TextToVector, TextListFilterTest, ::testing::Values(WideText));

namespace
{
class TextToVectorList : public TextListFilterTest
{
};

// The list as saved: the "value" of each "Item" under the "STL_Item" elements of "CurrentValue".
std::vector<std::string> SavedList(const TiXmlElement& userData)
{
    std::vector<std::string> items;
    const TiXmlElement* list = userData.FirstChildElement("CurrentValue");
    if (!list)
        return {"no CurrentValue"};
    for (const TiXmlElement* item = list->FirstChildElement(); item; item = item->NextSiblingElement())
    {
        const TiXmlElement* value = item->FirstChildElement("Item");
        items.push_back(std::string(item->Value()) + ":" +
                        (value && value->Attribute("value") ? value->Attribute("value") : "no Item value"));
    }
    return items;
}

TEST_P(TextToVectorList, TheListOfTheLastRunIsSavedItemByItem)
{
    Type("1, 2,3");
    Run();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"STL_Item:1", "STL_Item:2", "STL_Item:3"}),
              SavedList(SavedUserData(document, "TextToVector")));
}

TEST_P(TextToVectorList, ABlueprintWithoutTheListFailsToLoadTheFilter)
{
    TiXmlDocument document;
    Serialization::SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, &document);
    TiXmlElement& userData = SavedUserData(document, "TextToVector");
    userData.RemoveChild(userData.FirstChildElement("CurrentValue"));
    Load(document);
    // The loader makes the filter afresh, and the edge to its probe cannot be restored.
    ASSERT_EQ(2u, m_Logger.m_Errors.size());
    EXPECT_NE(std::string::npos,
              m_Logger.m_Errors[0].find("expected an element <CurrentValue> inside <UserData>; there is none."))
        << m_Logger.m_Errors[0];
    EXPECT_EQ("Test.Probe.VecOfFloat: Port \"In\" lost its edge from port \"VecOfFloat\" of \"TextToVector\", which "
              "was not loaded.\n",
              m_Logger.m_Errors[1]);
    m_pFilter = FilterOfType("TextToVector");
    OpenPane();
    EXPECT_EQ("0.001,10", Text());
}

INSTANTIATE_TEST_SUITE_P(TextToVector, TextToVectorList, ::testing::Values(WideText));
} // namespace
} // namespace UlvoTest
