// Tests of the GLSL preprocessor: comments, blank lines, version lines, includes, line entries.
#include "GLRenderDevice/Shaders/ShaderParser.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"

#include "DiveDedav/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Ulvo::OpenGL::ShaderParser;
using Ulvo::OpenGL::Detail::ShaderCommandLine;
using Ulvo::OpenGL::Detail::ShaderParserOutput;
using Entries = std::vector<std::pair<std::wstring, int>>;

namespace
{
// Feeds short GLSL sources to ShaderParser and compares the text it gives back, the file name and
// line recorded for each line of that text, and the version it settled on. Plain strings go
// through ParseGeneric or ParseFromMemory; the tests of includes, cycles and file size write files
// first and go through Parse. Source lines count from 0 and the entries run parallel to the output
// lines, so a dropped line shows as a gap in the numbers. Tag is the name given to the version
// line that the parser itself puts on top.
const std::wstring Tag = L"<added by Ulvo::OpenGL::ShaderParser>";
// Only a label for ParseGeneric: no file of this name is written, and it comes back in the entries
// as it was given.
const std::wstring Name = L"dir/test.frag";

// Copies each name out of its pointer, so that entries compare by text and the result stays usable
// after the output is gone.
Entries EntriesOf(const ShaderParserOutput& output)
{
    Entries entries;
    for (const auto& entry : output.m_vLineEntries)
        entries.emplace_back(*entry.first, entry.second);
    return entries;
}

// Makes a new parser and command line for each call, so that no version or include state passes
// from one case to the next.
ShaderParserOutput ParseText(const std::string& text, const std::wstring& name = Name)
{
    ShaderParser parser;
    ShaderCommandLine commandLine(L"");
    return parser.ParseGeneric(commandLine, text, name);
}

// Every entry must point into the output's own set of names.
void ExpectEntriesOwnedBy(const ShaderParserOutput& output)
{
    for (const auto& entry : output.m_vLineEntries)
    {
        // The lookup goes by text, the check below by address: an entry that points at an equal
        // name in another output's set is found here and fails there.
        auto found = output.m_SetFileNames.find(*entry.first);
        // Ends only this helper, before the end iterator would be dereferenced; the calling test
        // goes on.
        ASSERT_NE(found, output.m_SetFileNames.end());
        EXPECT_EQ(&*found, entry.first);
    }
}

// One source and all that parsing it must give. There is one entry for each line of the expected
// text, the added version line included.
struct TextCase
{
    const char* what;
    std::string source;
    std::string text;
    Entries entries;
    // -1 where no readable version line was met; the text then has no version line either.
    int version;
};

// In "version after code" the source lines are 0 "a;", 1 the version and 2 "b;": the version moves
// to the top under Tag, a and b keep 0 and 2, and the last line gains a line break. With CRLF, a
// kept line keeps its carriage return, a line of nothing else counts as empty, and the added
// version line ends in a bare line feed. The table copies Tag and Name during dynamic
// initialization, which follows the order of definition, so both must stay above it.
const TextCase TextCases[] = {
    {"version line first", "#version 330\nvoid main() {}\n", "#version 330\nvoid main() {}\n", {{Tag, 0}, {Name, 1}}, 330},
    {"larger version wins", "#version 330\n#version 420\nvoid main() {}\n", "#version 420\nvoid main() {}\n", {{Tag, 0}, {Name, 2}}, 420},
    {"version after code", "a;\n#version 150\nb;", "#version 150\na;\nb;\n", {{Tag, 0}, {Name, 0}, {Name, 2}}, 150},
    {"profile name dropped", "#version 420 core\nx;\n", "#version 420\nx;\n", {{Tag, 0}, {Name, 1}}, 420},
    {"unreadable version dropped", "#version core\nx;\n", "x;\n", {{Name, 1}}, -1},
    {"version number out of range", "#version 99999999999\nx;\n", "x;\n", {{Name, 1}}, -1},
    {"no version", "void main() {}", "void main() {}\n", {{Name, 0}}, -1},
    {"empty middle line", "a;\n\nb;\n", "a;\nb;\n", {{Name, 0}, {Name, 2}}, -1},
    {"blank-only line kept", "a;\n  \nb;\n", "a;\n  \nb;\n", {{Name, 0}, {Name, 1}, {Name, 2}}, -1},
    {"line comment keeps code and blanks", "x = 1; // note\ny;\n", "x = 1; \ny;\n", {{Name, 0}, {Name, 1}}, -1},
    {"whole-line comment dropped", "// note\ny;\n", "y;\n", {{Name, 1}}, -1},
    {"line comment marker in double quotes", "s = \"a//b\";\n", "s = \"a//b\";\n", {{Name, 0}}, -1},
    {"line comment marker in single quotes", "s = 'a//b';\n", "s = 'a//b';\n", {{Name, 0}}, -1},
    {"quote ends at line break", "\"open\nx; // c\n", "\"open\nx; \n", {{Name, 0}, {Name, 1}}, -1},
    {"block comment over two lines", "/* a\nb */ code;\n", " code;\n", {{Name, 1}}, -1},
    {"block comment inside a line", "a /* b */ c;\n", "a  c;\n", {{Name, 0}}, -1},
    {"star and quote inside block comment", "/* \" * ' */x;\n", "x;\n", {{Name, 0}}, -1},
    {"unterminated block comment", "/* open\nx;\ny;\n", "", {}, -1},
    {"unterminated block comment after code", "a;\n/* open\nb;\n", "a;\n", {{Name, 0}}, -1},
    {"end-of-comment pair outside comments", "a */ b;\n", "a */ b;\n", {{Name, 0}}, -1},
    {"final slash", "a /", "a /\n", {{Name, 0}}, -1},
    {"final star", "a *", "a *\n", {{Name, 0}}, -1},
    {"backslash escapes nothing", "s = \"\\\"//x\n", "s = \"\\\"\n", {{Name, 0}}, -1},
    {"CRLF line ends", "a;\r\n\r\nb;\r\n", "a;\r\nb;\r\n", {{Name, 0}, {Name, 2}}, -1},
    {"CRLF with version", "#version 330\r\nx;\r\n", "#version 330\nx;\r\n", {{Tag, 0}, {Name, 1}}, 330},
    {"other directives pass", "#pragma ULVO_PORT_UNIFORM(a,\"b\");\n#define X 1\n#extension GL_ARB_x : enable\n", "#pragma ULVO_PORT_UNIFORM(a,\"b\");\n#define X 1\n#extension GL_ARB_x : enable\n", {{Name, 0}, {Name, 1}, {Name, 2}}, -1},
    {"empty source", "", "", {}, -1},
};

// Carries the TextCase to TEST_P; there is nothing to set up, as ParseText makes what a parse
// needs.
class ShaderParserTextTest : public ::testing::TestWithParam<TextCase>
{
};
} // namespace

