// A loaded shared library and the functions it exports by name.
#pragma once

#include "Platform/Library.h"

#include <string>

namespace Ulvo
{
class Module
{
public:
    explicit Module(const std::wstring& name) : m_sName(name) {}
    virtual ~Module() {}
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    virtual bool IsStatic() const = 0;
    // The address of an exported function, null when there is none.
    virtual void* GetProc(const std::wstring& name) = 0;

    const std::wstring& GetName() const { return m_sName; }

private:
    std::wstring m_sName;
};

// A library loaded at run time; owns its handle and unloads the library when destroyed.
class ModuleDynamic : public Module
{
public:
    ModuleDynamic(const std::wstring& name, Platform::LibraryHandle handle);
    ~ModuleDynamic() override;

    bool IsStatic() const override { return false; }
    void* GetProc(const std::wstring& name) override;

private:
    Platform::LibraryHandle m_hModule;
};

// Loads a library by path; null when it cannot be loaded.
Platform::LibraryHandle LoadLibraryPath(const std::wstring& path);
} // namespace Ulvo
