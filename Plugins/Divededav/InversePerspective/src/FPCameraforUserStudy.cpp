// "Camera.FirstPersonforUserStudy": the camera that participants of a user study steer in a
// render window, with the "Canonical" flag they toggle with 'T'.
#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "Engine/CameraOperations.h"
#include "Engine/FPCameraforUserStudyController.h"
#include "Engine/RenderWindowLink.h"
#include "Plugins/Divededav/SceneFilterPack/src/WindowOption.h"

#include <memory>
#include <string>
#include <vector>

namespace DivededavSceneFilterPack
{
namespace
{
const std::vector<std::string> ProjectionModeNames = {
    "Regular perspective Simple", "Inverse perspective Simple", "Inception perspective Simple",
    "Regular perspective Medium", "Inverse perspective Medium", "Inception perspective Medium",
    "Regular perspective Big", "Inverse perspective Big", "Inception perspective Big"};
} // namespace

// Every run first applies the held keys, then rebuilds the view matrix when the controller saw a
// change (the first run after construction or loading always does); only such a run flags
// "Matrix" and "Canonical" valid. The controller listens to the window the link holds, listed
// once in its mouse and keyboard lists and taken out of them when the window closes, another one
// is chosen or the filter goes. The projection mode is stored and offered, nothing reads it.
class FilterFPCameraforUserStudy : public Ulvo::DiveDedav::Filter
{
public:
    FilterFPCameraforUserStudy(Ulvo::Core& core, const std::string& name)
        : Filter(core, name, name),
          m_pController(std::make_unique<FPCameraforUserStudyController>(this, &m_State)),
          m_Link(ConfigurationOf(core), m_pController.get(), m_pController.get())
    {
    }
    ~FilterFPCameraforUserStudy() override {}

    // Moves in every run while a move key is held; otherwise it changes with the window's events.
    bool ChangesByItself() const override { return Ulvo::HoldsMoveKey(m_pController->m_KeyboardState); }

    // The link lists the controller as soon as it holds a window, so there is nothing to add here.
    void Initialize() override {}

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::PortSettings;
        using Ulvo::DiveDedav::Source;
        AddPort(hOutMatrix, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Source, "Matrix")));
        AddPort(hCanonical, std::make_unique<Ulvo::BoolPort>(PortSettings(Source, "Canonical")));
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        m_Link.Serialize(serializer);
        serializer.Serialize("hOutMatrix", hOutMatrix);
        serializer.Serialize("hCanonical", hCanonical);
        Ulvo::Serialization::Serialize(serializer, "qCameraOrientation", m_State.qCameraOrientation);
        Ulvo::Serialization::Serialize(serializer, "vCameraPosition", m_State.vCameraPosition);
        serializer.Serialize("fMouseSensitivity", m_pController->fMouseSensitivity);
        serializer.Serialize("fMoveStep", m_pController->fMoveStep);
        serializer.Serialize("eProjectionOption", eProjectionOption);
        if (serializer.IsReader())
            m_pController->m_bChanged = true;
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        AddWindowOption(instrumenter, GetCore(), m_Link);
        instrumenter.AddValue("Move Step", &m_pController->fMoveStep, {});
        instrumenter.AddValue("Mouse Sensitivity", &m_pController->fMouseSensitivity, {});
        instrumenter.AddCallback("Reset", [this] {
            m_pController->Reset();
            m_pController->m_bChanged = true;
        });
        const int count = int(ProjectionModeNames.size());
        instrumenter.AddOption("Projection mode", ProjectionModeNames, Ulvo::DiveDedav::TableIndexOr(eProjectionOption, ProjectionModeNames.size(), 0),
                               [this, count](int index) {
                                   if (index >= 0 && index < count)
                                       eProjectionOption = index;
                               });
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        m_pController->UpdatePosition();
        const bool bChanged = m_pController->m_bChanged;
        if (bChanged)
        {
            m_Matrix = m_pController->GetViewMatrix();
            m_pController->m_bChanged = false;
        }
        hOutMatrix->SetData(&m_Matrix, bChanged);
        hCanonical->SetData(&m_State.bCanonical, bChanged);
    }

private:
    FPCameraforUserStudyState m_State;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hOutMatrix;
    Ulvo::DiveDedav::PortHandle<Ulvo::BoolPort> hCanonical;
    Ulvo::Matrix44f m_Matrix = Ulvo::Matrix44f::Identity();
    std::unique_ptr<FPCameraforUserStudyController> m_pController;
    // Declared after the controller, so that it is destroyed first: the controller leaves the
    // window's lists before it is deleted.
    Ulvo::GFX::RenderWindowLink m_Link;
    int eProjectionOption = 0;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Camera.FirstPersonforUserStudy", "FPCameraforUserStudy", "First Person Camera", "Window;Mouse;Camera;",
    Ulvo::DiveDedav::MakeFilterFactory<FilterFPCameraforUserStudy>()));
} // namespace
} // namespace DivededavSceneFilterPack