// The checks do not stop at the first mismatch, so a failing case shows its text, entries and
// version together. The ownership check runs on an output returned by value, so the pointers must
// also hold after the return.
TEST_P(ShaderParserTextTest, TextEntriesAndVersion)
{
    const TextCase& c = GetParam();
    const ShaderParserOutput output = ParseText(c.source);
    EXPECT_EQ(output.m_sText, c.text) << c.what;
    EXPECT_EQ(EntriesOf(output), c.entries) << c.what;
    EXPECT_EQ(output.m_iVersion, c.version) << c.what;
    ExpectEntriesOwnedBy(output);
}

// The generated test names end in the case's index only, which is why each check prints the case's
// description.
INSTANTIATE_TEST_SUITE_P(Cases, ShaderParserTextTest, ::testing::ValuesIn(TextCases));

TEST(ShaderParserTest, CommandLineStartsWithoutVersion)
{
    EXPECT_EQ(ShaderCommandLine(L"shader.frag").m_iVersion, -1);
}

// The command line's version competes with those in the source under the same rule, the larger
// wins: 400 beats the 330 of the text, whose own line is dropped.
TEST(ShaderParserTest, CommandLineVersionIsTheStartingVersion)
{
    ShaderParser parser;
    ShaderCommandLine commandLine(L"");
    commandLine.m_iVersion = 400;
    EXPECT_EQ(parser.ParseGeneric(commandLine, "#version 330\nx;\n", Name).m_sText, "#version 400\nx;\n");
}

