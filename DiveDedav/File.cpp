// Reading whole files and finding the program's directory.
#include "DiveDedav/File.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <system_error>

namespace Ulvo
{
namespace
{
// Opens the file and returns its size. A directory opens on this system and then
// reports a nonsense size, so it counts as a file that cannot be opened.
std::streamoff OpenForReading(const std::wstring& path, std::ifstream& stream)
{
    const std::filesystem::path fsPath = Platform::PathFromWide(path);
    std::error_code error;
    if (!std::filesystem::is_directory(fsPath, error))
        stream.open(fsPath, std::ios::in | std::ios::binary);
    std::streamoff size = -1;
    if (stream.is_open() && stream.seekg(0, std::ios::end))
    {
        size = stream.tellg();
        stream.seekg(0, std::ios::beg);
    }
    if (size < 0 || !stream)
        throw ExceptionFileMissing("Could not open file " + WStringToString(path));
    return size;
}
} // namespace

File::~File()
{
    delete[] m_pBuffer;
}

void File::Load(const std::wstring& path)
{
    if (!IsRegularFile(path))
        throw ExceptionFileMissing("File does not exist " + WStringToString(path));

    std::ifstream stream;
    const std::streamoff size = OpenForReading(path, stream);
    // The count is 32-bit; a short read means the file changed under us. Either way the
    // bytes would not be the file's, so the previous buffer stays.
    if (size >= static_cast<std::streamoff>(std::numeric_limits<unsigned int>::max()))
        throw ExceptionFileIO("Could not read file " + WStringToString(path));
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size) + 1]);
    stream.read(buffer.get(), size);
    if (stream.gcount() != size)
        throw ExceptionFileIO("Could not read file " + WStringToString(path));
    buffer[static_cast<size_t>(size)] = 0;

    delete[] m_pBuffer;
    m_pBuffer = buffer.release();
    m_uiSize = static_cast<unsigned int>(size);
}

std::vector<char> ReadWholeFile(const std::wstring& path)
{
    return ReadWholeFile(path, std::numeric_limits<std::uintmax_t>::max(), std::string());
}

std::vector<char> ReadWholeFile(const std::wstring& path, std::uintmax_t maxBytes, const std::string& what)
{
    // A FIFO would block the reading thread until a writer comes, a device such as /dev/zero
    // would never end: only regular files are read.
    if (!IsRegularFile(path))
        throw ExceptionFileMissing("Could not open file " + WStringToString(path));
    std::ifstream stream;
    const std::streamoff size = OpenForReading(path, stream);
    if (static_cast<std::uintmax_t>(size) > maxBytes)
        throw ExceptionFileIO(WStringToString(path) + " holds " + std::to_string(size) + " bytes, more than the " +
                              std::to_string(maxBytes) + " " + what + " may hold");
    std::vector<char> bytes(static_cast<size_t>(size));
    stream.read(bytes.data(), size);
    if (stream.gcount() != size)
        throw ExceptionFileIO("Could not read file " + WStringToString(path));
    return bytes;
}

bool IsRegularFile(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(Platform::PathFromWide(path), error);
}

std::string MissingFileMessage(const std::string& owner, const std::wstring& name)
{
    std::error_code error;
    std::filesystem::path path = Platform::PathFromWide(name);
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error)
        path = absolute.lexically_normal();
    // The file's name comes first: a row of the error list shows the start of a long path only.
    return owner + ": Could not find file \"" + path.filename().string() + "\" in \"" + path.parent_path().string() +
           "\"\n";
}

std::wstring GetExecutableDirectory()
{
    std::wstring directory = Platform::WideFromPath(Platform::PathFromWide(Platform::GetProgramPath()).parent_path());
    if (!directory.empty() && directory.back() != L'/')
        directory += L'/';
    return directory;
}
const std::string BlueprintFolder::ms_sSingletonName = "Ulvo::BlueprintFolder";

std::wstring BlueprintFolder::Resolve(const std::wstring& name) const
{
    const std::filesystem::path path = Platform::PathFromWide(name);
    if (name.empty() || path.is_absolute() || m_Folder.empty())
        return name;
    return Platform::WideFromPath(m_Folder / path);
}
} // namespace Ulvo
