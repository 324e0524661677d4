// Fuzz target of the shader parser from memory: any text gives a result whose every text line has
// its source entry, pointing into the result's own set of names, also in a copy of the result.
#include "GLRenderDevice/Shaders/ShaderParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckOutput(const Ulvo::OpenGL::Detail::ShaderParserOutput& output)
{
    Check(size_t(std::count(output.m_sText.begin(), output.m_sText.end(), '\n')) == output.m_vLineEntries.size());
    for (const auto& entry : output.m_vLineEntries)
    {
        const auto name = output.m_SetFileNames.find(*entry.first);
        Check(name != output.m_SetFileNames.end() && &*name == entry.first && entry.second >= 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs find nothing new and slow every run down.
    if (size > 64 * 1024)
        return 0;
    Ulvo::OpenGL::ShaderParser parser;
    Ulvo::OpenGL::Detail::ShaderCommandLine commandLine(L"Fuzz");
    const Ulvo::OpenGL::Detail::ShaderParserOutput output =
        parser.ParseFromMemory(commandLine, std::string(reinterpret_cast<const char*>(data), size));
    CheckOutput(output);
    const Ulvo::OpenGL::Detail::ShaderParserOutput copy(output);
    CheckOutput(copy);
    Check(copy.m_sText == output.m_sText && copy.m_iVersion == output.m_iVersion);
    return 0;
}
