// The record a plug-in returns from its exported GetPluginDescription.
#pragma once

#include "Singleton/Core.h"

#include <functional>
#include <string>

namespace Ulvo
{
struct PluginDescription
{
    std::string m_sName;
    int m_iFirst = 16; // not read by the host
    std::string m_sDescription;
    std::function<void(Core&)> m_InitCallback;
    std::function<void(Core&)> m_SecondCallback;
    std::function<void()> m_ShutdownCallback;
    int m_iSecond = 0; // not read by the host
};

// The exported entry point's type: C linkage, plain name "GetPluginDescription".
using GetPluginDescriptionFunction = PluginDescription* (*)();
} // namespace Ulvo

#define ULVO_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
