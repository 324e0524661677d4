// Tests of the context options' XML form in the device-configuration file.
#include "GLRenderDevice/Device/ContextDescription.h"

#include "Engine/ConfigurationSerializer.h"
#include "support/FlowGraphTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

using Ulvo::GFX::ConfigurationSerializer;
using Ulvo::OpenGL::ContextDescription;

namespace
{
// A document with a "ContextOptions" element, as the configuration writer hands it over.
struct OptionsDocument
{
    // LinkEndChild hands the new element to the document, which deletes it with itself, and
    // returns it as a plain node, hence the cast.
    OptionsDocument() { m_pElement = static_cast<TiXmlElement*>(m_Document.LinkEndChild(new TiXmlElement("ContextOptions"))); }

    // Writing and reading start at the same element, so a test can write one description and read
    // it back from the same document without a file.
    void Write(ContextDescription& description)
    {
        ConfigurationSerializer writer(true, &m_Document, m_pElement);
        description.Serialize(writer);
    }
    void Read(ContextDescription& description)
    {
        ConfigurationSerializer reader(false, &m_Document, m_pElement);
        description.Serialize(reader);
    }

    TiXmlDocument m_Document;
    // Points into m_Document and must not be deleted or used after it.
    TiXmlElement* m_pElement;
};

// Gives the text of the runtime error that the action throws. The serializer's refusals carry the
// condition that failed, so the tests can tell one refusal from another.
std::string Error(const std::function<void()>& action)
{
    return FlowGraphTest::ErrorText<std::runtime_error>(action);
}
} // namespace

// Nearly every scalar differs from its default, so a field that is skipped on writing or reading
// shows up in the comparison at the end. The element names and their order are pinned too, as
// existing files depend on the names.
TEST(ContextDescriptionXml, RoundTripsEveryFieldWithTheAttributeItems)
{
    ContextDescription written;
    written.m_iMajorVersion = 4;
    written.m_iMinorVersion = 3;
    written.m_bIsDoubleBuffered = false;
    written.m_iFrameBufferBits = 16;
    written.m_iDepthBufferBits = 32;
    written.m_iStencilBufferBits = 0;
    written.m_bIsHardwareAccelerated = false;
    written.m_bIsStereo = true;
    written.m_vAttributes = {0x2094, 1};
    OptionsDocument document;
    document.Write(written);

    const TiXmlElement* options = document.m_pElement;
    const std::vector<std::string> names = {"MajorVersion", "MinoVersion", "IsDoubleBuffered",
                                            "FrameBufferBits", "DepthBufferBits", "StencilBufferBits",
                                            "IsHardwareAccelerated", "IsStereo", "ContextAttributes"};
    std::vector<std::string> found;
    for (const TiXmlElement* child = options->FirstChildElement(); child; child = child->NextSiblingElement())
        found.push_back(child->Value());
    EXPECT_EQ(names, found);
    EXPECT_STREQ("0", options->FirstChildElement("IsDoubleBuffered")->Attribute("value"));
    std::vector<std::string> items;
    for (const TiXmlElement* item = options->FirstChildElement("ContextAttributes")->FirstChildElement("STL_Item");
         item; item = item->NextSiblingElement("STL_Item"))
        items.push_back(item->FirstChildElement("Item")->Attribute("value"));
    // The list is stored as one item for each number and in decimal: 0x2094 is 8340.
    EXPECT_EQ((std::vector<std::string>{"8340", "1"}), items);

    ContextDescription read;
    // Filled beforehand to show that reading replaces the list and does not append to it.
    read.m_vAttributes = {7, 7};
    document.Read(read);
    EXPECT_EQ(4, read.m_iMajorVersion);
    EXPECT_EQ(3, read.m_iMinorVersion);
    EXPECT_FALSE(read.m_bIsDoubleBuffered);
    EXPECT_EQ(16, read.m_iFrameBufferBits);
    EXPECT_EQ(32, read.m_iDepthBufferBits);
    EXPECT_EQ(0, read.m_iStencilBufferBits);
    EXPECT_FALSE(read.m_bIsHardwareAccelerated);
    EXPECT_TRUE(read.m_bIsStereo);
    EXPECT_EQ(written.m_vAttributes, read.m_vAttributes);
}

// Goes through the refusals one by one: an element that is already there, an element that is
// missing, an element without its "value" attribute, and a missing list.
TEST(ContextDescriptionXml, RefusesWritingTwiceAndReadingWhatIsMissing)
{
    ContextDescription description;
    OptionsDocument document;
    document.Write(description);
    EXPECT_EQ("!HasNodeElement( strName )", Error([&] { document.Write(description); }));

    OptionsDocument empty;
    EXPECT_EQ("pElem != nullptr", Error([&] { empty.Read(description); }));

    OptionsDocument noValue;
    noValue.m_pElement->LinkEndChild(new TiXmlElement("MajorVersion"));
    EXPECT_EQ("pStr != nullptr", Error([&] { noValue.Read(description); }));

    // Every scalar present but the list missing.
    OptionsDocument noList;
    noList.Write(description);
    // RemoveChild also deletes the element. The scalars before it are still read, so the error
    // comes from the list's own check.
    noList.m_pElement->RemoveChild(noList.m_pElement->FirstChildElement("ContextAttributes"));
    EXPECT_EQ("HasNodeElement( GetCurrentNode(), strName ) == IsReader()", Error([&] { noList.Read(description); }));
}
