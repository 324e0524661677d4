// Tests of the rewriting of driver compile logs into file and line locations, and of a shader file
// that memory does not suffice to read.
#include "GLRenderDevice/Shaders/ShaderCompiler.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"

#include "DiveDedav/Exceptions.h"
#include "Platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Ulvo::OpenGL::Detail::ModifyErrorMessage;
using Ulvo::OpenGL::Detail::ShaderParserOutput;

namespace
{
// Compiled lines: 0 the added version line, 1 main.frag:0, 2 lib.glsl:3, 3 main.frag:5.
ShaderParserOutput FourEntries()
{
    ShaderParserOutput output;
    output.m_vLineEntries = {{output.RetrieveEntry(L"<added by Ulvo::OpenGL::ShaderParser>"), 0},
                             {output.RetrieveEntry(L"main.frag"), 0},
                             {output.RetrieveEntry(L"dir/lib.glsl"), 3},
                             {output.RetrieveEntry(L"main.frag"), 5}};
    return output;
}

struct LogCase
{
    const char* what;
    std::string log;
    std::string expected;
};

const LogCase LogCases[] = {
    // Mesa: "0:LINE(COLUMN):" with LINE counted from 1 in the compiled text.
    {"mesa line in an included file", "0:3(12): error: `x' undeclared",
     "dir/lib.glsl:4(12): error: `x' undeclared\n"},
    {"mesa version line", "0:1(10): error: GLSL 9.90 is not supported",
     "<added by Ulvo::OpenGL::ShaderParser>:1(10): error: GLSL 9.90 is not supported\n"},
    {"mesa last line", "0:4(1): warning: unused", "main.frag:6(1): warning: unused\n"},
    {"mesa line 0 names no line", "0:0(0): error: no main", "0:0(0): error: no main\n"},
    {"mesa line past the entries", "0:5(1): error: x", "0:5(1): error: x\n"},
    {"mesa line out of int range", "0:99999999999(1): error: x", "0:99999999999(1): error: x\n"},
    // The parenthesis form: N is the entry index, the entry's stored line is written.
    {"parenthesis form", "0(2) : error : name x is not declared", "0(dir/lib.glsl:3) : error : name x is not declared\n"},
    {"parenthesis form, white space and sign", "0( +1) : error : y", "0(main.frag:0) : error : y\n"},
    {"parenthesis index equal to the entry count", "0(4) : error : x", "0(4) : error : x\n"},
    {"parenthesis index negative", "0(-1) : error : x", "0(-1) : error : x\n"},
    {"parenthesis holds no number", "0(abc) : error : x", "0(abc) : error : x\n"},
    {"parenthesis number out of int range", "0(99999999999) : error : x", "0(99999999999) : error : x\n"},
    {"no parenthesis", "error: linking failed", "error: linking failed\n"},
    {"opening parenthesis only", "0(2 : error : x", "0(2 : error : x\n"},
    {"one colon after the location", "0(2) : error only", "0(2) : error only\n"},
    {"several lines, the last without a line break", "0:2(1): error: a\nplain\n0(3) : error : b",
     "main.frag:1(1): error: a\nplain\n0(main.frag:5) : error : b\n"},
    {"final line break adds no line", "plain\n", "plain\n"},
    {"empty log", "", ""},
    {"empty lines kept", "a\n\nb\n", "a\n\nb\n"},
};

class ModifyErrorMessageTest : public ::testing::TestWithParam<LogCase>
{
};
} // namespace

TEST_P(ModifyErrorMessageTest, RewritesLocations)
{
    const LogCase& c = GetParam();
    EXPECT_EQ(ModifyErrorMessage(FourEntries(), c.log), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModifyErrorMessageTest, ::testing::ValuesIn(LogCases));

TEST(ModifyErrorMessageExample, NamesTheShaderFile)
{
    ShaderParserOutput output;
    const std::wstring* other = output.RetrieveEntry(L"other");
    output.m_vLineEntries = {{other, 0}, {other, 1}, {output.RetrieveEntry(L"Content/Shader/BufferAsPoints/BufferAsPoints.frag"), 5}};
    EXPECT_EQ(ModifyErrorMessage(output, "0(2) : error : name x is not declared"),
              "0(Content/Shader/BufferAsPoints/BufferAsPoints.frag:5) : error : name x is not declared\n");
}

namespace
{
using Ulvo::OpenGL::ShaderLogLine;
using Ulvo::OpenGL::Detail::LocateLogLines;

// The rows of a failed build name the file and the line (from 1) that each log line's location
// names through the line record; the version line the parser adds, a location past the record and
// a line without one name no file; blank lines are no lines.
TEST(LocateLogLines, NameTheFileAndLineOfEachLocation)
{
    const std::vector<ShaderLogLine> located = LocateLogLines(
        FourEntries(), "0:3(12): error: `x' undeclared\n0:1(10): error: GLSL 9.90 is not supported\n"
                       "0:4(1): warning: unused\n\n0:5(1): error: x\nerror: linking failed\n0(2) : error : old form");
    const struct
    {
        std::wstring file;
        int line;
        std::string text;
    } expected[] = {
        {L"dir/lib.glsl", 4, "dir/lib.glsl:4(12): error: `x' undeclared"},
        {L"", -1, "<added by Ulvo::OpenGL::ShaderParser>:1(10): error: GLSL 9.90 is not supported"},
        {L"main.frag", 6, "main.frag:6(1): warning: unused"},
        {L"", -1, "0:5(1): error: x"},
        {L"", -1, "error: linking failed"},
        {L"dir/lib.glsl", 4, "0(dir/lib.glsl:3) : error : old form"},
    };
    ASSERT_EQ(std::size(expected), located.size());
    for (size_t i = 0; i < located.size(); ++i)
    {
        SCOPED_TRACE(expected[i].text);
        EXPECT_TRUE(expected[i].file == located[i].m_sFile);
        EXPECT_EQ(expected[i].line, located[i].m_iLine);
        EXPECT_EQ(expected[i].text, located[i].m_sText);
    }
}
} // namespace

namespace
{
// Reads the file through the compiler with little more address space than the process has now,
// so that the file's bytes do not fit; exits 0, writing the text, when it throws ExceptionFileIO.
[[noreturn]] void CreateWithLittleMemory(const std::wstring& path)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t now = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    const rlimit limit{now + 256 * 1024, now + 256 * 1024};
    setrlimit(RLIMIT_AS, &limit);
    try
    {
        Ulvo::OpenGL::ShaderCompiler().Create(GL_FRAGMENT_SHADER, path, L"");
    }
    catch (const Ulvo::ExceptionFileIO& error)
    {
        std::fputs(error.what(), stderr);
        std::_Exit(0);
    }
    catch (...)
    {
    }
    std::_Exit(1);
}

// Without the memory to read a shader file, what the compiler throws names the file: a bare
// std::bad_alloc would leave the user guessing which of a graph's files it was.
TEST(ShaderCompilerMemory, AFileThatMemoryDoesNotSufficeToReadIsNamed)
{
    if (Ulvo::Platform::UnderAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the program where memory runs out";
    UlvoTest::ShaderTestFiles files;
    const std::wstring path = files.Write("large.frag", std::string(Ulvo::OpenGL::ShaderParser::MaxFileBytes, '\n'));
    EXPECT_EXIT(CreateWithLittleMemory(path), ::testing::ExitedWithCode(0),
                "Not enough memory to read the shader file " + files.Root().string() + "/large.frag");
}
} // namespace
