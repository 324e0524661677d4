// The reader of MTL material libraries, which OBJ files name in "mtllib" lines.
#include "Plugins/MeshLoader/ObjMeshReader/MtlReader.h"

#include "DiveDedav/DebugLog.h"
#include "DiveDedav/File.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Utf8.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Ulvo
{
namespace GFX
{
namespace
{
using Obj::IsSpace;
using Obj::ReadFloat;

// A cursor over one line of text, read the way a string stream extracts values.
class LineReader
{
public:
    LineReader(const char* begin, const char* end) : m_pPos(begin), m_pEnd(end) {}

    void SkipSpace()
    {
        while (m_pPos != m_pEnd && IsSpace(*m_pPos))
            ++m_pPos;
    }

    // The next white-space separated word; empty at the end of the line.
    std::string_view Word()
    {
        SkipSpace();
        const char* begin = m_pPos;
        while (m_pPos != m_pEnd && !IsSpace(*m_pPos))
            ++m_pPos;
        return std::string_view(begin, size_t(m_pPos - begin));
    }

    // A decimal float; false (position unspecified) when none can be read.
    bool Float(float& value) { return ReadFloat(m_pPos, m_pEnd, value); }

    // The rest of the line without white space at either end.
    std::string_view Rest()
    {
        SkipSpace();
        const char* end = m_pEnd;
        while (end != m_pPos && IsSpace(end[-1]))
            --end;
        return std::string_view(m_pPos, size_t(end - m_pPos));
    }

private:
    const char* m_pPos;
    const char* m_pEnd;
};

// Calls the function with every line of the text; lines end at "\n".
template <typename Function>
void ForEachLine(const char* text, size_t size, Function&& function)
{
    const char* pos = text;
    const char* const end = text + size;
    while (pos != end)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(pos, '\n', size_t(end - pos)));
        if (!lineEnd)
            lineEnd = end;
        if (lineEnd != pos)
            function(pos, lineEnd);
        pos = lineEnd == end ? end : lineEnd + 1;
    }
}

// The name joined to the directory with one "/"; back-slashes of the name become "/".
// An empty directory (a file in the current directory) leaves the name alone.
std::wstring JoinToDirectory(const std::wstring& directory, std::string_view name)
{
    std::wstring wideName = StringToWString(std::string(name));
    std::replace(wideName.begin(), wideName.end(), L'\\', L'/');
    if (directory.empty())
        return wideName;
    std::wstring joined = directory;
    while (joined.size() > 1 && joined.back() == L'/')
        joined.pop_back();
    size_t skip = 0;
    while (skip < wideName.size() && wideName[skip] == L'/')
        ++skip;
    if (joined.back() != L'/')
        joined += L'/';
    joined.append(wideName, skip, std::wstring::npos);
    return joined;
}

bool HasRootDirectory(std::string_view name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return true;
    const bool driveLetter = name.size() >= 3 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return driveLetter && name[1] == ':' && (name[2] == '/' || name[2] == '\\');
}

std::wstring TexturePath(const std::wstring& directory, std::string_view name)
{
    if (HasRootDirectory(name))
        return StringToWString(std::string(name));
    return JoinToDirectory(directory, name);
}

void ReadColor(LineReader& line, VectorT<float, 3>& color)
{
    // Components the line does not give keep their previous value.
    for (int i = 0; i < 3; ++i)
    {
        float value;
        if (!line.Float(value))
            return;
        color[i] = value;
    }
}

const std::pair<const char*, const char*> kTextureChannels[] = {
    {"map_ka", "Ambient"},
    {"map_kd", "Diffuse"},
    {"map_ks", "Specular"},
    {"map_ke", "Emissive"},
    {"map_ns", "SpecularExponent"},
    {"map_d", "Displacement"},
    {"map_opacity", "Alpha"},
    {"refl", "Reflection"},
    {"map_refl", "Reflection"},
};

// Material libraries above this size are skipped: a real one is far smaller, and the whole
// file is read into memory.
constexpr uintmax_t kMaxLibraryBytes = uintmax_t(64) << 20;

DebugLog& GetObjReaderDebugLog()
{
    static DebugLog s_DebugLog;
    return s_DebugLog;
}
} // namespace

std::vector<MtlMaterial> ReadMtlText(const char* bytes, size_t size, const std::wstring& directory)
{
    std::vector<MtlMaterial> materials;
    MtlMaterial* current = nullptr;
    ForEachLine(bytes, bytes ? size : 0, [&](const char* begin, const char* end) {
        if (*begin == '\r' || *begin == '#')
            return;
        LineReader line(begin, end);
        std::string keyword(line.Word());
        for (char& c : keyword)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (keyword == "newmtl")
        {
            const std::string_view materialName = line.Rest();
            auto found = std::find_if(materials.begin(), materials.end(),
                                      [&](const MtlMaterial& m) { return m.name == materialName; });
            if (found == materials.end())
            {
                materials.emplace_back();
                materials.back().name = std::string(materialName);
                found = materials.end() - 1;
            }
            current = &*found;
            return;
        }
        // Property lines before the first "newmtl" have no material to go to.
        if (!current)
            return;
        float value;
        if (keyword == "ka")
            ReadColor(line, current->ambient);
        else if (keyword == "kd")
            ReadColor(line, current->diffuse);
        else if (keyword == "ks")
            ReadColor(line, current->specular);
        else if (keyword == "ke")
            ReadColor(line, current->emissive);
        else if (keyword == "ns")
            line.Float(current->ns);
        else if (keyword == "ni")
            line.Float(current->ni);
        else if (keyword == "d")
            line.Float(current->d);
        else if (keyword == "tr")
        {
            if (line.Float(value))
                current->d = 1.0f - value;
        }
        else if (keyword == "bump")
        {
            std::string_view file = line.Word();
            current->bumpMultiplier = 1.0f;
            if (file == "-bm")
            {
                if (line.Float(value))
                    current->bumpMultiplier = value;
                file = line.Word();
                const std::string_view later = line.Word();
                if (!later.empty())
                    file = later;
            }
            if (!file.empty())
                current->textures.emplace_back(TexturePath(directory, file), "Bump");
        }
        else
        {
            for (const auto& channel : kTextureChannels)
            {
                if (keyword != channel.first)
                    continue;
                const std::string_view file = line.Rest();
                if (!file.empty())
                    current->textures.emplace_back(TexturePath(directory, file), channel.second);
                break;
            }
        }
    });
    return materials;
}

std::vector<MtlMaterial> ReadMaterialLibrary(const std::wstring& directory, std::string_view name)
{
    const std::wstring path = JoinToDirectory(directory, name);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(Platform::PathFromWide(path), error);
    if (!error && size > kMaxLibraryBytes)
    {
        GetObjReaderDebugLog() << "Material library " << path << " is larger than 64 MiB and is skipped."
                               << "\n";
        return {};
    }
    const std::vector<char> text = ReadWholeFile(path);
    return ReadMtlText(text.data(), text.size(), directory);
}
} // namespace GFX
} // namespace Ulvo
