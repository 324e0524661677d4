// Which loaded filters build their programs from which shader files.
#include "Engine/ShaderFileRegistry.h"

#include "Platform/Utf8.h"

#include <algorithm>

namespace Ulvo
{
namespace GFX
{
namespace
{
// Keeps, for each registered user, the set of shader files its programs are built from, and
// rebuilds the users whose files changed. Paths are made canonical, sorted and freed of duplicates
// on the way in, which the comparison in SetFiles and the binary search in MarkChanged both need.
// Marking and rebuilding are separate steps: MarkChanged or MarkAll only sets flags, and
// RebuildMarked later consumes them. A listener, when set, hears of changed file sets, removed
// users and rebuild results.
std::vector<std::wstring> Canonical(const std::vector<std::wstring>& files)
{
    std::vector<std::wstring> canonical;
    canonical.reserve(files.size());
    for (const std::wstring& file : files)
        canonical.push_back(Platform::CanonicalPath(file));
    std::sort(canonical.begin(), canonical.end());
    canonical.erase(std::unique(canonical.begin(), canonical.end()), canonical.end());
    return canonical;
}
} // namespace

const std::string ShaderFileRegistry::ms_sSingletonName = "Ulvo::GFX::ShaderFileRegistry";

ShaderFileRegistry::ShaderFileRegistry(Core& core) : DependentSingleton<ShaderFileRegistry>(core) {}

ShaderFileRegistry::~ShaderFileRegistry()
{
    // The list is moved out first, so a user that calls Remove from its callback finds an empty
    // registry and cannot disturb this loop.
    const std::vector<Entry> users = std::move(m_Users);
    for (const Entry& entry : users)
        entry.m_pUser->OnShaderFileRegistryDestroyed();
}

// The returned pointer leads into m_Users and holds only until an entry is added or erased.
ShaderFileRegistry::Entry* ShaderFileRegistry::Find(const ShaderFileUser& user)
{
    const auto found =
        std::find_if(m_Users.begin(), m_Users.end(), [&user](const Entry& entry) { return entry.m_pUser == &user; });
    return found == m_Users.end() ? nullptr : &*found;
}

const ShaderFileRegistry::Entry* ShaderFileRegistry::Find(const ShaderFileUser& user) const
{
    return const_cast<ShaderFileRegistry*>(this)->Find(user);
}

void ShaderFileRegistry::SetFiles(ShaderFileUser& user, const std::vector<std::wstring>& files)
{
    // An empty set is never stored; it unregisters the user.
    if (files.empty())
    {
        Remove(user);
        return;
    }
    std::vector<std::wstring> canonical = Canonical(files);
    if (Entry* entry = Find(user))
    {
        // Both sides are sorted and unique, so order and repeats do not matter: b, a, a equals a
        // stored a, b. An equal set gives no notice and keeps the mark.
        if (entry->m_Files == canonical)
            return;
        entry->m_Files = std::move(canonical);
    }
    else
    {
        m_Users.push_back({&user, std::move(canonical), false});
    }
    FilesChanged();
}

void ShaderFileRegistry::AddFiles(ShaderFileUser& user, const std::vector<std::wstring>& files)
{
    std::vector<std::wstring> joined = files;
    if (const Entry* entry = Find(user))
        joined.insert(joined.end(), entry->m_Files.begin(), entry->m_Files.end());
    // SetFiles replaces the whole set, so the old files are passed along; it also drops the
    // duplicates this joining makes.
    SetFiles(user, joined);
}

void ShaderFileRegistry::Remove(ShaderFileUser& user)
{
    const auto found =
        std::find_if(m_Users.begin(), m_Users.end(), [&user](const Entry& entry) { return entry.m_pUser == &user; });
    if (found == m_Users.end())
        return;
    // Erased before the listener is told, so a listener that queries the registry no longer finds
    // the user.
    m_Users.erase(found);
    if (m_pListener)
        m_pListener->OnShaderFileUserRemoved(user);
    FilesChanged();
}

std::vector<std::wstring> ShaderFileRegistry::GetFiles() const
{
    std::vector<std::wstring> files;
    for (const Entry& entry : m_Users)
        files.insert(files.end(), entry.m_Files.begin(), entry.m_Files.end());
    // Users may share files; sorting brings equal paths together so that each is returned once.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

bool ShaderFileRegistry::IsRegistered(const ShaderFileUser& user) const
{
    return Find(user) != nullptr;
}

bool ShaderFileRegistry::MarkChanged(const std::wstring& file)
{
    const std::wstring canonical = Platform::CanonicalPath(file);
    bool marked = false;
    // Goes through all users even after a match, since several may build from the same file.
    for (Entry& entry : m_Users)
        if (std::binary_search(entry.m_Files.begin(), entry.m_Files.end(), canonical))
            entry.m_bMarked = marked = true;
    return marked;
}

void ShaderFileRegistry::MarkAll()
{
    for (Entry& entry : m_Users)
        entry.m_bMarked = true;
}

bool ShaderFileRegistry::HasMarked() const
{
    return std::any_of(m_Users.begin(), m_Users.end(), [](const Entry& entry) { return entry.m_bMarked; });
}

void ShaderFileRegistry::RebuildMarked()
{
    // A rebuild registers its user's files anew and may remove users: the marked ones are taken
    // first, and each is built only while it is still registered.
    std::vector<ShaderFileUser*> marked;
    for (Entry& entry : m_Users)
        if (entry.m_bMarked)
        {
            marked.push_back(entry.m_pUser);
            // Cleared before any build starts, so a mark set during a rebuild stays for the next
            // call.
            entry.m_bMarked = false;
        }
    for (ShaderFileUser* user : marked)
    {
        if (!Find(*user))
            continue;
        std::vector<ShaderBuildMessage> messages;
        const ShaderRebuild outcome = user->RebuildShaderPrograms(messages);
        // A skipped rebuild is not reported, and its mark is already gone, so it is not retried
        // until the user is marked again.
        if (m_pListener && outcome != ShaderRebuild::Skipped)
            m_pListener->OnShaderProgramsRebuilt(*user, outcome, messages);
    }
}

void ShaderFileRegistry::FilesChanged()
{
    if (m_pListener)
        m_pListener->OnShaderFilesChanged();
}
} // namespace GFX
} // namespace Ulvo
