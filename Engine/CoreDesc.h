// The descriptions that start a core and an application built on the engine.
#pragma once

#include "Singleton/Core.h"

#include <functional>
#include <string>

namespace Ulvo
{
class GameApplication;

struct CoreDesc
{
    virtual ~CoreDesc() {}
    std::wstring m_sWorkingDirectory;
    std::wstring m_sEngineRootDirectory;
};

struct ApplicationDesc : public CoreDesc
{
    std::wstring m_sApplicationName;
    std::function<bool(GameApplication&, Core&)> m_InitCallback;
};
} // namespace Ulvo
