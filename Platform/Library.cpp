// Shared-library loading through the dynamic linker.
#include "Platform/Library.h"
#include "Platform/Utf8.h"

#include <dlfcn.h>

namespace
{
// Wraps dlopen, dlsym and dlclose, copying the linker's message into one string shared by all
// threads when a call fails. Later successes leave that text in place.
std::string g_LastError;

void RememberError()
{
    const char* text = dlerror();
    g_LastError = text ? text : "";
}
} // namespace

namespace Ulvo
{
namespace Platform
{
LibraryHandle LoadLibraryFile(const std::wstring& path)
{
    void* handle = dlopen(EncodeUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        RememberError();
    return handle;
}

void* GetLibrarySymbol(LibraryHandle library, const std::string& name)
{
    if (!library)
        return nullptr;
    // Drops any older pending error, so that text remembered after a null result belongs to this
    // lookup.
    dlerror();
    void* symbol = dlsym(library, name.c_str());
    if (!symbol)
        RememberError();
    return symbol;
}

bool FreeLibraryFile(LibraryHandle library)
{
    if (!library)
        return false;
    if (dlclose(library) != 0)
    {
        RememberError();
        return false;
    }
    return true;
}

std::string GetLastLibraryError()
{
    return g_LastError;
}
} // namespace Platform
} // namespace Ulvo
