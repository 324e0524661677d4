// The core's libraries loaded by module name, each once.
#pragma once

#include "Engine/Module.h"
#include "Singleton/DependentSingleton.h"

#include <map>
#include <memory>
#include <string>

namespace Ulvo
{
// Modules stay loaded until the manager goes.
class ModuleManager : public DependentSingleton<ModuleManager>
{
public:
    static const std::string ms_sSingletonName;

    explicit ModuleManager(Core& core);
    ~ModuleManager() override;

    // The module of that name (case-sensitive), loaded on the first request.
    Module* GetModule(const std::wstring& name);
    // Finds name + ".so" through the directory manager: ExceptionFileMissing when no search
    // directory holds it, ExceptionFileIO when it does not load; both with the name as text.
    std::unique_ptr<ModuleDynamic> LoadModule(const std::wstring& name);

private:
    std::map<std::wstring, std::unique_ptr<Module>> m_Modules;
};
} // namespace Ulvo
