// A loaded shared library and the functions it exports by name.
#include "Engine/Module.h"

#include "DiveDedav/StringConversion.h"

namespace Ulvo
{
ModuleDynamic::ModuleDynamic(const std::wstring& name, Platform::LibraryHandle handle)
    : Module(name), m_hModule(handle)
{
}

ModuleDynamic::~ModuleDynamic()
{
    if (m_hModule)
        Platform::FreeLibraryFile(m_hModule);
}

void* ModuleDynamic::GetProc(const std::wstring& name)
{
    if (!m_hModule)
        return nullptr;
    return Platform::GetLibrarySymbol(m_hModule, WStringToString(name));
}

Platform::LibraryHandle LoadLibraryPath(const std::wstring& path)
{
    return Platform::LoadLibraryFile(path);
}
} // namespace Ulvo
