// Which loaded filters build their programs from which shader files, so that a saved file (or the
// editor's "Reload Shaders") builds those programs again while the graph runs.
#pragma once

#include "Singleton/DependentSingleton.h"

#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
class Filter;
} // namespace DiveDedav

namespace GFX
{
// One row of a shader build that failed: its text, the file it names and the line there, counted
// from 1 (-1 when it names none), and what stands behind the text (a compiler's whole log, of
// which the text is the first error), empty when the text says all.
struct ShaderBuildMessage
{
    std::string m_sFile;
    int m_iLine = -1;
    std::string m_sText;
    std::string m_sDetail;
};

enum class ShaderRebuild
{
    Built, // every program built again and in use
    Failed, // a program failed: the ones in use stay
    Skipped // nothing to build with (no device or context)
};

// A filter whose programs are built from shader files.
class ShaderFileUser
{
public:
    virtual ~ShaderFileUser() = default;
    virtual DiveDedav::Filter& GetShaderFileFilter() = 0;
    // Builds the programs again from their files; a failure leaves the programs in use and adds one
    // message per failing file.
    virtual ShaderRebuild RebuildShaderPrograms(std::vector<ShaderBuildMessage>& messages) = 0;
    // The registry goes first (the core shuts down): the user must not call it again.
    virtual void OnShaderFileRegistryDestroyed() = 0;
};

// The one who watches the files and shows what a rebuild gave: the editor.
class ShaderFileListener
{
public:
    virtual ~ShaderFileListener() = default;
    // The files that users read are others now.
    virtual void OnShaderFilesChanged() = 0;
    virtual void OnShaderProgramsRebuilt(ShaderFileUser& user, ShaderRebuild outcome,
                                         const std::vector<ShaderBuildMessage>& messages) = 0;
    // The user left: its filter went, or it builds from files no more.
    virtual void OnShaderFileUserRemoved(ShaderFileUser& user) = 0;
};

// Per core. Files are kept by their canonical paths (Platform::CanonicalPath), so that a file
// reached through a link and one reached directly are the same file. Nothing here reads a file or
// touches GL: the users build, the listener watches.
class ShaderFileRegistry : public DependentSingleton<ShaderFileRegistry>
{
public:
    static const std::string ms_sSingletonName;

    explicit ShaderFileRegistry(Core& core);
    // Tells every user still registered that it goes.
    ~ShaderFileRegistry() override;
    ShaderFileRegistry(const ShaderFileRegistry&) = delete;
    ShaderFileRegistry& operator=(const ShaderFileRegistry&) = delete;

    // The files replace those the user read before; an empty list removes the user.
    void SetFiles(ShaderFileUser& user, const std::vector<std::wstring>& files);
    // The files join those the user reads (a failed build read them too).
    void AddFiles(ShaderFileUser& user, const std::vector<std::wstring>& files);
    void Remove(ShaderFileUser& user);

    // Every file a user reads, canonical, each once, sorted.
    std::vector<std::wstring> GetFiles() const;
    bool IsRegistered(const ShaderFileUser& user) const;

    // Marks the users that read the file for the next rebuild; false when none reads it.
    bool MarkChanged(const std::wstring& file);
    void MarkAll();
    bool HasMarked() const;
    // Builds the marked users again, in the order they came, and tells the listener each outcome.
    // A user that is marked during the rebuild waits for the next one.
    void RebuildMarked();

    // Not owned; null for none.
    void SetListener(ShaderFileListener* listener) { m_pListener = listener; }
    ShaderFileListener* GetListener() const { return m_pListener; }

private:
    struct Entry
    {
        ShaderFileUser* m_pUser;
        std::vector<std::wstring> m_Files; // canonical, sorted, each once
        bool m_bMarked;
    };
    Entry* Find(const ShaderFileUser& user);
    const Entry* Find(const ShaderFileUser& user) const;
    void FilesChanged();

    std::vector<Entry> m_Users; // in the order they came: few, walked whole
    ShaderFileListener* m_pListener = nullptr;
};
} // namespace GFX
} // namespace Ulvo
