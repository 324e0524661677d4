// The engine core: the identity under which per-core singletons are kept, and its start-up description.
#pragma once

#include <functional>
#include <string>

namespace Ulvo
{
// Carries no data; every plug-in callback, filter and render device receives it by reference.
class Core
{
};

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
