// Fixture of the image and mesh loader tests: a core, a temporary directory and recording readers.
#pragma once

#include "Singleton/DependentSingleton.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace UlvoTest
{
template <typename Loader, typename Value>
class LoaderTestT : public ::testing::Test
{
protected:
    struct Call
    {
        int reader;
        std::string bytes;
        std::filesystem::path directory;
    };

    void SetUp() override
    {
        m_Directory = std::filesystem::temp_directory_path() /
                      ("ulvo-loader-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Directory);
    }
    void TearDown() override
    {
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
        std::filesystem::remove_all(m_Directory);
    }

    Loader& GetLoader() { return Ulvo::DependentSingleton<Loader>::GetInstance(m_Core); }

    std::wstring WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path file = m_Directory / name;
        std::filesystem::create_directories(file.parent_path());
        FILE* stream = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        std::fclose(stream);
        return file.wstring();
    }

    // A reader that records each call under its number and makes an empty value.
    typename Loader::LoadFunction Reader(int number)
    {
        return [this, number](const char* data, unsigned int size, const std::filesystem::path& directory) {
            m_Calls.push_back({number, std::string(data, size), directory});
            return std::make_unique<Value>();
        };
    }

    // The number of the reader that made a value on the last call, -1 when none did.
    int LastReader(const std::unique_ptr<Value>& value) const
    {
        return value && !m_Calls.empty() ? m_Calls.back().reader : -1;
    }

    Ulvo::Core m_Core;
    std::filesystem::path m_Directory;
    std::vector<Call> m_Calls;
};
} // namespace UlvoTest
