// "Time.FPS": the time between runs, its average and the frame rate, also as text.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "Platform/System.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Every run samples the system time and flags all three outputs. The frame rate is the frames of
// the last full second of accumulated time; it shows 0 until one second has accumulated.
// Initialize and "Reset" restart the timing from now, the frame counts included, so that the
// average after a reset counts only the frames since it.
class FilterFPS : public Filter
{
public:
    FilterFPS(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterFPS() override {}

    void Initialize() override { Restart(); }

    void CreatePorts() override
    {
        AddPort(hDeltaTimeOut, std::make_unique<Ulvo::FloatPort>(PortSettings(Source, "Delta Time")));
        AddPort(hAccumulationOut, std::make_unique<Ulvo::FloatPort>(PortSettings(Source, "Avg Delta Time")));
        AddPort(hStringOut, std::make_unique<Ulvo::StringPort>(PortSettings(Source, "String")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hDeltaTimeOut", hDeltaTimeOut);
        serializer.Serialize("hAccumulationOut", hAccumulationOut);
        serializer.Serialize("hStringOut", hStringOut);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddCallback("Reset", [this] { Restart(); });
    }

    void Execute(ScopeExecuter&) override
    {
        const float fNow = Ulvo::System::GetCurrentSystemTime();
        ++m_uiFrames;
        m_fDeltaTime = fNow - m_fLastTime;
        m_fLastTime = fNow;
        m_fAccumulatedTime += m_fDeltaTime;
        hDeltaTimeOut->SetData(&m_fDeltaTime, true);

        m_fAverageDeltaTime = m_fAccumulatedTime / static_cast<float>(m_uiFrames);
        hAccumulationOut->SetData(&m_fAverageDeltaTime, true);

        m_fSecond += m_fDeltaTime;
        ++m_uiFramesThisSecond;
        if (m_fSecond >= 1.0f)
        {
            m_fFrameRate = static_cast<float>(m_uiFramesThisSecond) / m_fSecond;
            m_fSecond = 0.0f;
            m_uiFramesThisSecond = 0;
        }

        std::ostringstream text;
        text << "FPS:    " << m_fFrameRate << "\n"
             << "ms:     " << m_fDeltaTime * 1000.0f << "\n"
             << "Avg ms: " << m_fAverageDeltaTime * 1000.0f << "\n";
        m_sText = text.str();
        hStringOut->SetData(&m_sText, true);
    }

private:
    void Restart()
    {
        m_fLastTime = Ulvo::System::GetCurrentSystemTime();
        m_fDeltaTime = 0.0f;
        m_fAccumulatedTime = 0.0f;
        m_fAverageDeltaTime = 0.0f;
        m_fFrameRate = 0.0f;
        m_fSecond = 0.0f;
        m_uiFrames = 0;
        m_uiFramesThisSecond = 0;
    }

    PortHandle<Ulvo::FloatPort> hDeltaTimeOut;
    PortHandle<Ulvo::FloatPort> hAccumulationOut;
    PortHandle<Ulvo::StringPort> hStringOut;
    std::uint32_t m_uiFrames = 0;
    float m_fLastTime = 0.0f;
    float m_fDeltaTime = 0.0f;
    float m_fAccumulatedTime = 0.0f;
    float m_fAverageDeltaTime = 0.0f;
    float m_fFrameRate = 0.0f;
    float m_fSecond = 0.0f;
    std::uint32_t m_uiFramesThisSecond = 0;
    std::string m_sText;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Time.FPS", "inc\\FilterFPS", "Simple FPS Timing", "Time;FPS;Stats",
                                             MakeFilterFactory<FilterFPS>()));
} // namespace
} // namespace DivededavSceneFilterPack
