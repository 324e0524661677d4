// The desktop's default program for a document, found through the XDG directories and
// started directly, without a shell.
#include "Platform/OpenDocument.h"
#include "Platform/Utf8.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Desktop and MIME files are small; anything larger is not one of them.
const std::uintmax_t kMaxKeyFileSize = 4u << 20;

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The user's directory first, then the system's, as the XDG base directories define them.
std::vector<std::string> BaseDirectories(const char* homeVariable, const std::string& homeDefault,
                                         const char* listVariable, const std::string& listDefault)
{
    std::vector<std::string> directories;
    std::string home = EnvironmentValue(homeVariable);
    if (home.empty() && !EnvironmentValue("HOME").empty())
        home = EnvironmentValue("HOME") + homeDefault;
    if (!home.empty())
        directories.push_back(home);
    std::string list = EnvironmentValue(listVariable);
    if (list.empty())
        list = listDefault;
    for (const std::string& directory : SplitList(list, ':'))
        directories.push_back(directory);
    return directories;
}

std::vector<std::string> DataDirectories()
{
    return BaseDirectories("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

std::vector<std::string> ConfigDirectories()
{
    return BaseDirectories("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg");
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsRegularFile(const std::string& path, std::uintmax_t maxSize)
{
    std::error_code error;
    return fs::is_regular_file(path, error) && fs::file_size(path, error) <= maxSize && !error;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    if (!IsRegularFile(path, kMaxKeyFileSize))
        return lines;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Groups of key=value lines; of a key given twice in a group the first counts.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

KeyFile ReadKeyFile(const std::string& path)
{
    KeyFile groups;
    std::string group;
    for (const std::string& line : ReadLines(path))
    {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[')
        {
            const size_t end = line.find(']');
            group = end == std::string::npos ? std::string() : line.substr(1, end - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || group.empty())
            continue;
        auto trim = [](std::string text) {
            const size_t first = text.find_first_not_of(" \t");
            const size_t last = text.find_last_not_of(" \t");
            return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        };
        groups[group].emplace(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }
    return groups;
}

std::string Lookup(const KeyFile& file, const std::string& group, const std::string& key)
{
    auto g = file.find(group);
    if (g == file.end())
        return std::string();
    auto k = g->second.find(key);
    return k == g->second.end() ? std::string() : k->second;
}

// The MIME type whose glob of the shared MIME database fits the name best: the highest
// weight, then the longest pattern; "" when none fits.
std::string MimeTypeOfName(const std::string& name)
{
    std::string best;
    int bestWeight = -1;
    size_t bestLength = 0;
    for (const std::string& directory : DataDirectories())
        for (const std::string& line : ReadLines(directory + "/mime/globs2"))
        {
            if (line.empty() || line[0] == '#')
                continue;
            const std::vector<std::string> fields = SplitList(line, ':');
            if (fields.size() < 3)
                continue;
            const int weight = std::atoi(fields[0].c_str());
            const std::string& type = fields[1];
            const std::string& glob = fields[2];
            const bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
            const bool fits = caseSensitive ? fnmatch(glob.c_str(), name.c_str(), 0) == 0
                                            : fnmatch(Lower(glob).c_str(), Lower(name).c_str(), 0) == 0;
            if (fits && (weight > bestWeight || (weight == bestWeight && glob.size() > bestLength)))
            {
                best = type;
                bestWeight = weight;
                bestLength = glob.size();
            }
        }
    return best;
}

std::string MimeTypeOfFile(const std::string& path)
{
    std::error_code error;
    if (fs::is_directory(path, error))
        return "inode/directory";
    const std::string type = MimeTypeOfName(fs::path(path).filename().string());
    if (!type.empty())
        return type;
    // Without a fitting name: text when the start of the file holds no zero byte.
    std::ifstream file(path, std::ios::binary);
    char buffer[512];
    file.read(buffer, sizeof(buffer));
    const std::streamsize count = file.gcount();
    return std::find(buffer, buffer + count, '\0') == buffer + count ? "text/plain" : "application/octet-stream";
}

// The type, then the types it is a kind of (the MIME database's subclasses), nearest first.
std::vector<std::string> TypeAndParents(const std::string& type)
{
    std::vector<std::string> types{type};
    for (size_t i = 0; i < types.size(); ++i)
        for (const std::string& directory : DataDirectories())
            for (const std::string& line : ReadLines(directory + "/mime/subclasses"))
            {
                const std::vector<std::string> fields = SplitList(line, ' ');
                if (fields.size() == 2 && fields[0] == types[i] &&
                    std::find(types.begin(), types.end(), fields[1]) == types.end())
                    types.push_back(fields[1]);
            }
    if (type.compare(0, 5, "text/") == 0 && std::find(types.begin(), types.end(), "text/plain") == types.end())
        types.push_back("text/plain");
    return types;
}

std::string FindDesktopFile(const std::string& id)
{
    if (id.empty() || id.find('/') != std::string::npos)
        return std::string();
    for (const std::string& directory : DataDirectories())
    {
        const std::string path = directory + "/applications/" + id;
        if (IsRegularFile(path, kMaxKeyFileSize))
            return path;
    }
    return std::string();
}

// The desktop files the desktop associates with the type, the default ones first: the
// "Default Applications" of every mimeapps.list, then their "Added Associations", then the
// applications' own declarations gathered in mimeinfo.cache.
std::vector<std::string> DesktopFilesFor(const std::string& type)
{
    std::vector<std::string> lists;
    for (const std::string& directory : ConfigDirectories())
        lists.push_back(directory + "/mimeapps.list");
    for (const std::string& directory : DataDirectories())
        lists.push_back(directory + "/applications/mimeapps.list");
    std::vector<std::string> ids;
    for (const char* group : {"Default Applications", "Added Associations"})
        for (const std::string& list : lists)
            for (const std::string& id : SplitList(Lookup(ReadKeyFile(list), group, type), ';'))
                ids.push_back(id);
    for (const std::string& directory : DataDirectories())
        for (const std::string& id :
             SplitList(Lookup(ReadKeyFile(directory + "/applications/mimeinfo.cache"), "MIME Cache", type), ';'))
            ids.push_back(id);

    std::vector<std::string> files;
    for (const std::string& id : ids)
    {
        const std::string path = FindDesktopFile(id);
        if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    return files;
}

// A desktop entry's string value: \s, \n, \t, \r and \\ stand for their characters.
std::string UnescapeValue(const std::string& value)
{
    std::string text;
    for (size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] != '\\' || i + 1 == value.size())
        {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        text += next == 's' ? ' ' : next == 'n' ? '\n'
                                : next == 't'   ? '\t'
                                : next == 'r'   ? '\r'
                                                : next;
    }
    return text;
}

// The Exec value split into arguments: blanks separate them, double quotes group them, and
// inside quotes a backslash takes the next character literally.
std::vector<std::string> SplitExec(const std::string& exec)
{
    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < exec.size(); ++i)
    {
        const char c = exec[i];
        if (quoted)
        {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < exec.size())
                argument += exec[++i];
            else
                argument += c;
        }
        else if (c == '"')
        {
            quoted = true;
            inArgument = true;
        }
        else if (c == ' ' || c == '\t')
        {
            if (inArgument)
                arguments.push_back(argument);
            argument.clear();
            inArgument = false;
        }
        else
        {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(argument);
    return arguments;
}

std::string FileUri(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path)
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri += static_cast<char>(c);
        else
        {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The program's arguments for the target, from the desktop entry's Exec value and its field
// codes; the target always stays one argument of its own. False when the entry cannot start.
bool BuildArguments(const std::string& desktopFile, const std::string& target, bool isPath,
                    std::vector<std::string>& arguments)
{
    const KeyFile entry = ReadKeyFile(desktopFile);
    const std::string group = "Desktop Entry";
    if (Lookup(entry, group, "Type") != "Application" || Lookup(entry, group, "Hidden") == "true")
        return false;
    const std::string asFile = target;
    const std::string asUri = isPath ? FileUri(target) : target;
    bool targetPlaced = false;
    for (const std::string& word : SplitExec(UnescapeValue(Lookup(entry, group, "Exec"))))
    {
        if (word == "%f" || word == "%F" || word == "%u" || word == "%U")
        {
            arguments.push_back(word == "%f" || word == "%F" ? asFile : asUri);
            targetPlaced = true;
            continue;
        }
        if (word == "%i")
        {
            const std::string icon = Lookup(entry, group, "Icon");
            if (!icon.empty())
            {
                arguments.push_back("--icon");
                arguments.push_back(icon);
            }
            continue;
        }
        std::string argument;
        for (size_t i = 0; i < word.size(); ++i)
        {
            if (word[i] != '%' || i + 1 == word.size())
            {
                argument += word[i];
                continue;
            }
            const char code = word[++i];
            if (code == '%')
                argument += '%';
            else if (code == 'f' || code == 'F')
            {
                argument += asFile;
                targetPlaced = true;
            }
            else if (code == 'u' || code == 'U')
            {
                argument += asUri;
                targetPlaced = true;
            }
            else if (code == 'c')
                argument += Lookup(entry, group, "Name");
            else if (code == 'k')
                argument += desktopFile;
            // The deprecated and unknown codes stand for nothing.
        }
        if (!argument.empty())
            arguments.push_back(argument);
    }
    if (arguments.empty())
        return false;
    if (!targetPlaced)
        arguments.push_back(isPath ? asFile : asUri);
    return true;
}

// The program file: a name with a "/" as it is, else the first executable of that name on
// the PATH. "" when there is none.
std::string ResolveProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    for (const std::string& directory : SplitList(EnvironmentValue("PATH"), ':'))
    {
        const std::string path = directory + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::string();
}

// Starts the program detached (a child that forks the program and ends at once, so no
// zombie is left) with its own session, standard input from /dev/null and no descriptor of
// this process beyond the standard three. True when the program's exec succeeded.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    // Everything the children use is made before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
    {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0)
    {
        const pid_t grandchild = fork();
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        setsid();
        // A program starts with no signal blocked or ignored, whatever this process did.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
        {
            dup2(null, 0);
            if (null > 2)
                close(null);
        }
        close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        execv(program.c_str(), argv.data());
        const int error = errno;
        ssize_t written = write(report[1], &error, sizeof(error));
        (void)written;
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    int error = 0;
    ssize_t count = 0;
    while ((count = read(report[0], &error, sizeof(error))) < 0 && errno == EINTR)
    {
    }
    close(report[0]);
    // The pipe closes without a word when exec succeeded.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && count == 0;
}

// "scheme:..." with a scheme of two or more characters; a path that exists is a path.
bool IsAddress(const std::string& target)
{
    const size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(target[0])))
        return false;
    for (size_t i = 1; i < colon; ++i)
    {
        const char c = target[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    std::error_code error;
    return !fs::exists(target, error);
}

bool OpenWithDefaultProgram(const std::wstring& wideTarget)
{
    std::string target = Ulvo::Platform::EncodeUtf8(wideTarget);
    if (target.empty())
        return false;
    const bool isPath = !IsAddress(target);
    std::vector<std::string> types;
    if (isPath)
    {
        std::error_code error;
        const fs::path absolute = fs::absolute(fs::path(target), error);
        if (error || !fs::exists(absolute, error))
            return false;
        target = absolute.string();
        types = TypeAndParents(MimeTypeOfFile(target));
    }
    else
        types.push_back("x-scheme-handler/" + Lower(target.substr(0, target.find(':'))));

    for (const std::string& type : types)
        for (const std::string& desktopFile : DesktopFilesFor(type))
        {
            std::vector<std::string> arguments;
            if (!BuildArguments(desktopFile, target, isPath, arguments))
                continue;
            const std::string program = ResolveProgram(arguments[0]);
            if (!program.empty())
                return StartDetached(program, arguments);
        }
    return false;
}

Ulvo::Platform::DocumentOpener& Opener()
{
    static Ulvo::Platform::DocumentOpener opener;
    return opener;
}
} // namespace

namespace Ulvo
{
namespace Platform
{
bool OpenDocument(const std::wstring& target)
{
    if (DocumentOpener& opener = Opener())
        return opener(target);
    return OpenWithDefaultProgram(target);
}

DocumentOpener SetDocumentOpener(DocumentOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}
} // namespace Platform
} // namespace Ulvo
