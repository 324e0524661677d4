// Test helper: a scripted platform clock for filters that read the time.
#pragma once

#include "Platform/System.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace UlvoTest
{
// Replaces the process's clock (which the plug-in reads too) while it lives: each reading hands out
// the next of the given times (the last one again when they run out) and first calls onReading
// with the reading's number, from 0.
class ScriptedClock
{
public:
    explicit ScriptedClock(std::vector<double> times, std::function<void(std::size_t)> onReading = {})
        : m_vTimes(std::move(times)), m_OnReading(std::move(onReading))
    {
        m_Previous = Ulvo::Platform::SetClockSource([this] {
            const std::size_t reading = m_uiReadings++;
            if (m_OnReading)
                m_OnReading(reading);
            return m_vTimes.at(reading < m_vTimes.size() ? reading : m_vTimes.size() - 1);
        });
    }
    ~ScriptedClock() { Ulvo::Platform::SetClockSource(m_Previous); }
    ScriptedClock(const ScriptedClock&) = delete;
    ScriptedClock& operator=(const ScriptedClock&) = delete;

    std::size_t Readings() const { return m_uiReadings; }

private:
    std::vector<double> m_vTimes;
    std::function<void(std::size_t)> m_OnReading;
    std::size_t m_uiReadings = 0;
    Ulvo::Platform::ClockSource m_Previous;
};
} // namespace UlvoTest
