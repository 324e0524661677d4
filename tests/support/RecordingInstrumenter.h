// Test helper: a parameter pane that records the option lists and buttons an object adds,
// with their callbacks, so that a test can play the user.
#pragma once

#include "DiveDedav/Instrumenter.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace UlvoTest
{
class RecordingInstrumenter : public Ulvo::Instrumenter
{
public:
    struct Option
    {
        std::string name;
        std::vector<std::string> labels;
        int selected;
        std::function<void(int)> choose;
    };

    Handle AddOption(const std::string& name, const std::vector<std::string>& options, int selected,
                     std::function<void(int)> callback) override
    {
        m_Widgets.push_back(name);
        m_Options.push_back({name, options, selected, callback});
        return nullptr;
    }
    Handle AddCallback(const std::string& name, Callback action) override
    {
        m_Widgets.push_back(name);
        m_Buttons.push_back(action);
        m_ButtonNames.push_back(name);
        return nullptr;
    }

    // Presses the button of that name; std::logic_error when there is none.
    void Press(const std::string& name) const
    {
        for (size_t i = 0; i < m_ButtonNames.size(); ++i)
            if (m_ButtonNames[i] == name)
                return m_Buttons[i]();
        throw std::logic_error("No button " + name);
    }

    std::vector<std::string> m_Widgets;
    std::vector<Option> m_Options;
    std::vector<Callback> m_Buttons;
    std::vector<std::string> m_ButtonNames;
};
} // namespace UlvoTest