TEST(ShaderParserTest, FromMemoryIsTaggedAndDropsIncludes)
{
    ShaderParser parser;
    ShaderCommandLine commandLine(L"");
    const ShaderParserOutput output =
        parser.ParseFromMemory(commandLine, "#include \"no-such-file.glsl\"\nx;\n");
    EXPECT_EQ(output.m_sText, "x;\n");
    EXPECT_EQ(EntriesOf(output), (Entries{{L"<From memory>", 1}}));
}

// Compares addresses, not text: entries hold pointers to the stored names, so asking again for a
// name must give the same pointer. Three calls with two different names leave two stored.
TEST(ShaderParserTest, RetrieveEntryStoresEachNameOnce)
{
    ShaderParserOutput output;
    const std::wstring* first = output.RetrieveEntry(L"a.frag");
    EXPECT_EQ(output.RetrieveEntry(L"a.frag"), first);
    EXPECT_NE(output.RetrieveEntry(L"b.frag"), first);
    EXPECT_EQ(output.m_SetFileNames.size(), 2u);
}

TEST(ShaderParserTest, CopiesPointIntoTheirOwnNamesAndMovesKeepThem)
{
    // Held on the heap so that the reset below really destroys the source object, its names with
    // it; a copy still pointing into them would then be caught out.
    auto original = std::make_unique<ShaderParserOutput>(ParseText("#version 330\na;\nb;\n"));
    const Entries expected = EntriesOf(*original);

    ShaderParserOutput copy(*original);
    ShaderParserOutput assigned;
    assigned = *original;
    // Entry 1 is the line "a;", since entry 0 is the version line. A move must hand over the
    // stored names themselves, so this address has to be the same afterwards.
    const std::wstring* before = original->m_vLineEntries[1].first;
    ShaderParserOutput moved(std::move(*original));
    EXPECT_EQ(moved.m_vLineEntries[1].first, before);
    original.reset();

    for (const ShaderParserOutput* output : {&copy, &assigned, &moved})
    {
        EXPECT_EQ(EntriesOf(*output), expected);
        EXPECT_EQ(output->m_sText, "#version 330\na;\nb;\n");
        EXPECT_EQ(output->m_iVersion, 330);
        ExpectEntriesOwnedBy(*output);
    }
    ShaderParserOutput moveAssigned;
    // Comes after the loop because it empties copy, which the loop still checks.
    moveAssigned = std::move(copy);
    EXPECT_EQ(EntriesOf(moveAssigned), expected);
    ExpectEntriesOwnedBy(moveAssigned);
}

// Only ExceptionFileMissing is caught, so an exception of another type fails the test as well; the
// message must give the full path.
TEST(ShaderParserTest, MissingFileRaisesFileMissing)
{
    UlvoTest::ShaderTestFiles files;
    ShaderParser parser;
    ShaderCommandLine commandLine(L"");
    try
    {
        parser.Parse(commandLine, files.Path("absent.frag"));
        FAIL() << "no exception";
    }
    catch (const Ulvo::ExceptionFileMissing& e)
    {
        EXPECT_EQ(std::string(e.what()), "Could not open file " + files.Root().string() + "/absent.frag");
    }
}

TEST(ShaderParserTest, ParseReadsTheFileUnderItsName)
{
    UlvoTest::ShaderTestFiles files;
    const std::wstring path = files.Write("main.frag", "#version 330\n\nvoid main() {}\n");
    ShaderParser parser;
    ShaderCommandLine commandLine(L"");
    const ShaderParserOutput output = parser.Parse(commandLine, path);
    EXPECT_EQ(output.m_sText, "#version 330\nvoid main() {}\n");
    EXPECT_EQ(EntriesOf(output), (Entries{{Tag, 0}, {path, 2}}));
}

TEST(ShaderParserTest, IncludedLinesTakeThePlaceOfTheIncludeWithTheirOwnNameAndLines)
{
    UlvoTest::ShaderTestFiles files;
    const std::wstring main = files.Write("main.frag", "#version 330\n"
                                                       "a;\n"
                                                       "#include \"lib.glsl\"\n"
                                                       "b;\n");
    files.Write("lib.glsl", "// library\n"
                            "#version 430 core\n"
                            "\n"
                            "l3;\n"
                            "l4;\n");
    ShaderParser parser;
    ShaderCommandLine commandLine(L"");
    const ShaderParserOutput output = parser.Parse(commandLine, main);
    EXPECT_EQ(output.m_sText, "#version 430\na;\nl3;\nl4;\nb;\n");
    EXPECT_EQ(EntriesOf(output), (Entries{{Tag, 0}, {main, 1}, {files.Root().wstring() + L"/lib.glsl", 3}, {files.Root().wstring() + L"/lib.glsl", 4}, {main, 3}}));
    EXPECT_EQ(output.m_iVersion, 430);
    ExpectEntriesOwnedBy(output);
}

