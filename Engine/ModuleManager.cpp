// The core's libraries loaded by module name, each once.
#include "Engine/ModuleManager.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/StringConversion.h"
#include "Engine/DirectoryManager.h"

namespace Ulvo
{
// Loads libraries by name on first request and lends out pointers to them. GetModule consults the
// map and calls LoadModule on a miss; the map then owns the module.
const std::string ModuleManager::ms_sSingletonName = "Ulvo::ModuleManager";

ModuleManager::ModuleManager(Core& core) : DependentSingleton<ModuleManager>(core) {}

ModuleManager::~ModuleManager() {}

Module* ModuleManager::GetModule(const std::wstring& name)
{
    auto found = m_Modules.find(name);
    if (found != m_Modules.end())
        return found->second.get();
    // If loading throws, nothing has been stored, so a later request for the name tries again.
    std::unique_ptr<Module> module = LoadModule(name);
    // Taken before the move; the pointer stays valid because only ownership changes hands.
    Module* result = module.get();
    m_Modules.emplace(name, std::move(module));
    return result;
}

std::unique_ptr<ModuleDynamic> ModuleManager::LoadModule(const std::wstring& name)
{
    const std::wstring path = DependentSingleton<DirectoryManager>::GetInstance(*m_pCore).FindFile(name + L"." + L"so");
    if (path.empty())
        throw ExceptionFileMissing(WStringToString(name));
    Platform::LibraryHandle handle = LoadLibraryPath(path);
    if (!handle)
        throw ExceptionFileIO(WStringToString(name));
    return std::make_unique<ModuleDynamic>(name, handle);
}
} // namespace Ulvo
