// Render-window references in XML: written by name, read back through the device configuration.
#include "DiveDedav/BasicXMLSerializer.h"
#include "support/GraphicsTestDoubles.h"

#include <tinyxml.h>

namespace
{
// Writes a window pointer to XML as the window's name and turns the name back into a pointer by
// looking it up in the configuration. The fixture's document starts with an empty Handler element,
// and serializers are opened on that node for writing or reading. After a call, refused or not,
// the serializer must stand on that node again.
class ReferenceSerializer : public Ulvo::Serialization::BasicXMLSerializer<ReferenceSerializer>
{
public:
    using BasicXMLSerializer::BasicXMLSerializer;
};

class RenderWindowReferenceTest : public UlvoTest::ConfigurationTest
{
protected:
    RenderWindowReferenceTest() { m_Document.LinkEndChild(new TiXmlElement("Handler")); }
    TiXmlNode* Node() { return m_Document.FirstChild(); }

    TiXmlDocument m_Document;
};

TEST_F(RenderWindowReferenceTest, WindowIsWrittenByNameAndFoundAgain)
{
    Ulvo::GFX::RenderWindow* pMain = MakeWindow(UlvoTest::MakeDesc(L"Main \u00e9"));
    Ulvo::GFX::RenderWindow* pOther = MakeWindow(UlvoTest::MakeDesc(L"Other"));
    m_Configuration.AddRenderWindow(pMain);
    m_Configuration.AddRenderWindow(pOther);

    ReferenceSerializer writer(true, &m_Document, Node());
    writer.Serialize("pRenderWindow", m_Configuration, pMain);
    EXPECT_EQ(Node(), writer.GetCurrentNode());
    // The reference is an element of its own with the name in a ResourceName child, not an
    // attribute of Handler.
    const TiXmlElement* pResource = Node()->FirstChildElement("pRenderWindow")->FirstChildElement("ResourceName");
    ASSERT_NE(nullptr, pResource);
    EXPECT_STREQ("Main \xC3\xA9", pResource->Attribute("value"));

    // Starts on the other window, so a read that left the pointer alone would be noticed.
    Ulvo::GFX::RenderWindow* pRead = pOther;
    ReferenceSerializer reader(false, &m_Document, Node());
    reader.Serialize("pRenderWindow", m_Configuration, pRead);
    EXPECT_EQ(pMain, pRead);
    EXPECT_EQ(Node(), reader.GetCurrentNode());
}

TEST_F(RenderWindowReferenceTest, UnknownNameReadsAsNoWindow)
{
    // Drops the Handler made by the constructor; otherwise Node() would return that empty one, not
    // the parsed one.
    m_Document.Clear();
    m_Document.Parse("<Handler><pRenderWindow><ResourceName value=\"Gone\" /></pRenderWindow></Handler>");
    Ulvo::GFX::RenderWindow* pWindow = MakeWindow(UlvoTest::MakeDesc(L"Present"));
    m_Configuration.AddRenderWindow(pWindow);
    ReferenceSerializer reader(false, &m_Document, Node());
    reader.Serialize("pRenderWindow", m_Configuration, pWindow);
    // The pointer held a listed window before, so null shows that an unknown name overwrites it
    // without throwing.
    EXPECT_EQ(nullptr, pWindow);
}

TEST_F(RenderWindowReferenceTest, RefusedReferences)
{
    Ulvo::GFX::RenderWindow* pNone = nullptr;
    ReferenceSerializer writer(true, &m_Document, Node());
    try
    {
        writer.Serialize("pRenderWindow", m_Configuration, pNone);
        ADD_FAILURE() << "a null window was written";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("pRenderWindow != nullptr || !IsWriter()", e.what());
    }
    ReferenceSerializer reader(false, &m_Document, Node());
    try
    {
        // The refused write left no element behind, so the reader finds no reference at all.
        // Unlike an unknown name, that is an error.
        reader.Serialize("pRenderWindow", m_Configuration, pNone);
        ADD_FAILURE() << "a missing reference was read";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("HasNodeElement( strName ) == IsReader()", e.what());
    }
    EXPECT_EQ(Node(), reader.GetCurrentNode());
    // Neither refused call may leave a half-made element under Handler.
    EXPECT_EQ(nullptr, Node()->FirstChild());
}
} // namespace