TEST(ShaderParserTest, IncludeNamesResolve)
{
    struct Case
    {
        const char* what;
        std::string includeLine; // "@" stands for the test directory
        std::string expectedText;
    };
    UlvoTest::ShaderTestFiles files;
    files.Write("plain.glsl", "plain;\n");
    // The sibling lies only in sub, so this resolves only when the name is taken from the
    // directory of the file that holds the directive.
    files.Write("sub/nested.glsl", "#include \"sibling.glsl\"\n");
    files.Write("sub/sibling.glsl", "sibling;\n");
    files.Write("other/absolute.glsl", "absolute;\n");
    const std::string root = files.Root().string();
    // The two "missing" names are never written, so reading either would throw instead of giving
    // empty text. In the case with blanks before and a comment after the directive, nothing of
    // that line remains beside the included text.
    const Case cases[] = {
        {"plain name in the including file's directory", "#include \"plain.glsl\"", "plain;\n"},
        {"nested include against its own directory", "#include \"sub/nested.glsl\"", "sibling;\n"},
        {"backslashes count as slashes", "#include \"sub\\nested.glsl\"", "sibling;\n"},
        {"absolute name", "#include \"@/other/absolute.glsl\"", "absolute;\n"},
        {"directive inside a line", "  #include \"plain.glsl\" // why", "plain;\n"},
        {"angle brackets dropped without reading", "#include <missing.glsl>", ""},
        {"missing closing quote dropped without reading", "#include \"missing.glsl", ""},
    };
    for (const Case& c : cases)
    {
        // A copy, since the cases are const and the test directory is known only at run time.
        std::string line = c.includeLine;
        const size_t at = line.find('@');
        if (at != std::string::npos)
            line.replace(at, 1, root);
        // Writes the same main.frag anew for each case; the "end;" line shows that parsing went on
        // after the include.
        const std::wstring main = files.Write("main.frag", line + "\nend;\n");
        ShaderParser parser;
        ShaderCommandLine commandLine(L"");
        EXPECT_EQ(parser.Parse(commandLine, main).m_sText, c.expectedText + "end;\n") << c.what;
    }
}

// The exception names the included file rather than the one passed to Parse, and the line already
// read before it yields no partial output.
TEST(ShaderParserTest, MissingIncludeEndsTheParse)
{
    UlvoTest::ShaderTestFiles files;
    const std::wstring main = files.Write("main.frag", "a;\n#include \"absent.glsl\"\n");
    ShaderParser parser;
    ShaderCommandLine commandLine(L"");
    try
    {
        parser.Parse(commandLine, main);
        FAIL() << "no exception";
    }
    catch (const Ulvo::ExceptionFileMissing& e)
    {
        EXPECT_EQ(std::string(e.what()), "Could not open file " + files.Root().string() + "/absent.glsl");
    }
}

