// Test helper: a user of the shader file registry without GL, whose rebuild gives the outcome and
// the messages the test sets, after an action of the test's.
#pragma once

#include "DiveDedav/Filter.h"
#include "Engine/ShaderFileRegistry.h"

#include <functional>
#include <string>
#include <vector>

namespace UlvoTest
{
class ShaderFileUserDouble : public Ulvo::DiveDedav::Filter, public Ulvo::GFX::ShaderFileUser
{
public:
    ShaderFileUserDouble(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override {}
    Ulvo::DiveDedav::Filter& GetShaderFileFilter() override { return *this; }
    Ulvo::GFX::ShaderRebuild RebuildShaderPrograms(std::vector<Ulvo::GFX::ShaderBuildMessage>& messages) override
    {
        ++m_iRebuilds;
        if (m_Rebuild)
            m_Rebuild();
        messages = m_Messages;
        return m_Outcome;
    }
    void OnShaderFileRegistryDestroyed() override { m_bRegistryGone = true; }

    Ulvo::GFX::ShaderRebuild m_Outcome = Ulvo::GFX::ShaderRebuild::Built;
    std::vector<Ulvo::GFX::ShaderBuildMessage> m_Messages;
    std::function<void()> m_Rebuild;
    int m_iRebuilds = 0;
    bool m_bRegistryGone = false;
};
} // namespace UlvoTest
