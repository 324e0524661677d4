// Drawing filters whose shader does not compile: a test makes a content root with a broken copy of
// the shader (ContentRootCopy, WithLineAfterVersion(text, BrokenShaderLine)) and calls
// ExpectInitialisingThrowsTheCompilersText: initialising the filter throws the compiler's text
// naming the broken file and line, and leaves no program behind.
#pragma once

#include "DiveDedav/FilterRegistry.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Platform/Utf8.h"
#include "support/ErrorText.h"
#include "support/GLObjects.h"
#include "support/ContentRootCopy.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace UlvoTest
{
inline const char* const BrokenShaderLine = "float broken = undeclaredInBrokenCopy;";

// The filter of the registered name, made in a core with a current context, and its shader below
// the content root ("Content/kestrune/X.frag").
inline void ExpectInitialisingThrowsTheCompilersText(Ulvo::DiveDedav::FilterRegistry& registry, const std::string& name,
                                                     const std::wstring& shader)
{
    const std::filesystem::path path = Ulvo::Platform::PathFromWide(Ulvo::OpenGL::ShaderPath(shader));
    const std::string source = ReadText(path);
    const size_t at = source.find(BrokenShaderLine);
    ASSERT_NE(std::string::npos, at) << path << " is not the broken copy";
    const long line = std::count(source.begin(), source.begin() + static_cast<long>(at), '\n') + 1;

    const std::set<GLuint> programs = LivingNames(glIsProgram, 512);
    std::shared_ptr<Ulvo::DiveDedav::Filter> filter =
        registry.CreateFilter(name, Ulvo::DiveDedav::FilterRegistry::CreateFlagSkipInitialize);
    ASSERT_TRUE(filter);
    const std::string text = ErrorText<std::runtime_error>([&] { filter->Initialize(); });
    EXPECT_NE(std::string::npos, text.find(path.string() + ":" + std::to_string(line) + "(")) << text;
    EXPECT_NE(std::string::npos, text.find("undeclaredInBrokenCopy")) << text;
    EXPECT_EQ(programs, LivingNames(glIsProgram, 512));
}
} // namespace UlvoTest
