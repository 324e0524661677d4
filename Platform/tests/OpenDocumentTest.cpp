// Opening documents with the desktop's default program: recording programs made the
// defaults of a private XDG tree receive the target as one argument, untouched.
#include "Platform/OpenDocument.h"
#include "Platform/Utf8.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A private XDG tree: the recording programs, their desktop entries, a small MIME database
// and the user's defaults. The environment is put back when the fixture goes.
class OpenDocumentTest : public ::testing::Test
{
protected:
    // Each member is built from the one before it: m_Root from m_Files, m_Record from m_Root.
    // Members are initialised in the order of their declarations, so those must keep this order
    // too.
    OpenDocumentTest() : m_Files("ulvo open document"), m_Root(m_Files.Root()), m_Record(m_Root / "record")
    {
        // Has to run before the first setenv below, or the destructor would put the test's own
        // values back.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                 "ULVO_RECORD"})
        {
            // A null result means unset, which is not the same as set to an empty text; the flag
            // in the pair keeps the two apart. The value is copied at once because a later setenv
            // may invalidate the pointer.
            const char* value = std::getenv(name);
            m_Saved[name] = value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string());
        }
        const fs::path data = m_Root / "data";
        setenv("XDG_CONFIG_HOME", (m_Root / "config").c_str(), 1);
        // Nothing creates "no config" or "no data", so the lookup finds no system-wide defaults or
        // programs there and the results depend on this tree alone.
        setenv("XDG_CONFIG_DIRS", (m_Root / "no config").c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_DATA_DIRS", (m_Root / "no data").c_str(), 1);
        // The script reads this variable from the environment it inherits; it is not told the
        // record's path in its arguments, which must hold only what the opener passed.
        setenv("ULVO_RECORD", m_Record.c_str(), 1);

        // Writes its arguments, each ended by a zero byte, and then renames the record into place.
        const fs::path program = m_Root / "programs dir" / "record arguments";
        // The rename stays within one directory, so the record appears complete or not at all.
        // WaitForRecord only tests that the file exists and would otherwise be able to read half
        // of it.
        WriteFile(program, "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ULVO_RECORD.part\"\n"
                           "mv \"$ULVO_RECORD.part\" \"$ULVO_RECORD\"\n");
        chmod(program.c_str(), 0755);
        // The quotes in Exec keep the program's path in one piece, as its directory has a blank in
        // its name. %f stands alone here, so the path arrives as the second argument, after
        // "--target".
        WriteFile(data / "applications" / "recorder.desktop",
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=\"" + program.string() +
                      "\" --target %f\n");
        // %u is only a part of its argument: the address must be joined to "--address=" and still
        // arrive as one argument.
        WriteFile(data / "applications" / "address-recorder.desktop",
                  "[Desktop Entry]\nType=Application\nName=Address Recorder\nExec=\"" + program.string() +
                      "\" --address=%u\n");
        // The desktop entry format treats Hidden=true as if the entry were deleted. Its type does
        // have a default below, so only this key keeps the program from being started.
        WriteFile(data / "applications" / "hidden.desktop",
                  "[Desktop Entry]\nType=Application\nHidden=true\nExec=\"" + program.string() + "\" hidden %f\n");
        // The weights are all 60, so they never decide. "x.address.ulvorec" fits both "*.ulvorec"
        // and "*.address.ulvorec", and the length of the glob has to settle it.
        WriteFile(data / "mime" / "globs2", "# weight:type:glob\n"
                                            "60:application/x-ulvo-recorded:*.ulvorec\n"
                                            "60:application/x-ulvo-child:*.ulvochild\n"
                                            "60:application/x-ulvo-address:*.ulvoaddress\n"
                                            "60:application/x-ulvo-hidden:*.ulvohidden\n"
                                            "60:application/x-ulvo-address:*.address.ulvorec\n");
        WriteFile(data / "mime" / "subclasses", "application/x-ulvo-child application/x-ulvo-recorded\n");
        // The first default of the recorded type has no desktop entry, so the lookup must go on to
        // the second. The child type is left out on purpose of this list: it reaches
        // recorder.desktop only through its parent in "subclasses".
        WriteFile(m_Root / "config" / "mimeapps.list",
                  "[Default Applications]\n"
                  "application/x-ulvo-recorded=not-installed.desktop;recorder.desktop\n"
                  "application/x-ulvo-address=address-recorder.desktop\n"
                  "application/x-ulvo-hidden=hidden.desktop\n"
                  "x-scheme-handler/ulvotest=address-recorder.desktop\n");
    }

    ~OpenDocumentTest() override
    {
        for (const auto& entry : m_Saved)
        {
            if (entry.second.first)
                setenv(entry.first.c_str(), entry.second.second.c_str(), 1);
            else
                unsetenv(entry.first.c_str());
        }
    }

    // The arguments the recording program received, once its record is there (within a
    // deadline); empty when it never came.
    std::vector<std::string> WaitForRecord()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(m_Record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // If the deadline passed, the file does not open, the first getline fails and the result
        // stays empty.
        std::ifstream file(m_Record, std::ios::binary);
        std::vector<std::string> arguments;
        std::string argument;
        // The zero byte ends each argument, the last one included, so "--target\0/x\0" gives two
        // entries with no empty one after them, and blanks or line ends within an argument
        // survive.
        while (std::getline(file, argument, '\0'))
            arguments.push_back(argument);
        // The next case must wait for a record of its own; a leftover would be taken for it at
        // once.
        fs::remove(m_Record);
        return arguments;
    }

