// The content generator writes the same bytes every time it runs, and the files the samples name.
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{
using Files = std::map<std::string, std::string>;

// Every file below the directory, by relative path, with its bytes.
Files ReadTree(const std::filesystem::path& root)
{
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
        {
            std::ifstream stream(entry.path(), std::ios::binary);
            files[std::filesystem::relative(entry.path(), root).generic_string()] =
                std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        }
    return files;
}

int RunGenerator(const std::filesystem::path& content)
{
    return std::system((std::string(ULVO_MAKE_SAMPLE_CONTENT) + " '" + content.string() + "'").c_str());
}

TEST(SampleContent, TwoRunsIntoFreshDirectoriesWriteTheSameBytes)
{
    UlvoTest::TempDirectory first("ulvo-content");
    UlvoTest::TempDirectory second("ulvo-content");
    ASSERT_EQ(0, RunGenerator(first.Path()));
    ASSERT_EQ(0, RunGenerator(second.Path()));
    const Files written = ReadTree(first.Path());
    EXPECT_EQ(written, ReadTree(second.Path()));

    // A second run over its own output changes nothing either.
    ASSERT_EQ(0, RunGenerator(first.Path()));
    EXPECT_EQ(written, ReadTree(first.Path()));

    // The study's samples: the city with one diffuse map per material, the sky, the height map and
    // the lit panels.
    for (const char* name : {"kestrune/Samples/city.obj", "kestrune/Samples/city.mtl", "kestrune/Samples/skybox.obj",
                             "kestrune/Samples/skybox.mtl", "kestrune/Samples/sky.tga",
                             "kestrune/Samples/heightmap.tga", "kestrune/Samples/city_0.tga",
                             "kestrune/Samples/city_19.tga", "kestrune/Samples/layers.obj",
                             "kestrune/Samples/layers.mtl"})
        EXPECT_EQ(1u, written.count(name)) << name;
    // 18 header bytes and three per pixel.
    EXPECT_EQ(18u + 64u * 64u * 3u, written.at("kestrune/Samples/heightmap.tga").size());
    // The tutorial filters' background, 16 by 16 pixels.
    EXPECT_EQ(18u + 16u * 16u * 3u, written.at("Test/background.tga").size());
}
} // namespace