TEST(ShaderParserTest, IncludeCyclesRaiseParsingErrorNamingTheFile)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // the first is parsed
        std::string named;
    };
    // The empty sub/x is included by nobody; it puts a directory sub on disk for the path
    // "./sub/../a.glsl" to pass through. In the last case the top file is not part of the cycle,
    // so the name expected is the file met twice, b.glsl.
    const Case cases[] = {
        {"file includes itself", {{"a.glsl", "#include \"a.glsl\"\n"}}, "a.glsl"},
        {"itself through another path", {{"a.glsl", "#include \"./sub/../a.glsl\"\n"}, {"sub/x", ""}}, "a.glsl"},
        {"cycle through another file", {{"a.glsl", "a;\n#include \"b.glsl\"\n"}, {"b.glsl", "#include \"a.glsl\"\n"}}, "a.glsl"},
        {"cycle below the top",
         {{"top.glsl", "#include \"b.glsl\"\n"}, {"b.glsl", "#include \"c.glsl\"\n"}, {"c.glsl", "#include \"b.glsl\"\n"}},
         "b.glsl"},
    };
    for (const Case& c : cases)
    {
        UlvoTest::ShaderTestFiles files;
        for (const auto& file : c.files)
            files.Write(file.first, file.second);
        ShaderParser parser;
        ShaderCommandLine commandLine(L"");
        try
        {
            parser.Parse(commandLine, files.Path(c.files.front().first));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no exception";
        }
        catch (const Ulvo::ExceptionParsing& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// With depth 2, f0 includes f1, f1 includes f2, and f2 holds the text: three files for two levels.
// A chain of exactly MaxIncludeDepth must parse, one level more must throw. The names f32 and f33
// are written out, so they have to change together with the limit.
TEST(ShaderParserTest, IncludeDepthIsLimited)
{
    // A chain of files, each including the next: depth levels of includes below the top file.
    auto writeChain = [](const UlvoTest::ShaderTestFiles& files, int depth) {
        for (int i = 0; i < depth; ++i)
            files.Write("f" + std::to_string(i) + ".glsl", "#include \"f" + std::to_string(i + 1) + ".glsl\"\n");
        files.Write("f" + std::to_string(depth) + ".glsl", "deepest;\n");
        return files.Path("f0.glsl");
    };
    {
        UlvoTest::ShaderTestFiles files;
        ShaderParser parser;
        ShaderCommandLine commandLine(L"");
        const ShaderParserOutput output = parser.Parse(commandLine, writeChain(files, ShaderParser::MaxIncludeDepth));
        EXPECT_EQ(output.m_sText, "deepest;\n");
        EXPECT_EQ(EntriesOf(output), (Entries{{files.Path("f32.glsl"), 0}}));
    }
    {
        UlvoTest::ShaderTestFiles files;
        ShaderParser parser;
        ShaderCommandLine commandLine(L"");
        try
        {
            parser.Parse(commandLine, writeChain(files, ShaderParser::MaxIncludeDepth + 1));
            FAIL() << "no exception";
        }
        catch (const Ulvo::ExceptionParsing& e)
        {
            // The file named is the one that would have gone a level too deep, not the one
            // including it.
            EXPECT_NE(std::string(e.what()).find("f33.glsl"), std::string::npos) << e.what();
        }
    }
}

// A file above the size a shader may have is refused before it is read, the top file as an include,
// with the file's name; one of exactly that size is read.
TEST(ShaderParserTest, AFileAboveTheLargestShaderSizeIsRefusedNamingIt)
{
    UlvoTest::ShaderTestFiles files;
    // Comment lines: the text that stays is the one line after them.
    const auto sized = [](std::uintmax_t bytes) {
        std::string text = "keep;\n";
        while (text.size() + 64 <= bytes)
            text += "//" + std::string(61, 'x') + "\n";
        return text + "//" + std::string(bytes - text.size() - 3, 'x') + "\n";
    };
    const std::wstring largest = files.Write("largest.frag", sized(ShaderParser::MaxFileBytes));
    const std::wstring above = files.Write("above.glsl", sized(ShaderParser::MaxFileBytes + 1));
    // Tiny itself, so a refusal when it is parsed can only come from the size of the file it
    // includes.
    const std::wstring includer = files.Write("includer.frag", "#include \"above.glsl\"\n");
    ShaderCommandLine commandLine(L"");
    EXPECT_EQ("keep;\n", ShaderParser().Parse(commandLine, largest).m_sText);
    // Built from the limit, so the expected message follows a change of MaxFileBytes.
    const std::string refusal = " holds " + std::to_string(ShaderParser::MaxFileBytes + 1) + " bytes, more than the " +
                                std::to_string(ShaderParser::MaxFileBytes) + " a shader file may hold";
    for (const std::wstring& path : {above, includer})
    {
        try
        {
            ShaderParser().Parse(commandLine, path);
            ADD_FAILURE() << "no exception";
        }
        catch (const Ulvo::ExceptionFileIO& e)
        {
            // The same message for both paths: parsing includer.frag must name above.glsl too.
            EXPECT_EQ(files.Root().string() + "/above.glsl" + refusal, e.what());
        }
    }
}