    // Writes the text to a file below the tree's root.
    void WriteFile(const fs::path& path, const std::string& text)
    {
        // The callers hold full paths, while TestFiles is given a path relative to its root.
        m_Files.Write(fs::relative(path, m_Root).string(), text);
    }

    UlvoTest::TestFiles m_Files;
    fs::path m_Root;
    fs::path m_Record;
    std::map<std::string, std::pair<bool, std::string>> m_Saved;
};

// The path with its blanks percent-encoded, as a file address has them.
std::string Blanks(std::string path)
{
    // "a b c" becomes "a%20b%20c". Other characters stay as they are, so the expected addresses
    // hold only while blanks are all that needs encoding in the root's path.
    for (size_t at = path.find(' '); at != std::string::npos; at = path.find(' ', at))
        path.replace(at, 1, "%20");
    return path;
}

// Without a slash this is still a single file name. Each command in it would leave a marker file
// if a shell evaluated the name.
const char* const kHostileName = "my doc \"quoted\" 'single'; touch pwned-a; $(touch pwned-b) `touch pwned-c` & |";

TEST_F(OpenDocumentTest, DefaultProgramGetsTheTargetIntact)
{
    struct Case
    {
        const char* what;
        std::string target; // a path under the tree's "docs" directory, or an address
        bool isFile;
        std::vector<std::string> expected;
    };
    const fs::path docs = m_Root / "docs";
    const std::string hostile = (docs / (std::string(kHostileName) + ".ulvorec")).string();
    const std::string child = (docs / "child file.ulvochild").string();
    // The percent sign must itself become %25, or decoding the address would give another name;
    // the tilde needs no encoding.
    const std::string address = (docs / "a b%~.ulvoaddress").string();
    // Both globs fit; of equal weight, the longer one names the type.
    const std::string longer = (docs / "x.address.ulvorec").string();
    // The last target is no path: its scheme is looked up as x-scheme-handler/ulvotest, and the
    // address is passed on as given, its blank not encoded.
    const Case cases[] = {
        {"path with blanks, quotes, ';' and '$(...)'", hostile, true, {"--target", hostile}},
        {"type known through its parent", child, true, {"--target", child}},
        {"file as address (%u)", address, true, {"--address=file://" + Blanks(docs.string()) + "/a%20b%25~.ulvoaddress"}},
        {"the longer of two fitting globs", longer, true, {"--address=file://" + Blanks(docs.string()) + "/x.address.ulvorec"}},
        {"address with a scheme", "ulvotest:some thing;$(touch pwned-d)", false, {"--address=ulvotest:some thing;$(touch pwned-d)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.isFile)
            WriteFile(c.target, "text\n");
        std::wstring wide;
        ASSERT_TRUE(Ulvo::Platform::DecodeUtf8(c.target, wide));
        EXPECT_TRUE(Ulvo::Platform::OpenDocument(wide));
        EXPECT_EQ(c.expected, WaitForRecord());
    }
    // Nothing of the targets ran: no command substitution, no ';' or '&' took effect.
    for (const char* marker : {"pwned-a", "pwned-b", "pwned-c", "pwned-d"})
    {
        // A relative marker lands in the working directory of whatever ran it, so the test's own
        // directory, the documents' and the program's are searched.
        EXPECT_FALSE(fs::exists(marker)) << marker;
        EXPECT_FALSE(fs::exists(docs / marker)) << marker;
        EXPECT_FALSE(fs::exists(m_Root / "programs dir" / marker)) << marker;
    }
}

TEST_F(OpenDocumentTest, NoDefaultProgramStartsNothing)
{
    const fs::path docs = m_Root / "docs";
    // The length is given because the text begins with a zero byte; without it the string would
    // end there and be empty.
    WriteFile(docs / "binary.unknown", std::string("\0\1\2", 3));
    WriteFile(docs / "entry is hidden.ulvohidden", "text\n");
    // Each target fails for another reason: no glob fits, the default's entry is hidden, the file
    // is missing though its type has a default, the scheme has no handler, the target is empty.
    const std::wstring cases[] = {
        Ulvo::Platform::WideFromPath(docs / "binary.unknown"),
        Ulvo::Platform::WideFromPath(docs / "entry is hidden.ulvohidden"),
        Ulvo::Platform::WideFromPath(docs / "missing.ulvorec"),
        L"unknownscheme:address",
        L"",
    };
    for (const std::wstring& target : cases)
        EXPECT_FALSE(Ulvo::Platform::OpenDocument(target)) << Ulvo::Platform::EncodeUtf8(target);
    EXPECT_FALSE(fs::exists(m_Record));
}

TEST(OpenDocument, OpenerCanBeReplacedToRecord)
{
    std::vector<std::wstring> opened;
    // The opener holds a reference to the local vector, so it must be taken out again before the
    // test ends, as the last line does.
    Ulvo::Platform::DocumentOpener previous = Ulvo::Platform::SetDocumentOpener([&opened](const std::wstring& target) {
        opened.push_back(target);
        return target != L"refused";
    });
    // An empty function stands for the built-in way of opening; passing nullptr below goes back to
    // it and returns the recorder.
    EXPECT_FALSE(previous);
    EXPECT_TRUE(Ulvo::Platform::OpenDocument(L"/a path/with blanks.txt"));
    EXPECT_FALSE(Ulvo::Platform::OpenDocument(L"refused"));
    EXPECT_EQ((std::vector<std::wstring>{L"/a path/with blanks.txt", L"refused"}), opened);
    EXPECT_TRUE(Ulvo::Platform::SetDocumentOpener(nullptr));
}
} // namespace
