// XML documents parsed from a padded buffer of our own: texts that end inside a UTF-8 sequence,
// line breaks as TinyXML's file loading gives them, and files that cannot be read; documents saved
// as TinyXML saves them, whole or not at all.
#include "DiveDedav/XMLDocumentFile.h"

#include "DiveDedav/Exceptions.h"
#include "Platform/Utf8.h"
#include "support/FailingWrites.h"
#include "support/FinishesWithin.h"
#include "support/TempDirectory.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Ulvo::Serialization::kXMLPadding;
using Ulvo::Serialization::LoadXMLDocument;
using Ulvo::Serialization::ParseXMLDocument;
using Ulvo::Serialization::SaveXMLDocument;

namespace
{
// Two pages, the second unreadable: bytes placed at the end of the first are the last readable ones.
class GuardedPage
{
public:
    GuardedPage() : m_uiPage(size_t(::sysconf(_SC_PAGESIZE)))
    {
        void* memory = ::mmap(nullptr, 2 * m_uiPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_pMemory = memory == MAP_FAILED ? nullptr : static_cast<char*>(memory);
        if (m_pMemory)
            ::mprotect(m_pMemory + m_uiPage, m_uiPage, PROT_NONE);
    }
    ~GuardedPage()
    {
        if (m_pMemory)
            ::munmap(m_pMemory, 2 * m_uiPage);
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    // The bytes copied to end right before the unreadable page.
    const char* PlaceAtEnd(const std::string& bytes)
    {
        char* at = m_pMemory + m_uiPage - bytes.size();
        std::memcpy(at, bytes.data(), bytes.size());
        return at;
    }
    bool IsReady() const { return m_pMemory != nullptr; }

private:
    size_t m_uiPage;
    char* m_pMemory = nullptr;
};

// Texts that end inside a UTF-8 sequence, in the places where TinyXML steps over whole sequences.
const char* const kCutTexts[] = {
    "<?xml version=\"1.0\"?><a>\xF0",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE6\x96",
    "<?xml version=\"1.0\"?><a b=\"\xC3",
    "<?xml version=\"1.0\"?><a><!-- \xF0\x9F\x98",
    "\xEF\xBB\xBF<a>text \xE2",
    "<a \xF0",
    "<?xml version=\"1.0\"?>\xF0\x9F",
};
} // namespace

// No byte after the given ones is read (the page after them cannot be), whatever TinyXML makes of
// a text cut inside a UTF-8 sequence (mostly an error; it takes some of them as they are).
TEST(XMLDocumentFile, NothingPastTheTextIsRead)
{
    GuardedPage page;
    ASSERT_TRUE(page.IsReady());
    for (const std::string text : kCutTexts)
    {
        TiXmlDocument document;
        const bool parsed = ParseXMLDocument(document, page.PlaceAtEnd(text), text.size());
        EXPECT_EQ(parsed, !document.Error()) << text;
    }
}

// The padding is enough: TinyXML given a cut text and the padding, and nothing readable after them,
// stays inside them, in every encoding, and makes of it what the parse above makes.
TEST(XMLDocumentFile, PaddingKeepsTinyXmlInsideTheBuffer)
{
    GuardedPage page;
    ASSERT_TRUE(page.IsReady());
    for (const std::string text : kCutTexts)
    {
        TiXmlDocument parsed;
        ParseXMLDocument(parsed, text.data(), text.size());
        for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY})
        {
            TiXmlDocument document;
            document.Parse(page.PlaceAtEnd(text + std::string(kXMLPadding, '\0')), nullptr, encoding);
            if (encoding == TIXML_ENCODING_UNKNOWN)
            {
                EXPECT_EQ(parsed.Error(), document.Error()) << text;
                EXPECT_EQ(UlvoTest::PrintXml(parsed), UlvoTest::PrintXml(document)) << text;
            }
        }
    }
}

