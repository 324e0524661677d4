// "Light.LightSource": a point light assembled from optional position, colour, attenuation and
// spot inputs.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Rebuilds the light whenever a port of it is flagged valid and flags its output in that run
// only; an input without data takes its default. Without any input it hands on the light as it
// was made (spot direction (0, 0, 0)), never flagged. The type stays a point light.
class FilterLightSource : public Filter
{
public:
    // The light depends on the input ports alone, with no clock, held key or file behind it, so
    // there is nothing to report here.
    bool ChangesByItself() const override { return false; }
    FilterLightSource(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterLightSource() override {}

    void CreatePorts() override
    {
        AddPort(hInPosition, std::make_unique<Ulvo::Vector3fPort>(PortSettings(Receiving, "Position", true)));
        AddPort(hInColor, std::make_unique<Ulvo::Vector3fPort>(PortSettings(Receiving, "Color", true)));
        AddPort(hInAttenuation, std::make_unique<Ulvo::Vector3fPort>(PortSettings(Receiving, "Attenuation", true)));
        AddPort(hInSpotCutOff, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Spot Cutoff", true)));
        AddPort(hInSpotDirection,
                std::make_unique<Ulvo::Vector3fPort>(PortSettings(Receiving, "Spot Direction", true)));
        AddPort(hOutLightSource, std::make_unique<Ulvo::GFX::LightSourcePort>(PortSettings(Source, "LightSource", true)));
    }

    // The keys are the member names, not the port labels shown in CreatePorts, so a label can
    // change without touching the stored form, while a changed key no longer matches data saved
    // under the old one.
    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hInPosition", hInPosition);
        serializer.Serialize("hInColor", hInColor);
        serializer.Serialize("hInAttenuation", hInAttenuation);
        serializer.Serialize("hInSpotCutOff", hInSpotCutOff);
        serializer.Serialize("hInSpotDirection", hInSpotDirection);
        serializer.Serialize("hOutLightSource", hOutLightSource);
    }

    void Execute(ScopeExecuter&) override
    {
        // Asked once and kept, so that the rebuild and the flag on the output rest on the same
        // answer.
        const bool bChanged = HasChangedPorts();
        if (bChanged)
        {
            // All five inputs are read again even if just one changed. With only a colour of (1,
            // 0, 0) supplied, the light becomes red at the origin with spot direction (0, 0, -1).
            const Ulvo::Vector3f position = ValueOr(hInPosition, Vector(0.0f, 0.0f, 0.0f));
            const Ulvo::Vector3f color = ValueOr(hInColor, Vector(1.0f, 1.0f, 1.0f));
            const Ulvo::Vector3f attenuation = ValueOr(hInAttenuation, Vector(0.0f, 1.0f, 0.0f));
            const float spotCutoff = ValueOr(hInSpotCutOff, 1.0f);
            const Ulvo::Vector3f spotDirection = ValueOr(hInSpotDirection, Vector(0.0f, 0.0f, -1.0f));
            // The fourth component 1 makes this a point in homogeneous coordinates: (2, 3, 4)
            // becomes (2, 3, 4, 1). "Light.GetMatrix" reads the first three and puts (-2, -3, -4)
            // into its view matrix.
            m_Light.m_vPosition = {{position[0], position[1], position[2], 1.0f}};
            m_Light.m_vColor = {{color[0], color[1], color[2], 1.0f}};
            m_Light.m_vAttenuation = attenuation;
            m_Light.m_fSpotCutoff = spotCutoff;
            m_Light.m_vSpotDirection = spotDirection;
        }
        // Stays outside the branch so that a run without changes still hands on the light,
        // unflagged. The address is that of a member, which outlives the run, unlike a local.
        hOutLightSource->SetData(&m_Light, bChanged);
    }

private:
    static Ulvo::Vector3f Vector(float x, float y, float z) { return {{x, y, z}}; }

    PortHandle<Ulvo::Vector3fPort> hInPosition;
    PortHandle<Ulvo::Vector3fPort> hInColor;
    PortHandle<Ulvo::Vector3fPort> hInAttenuation;
    PortHandle<Ulvo::FloatPort> hInSpotCutOff;
    PortHandle<Ulvo::Vector3fPort> hInSpotDirection;
    PortHandle<Ulvo::GFX::LightSourcePort> hOutLightSource;
    // Keeps the last built light between runs.
    Ulvo::GFX::LightSource m_Light;
};

namespace
{
// Constructing this object at static initialisation passes on the description and factory; nothing
// else here refers to it.
const FilterRegistrar s_Registrar(FilterDesc("Light.LightSource", "src\\FilterLightSource", "Simple Light Source",
                                             "Light;", MakeFilterFactory<FilterLightSource>()));
} // namespace
} // namespace DivededavSceneFilterPack