// The same document as TinyXML's file loading makes of the same bytes.
TEST(XMLDocumentFile, ParsesAsTinyXmlLoadsFiles)
{
    UlvoTest::TempDirectory directory;
    const std::string texts[] = {
        "<root a=\"1\">\r\n<b>x\ry</b>\r\r\n<c d=\"\xC3\xA9\" /></root>\r\n",
        std::string("<root><b>before</b></root>\0<after />", 36),
        "<?xml version=\"1.0\" ?>\n<root>\n    <Value value=\"1e+10\" />\n</root>\n",
    };
    for (const std::string& text : texts)
    {
        const std::filesystem::path file = directory.Path() / "document.xml";
        std::ofstream(file, std::ios::binary) << text;
        TiXmlDocument expected;
        ASSERT_TRUE(expected.LoadFile(file.c_str())) << text;

        TiXmlDocument parsed;
        parsed.Parse("<previous />");
        EXPECT_TRUE(ParseXMLDocument(parsed, text.data(), text.size())) << text;
        EXPECT_EQ(UlvoTest::PrintXml(expected), UlvoTest::PrintXml(parsed)) << text;

        TiXmlDocument loaded;
        EXPECT_TRUE(LoadXMLDocument(loaded, Ulvo::Platform::WideFromPath(file))) << text;
        EXPECT_EQ(UlvoTest::PrintXml(expected), UlvoTest::PrintXml(loaded)) << text;
        EXPECT_STREQ(file.c_str(), loaded.Value());
    }
}

// A missing file, a directory or a FIFO (whose opening would wait for a writer) is not read.
TEST(XMLDocumentFile, WhatCannotBeReadIsAnOpeningError)
{
    UlvoTest::TempDirectory directory;
    ASSERT_EQ(::mkfifo((directory.Path() / "pipe.xml").c_str(), 0600), 0);
    for (const char* name : {"missing.xml", "pipe.xml", ""})
    {
        const std::filesystem::path file = directory.Path() / name;
        const auto description = UlvoTest::FinishesWithin(std::chrono::seconds(10), [&] {
            TiXmlDocument document;
            document.Parse("<previous />");
            const bool loaded = LoadXMLDocument(document, Ulvo::Platform::WideFromPath(file));
            return std::string(loaded ? "loaded" : document.ErrorDesc()) + (document.FirstChild() ? " with content" : "");
        });
        ASSERT_TRUE(description) << name << " is still being read";
        EXPECT_EQ("Failed to open file", *description) << name;
    }
}

// A save writes the bytes TinyXML's own saving writes, over a file and as a new one. A save that
// fails part-way names the file and the system's reason, and leaves the file as it was.
TEST(XMLDocumentFile, SavesWhatTinyXmlSavesAndAFailedSaveKeepsTheFile)
{
    UlvoTest::TempDirectory directory;
    TiXmlDocument document;
    document.Parse("<?xml version=\"1.0\" ?><root a=\"1 &amp; 2\"><!-- note --><b>text \xC3\xA9</b>"
                   "<c d=\"\" /></root>");
    ASSERT_FALSE(document.Error());
    const std::filesystem::path byTinyXml = directory.Path() / "TinyXml.xml";
    ASSERT_TRUE(document.SaveFile(byTinyXml.c_str()));
    std::ifstream tinyXmlFile(byTinyXml, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(tinyXmlFile)), std::istreambuf_iterator<char>());

    const std::wstring path = directory.Wide() + L"/Saved \u00e4.xml";
    const auto bytesSaved = [&] {
        std::ifstream file(Ulvo::Platform::PathFromWide(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    SaveXMLDocument(document, path);
    EXPECT_EQ(expected, bytesSaved());
    std::ofstream(Ulvo::Platform::PathFromWide(path), std::ios::binary) << "<old />";
    SaveXMLDocument(document, path);
    EXPECT_EQ(expected, bytesSaved());

    TiXmlDocument large;
    TiXmlElement* root = static_cast<TiXmlElement*>(large.LinkEndChild(new TiXmlElement("root")));
    for (int i = 0; i < 4000; ++i)
        root->LinkEndChild(new TiXmlElement("Item"))->ToElement()->SetAttribute("value", i);
    std::string error;
    {
        UlvoTest::FileSizeLimit limit(8 * 1024);
        ASSERT_TRUE(limit.IsSet());
        try
        {
            SaveXMLDocument(large, path);
        }
        catch (const Ulvo::ExceptionFileIO& e)
        {
            error = e.what();
        }
    }
    EXPECT_EQ(Ulvo::Platform::EncodeUtf8(path) + ": File too large", error);
    EXPECT_EQ(expected, bytesSaved());
    EXPECT_EQ((std::vector<std::string>{"Saved \xC3\xA4.xml", "TinyXml.xml"}), UlvoTest::NamesIn(directory.Path()));
}
