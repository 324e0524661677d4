// The camera filters' family: a view matrix made from a camera state that a controller changes
// from the events of a render window.
#pragma once

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "Engine/RenderWindowLink.h"
#include "WindowOption.h"

#include <memory>
#include <string>

namespace DivededavSceneFilterPack
{
// One output "Matrix". Every run it points the output at its matrix; the matrix is rebuilt, and
// the output flagged valid, only in a run after the controller reported a change (the first run
// after construction or loading always does). The controller listens to the window the link
// holds: chosen with "Window" or found by the stored "WindowName", listed once in the window's
// mouse and keyboard lists, and taken out of them when the window closes or the filter goes. The
// link attaches as soon as it holds a window, so Initialize has nothing to add.
// Derived classes add what their camera state adds to the stored values and the pane, and what
// a run does before the matrix is made.
template <typename Controller, typename State>
class CameraFilter : public Ulvo::DiveDedav::Filter
{
public:
    // The camera changes with the window's events, which make a run due themselves.
    bool ChangesByItself() const override { return false; }
    CameraFilter(Ulvo::Core& core, const std::string& name)
        : Filter(core, name, name),
          m_pController(std::make_unique<Controller>(this, &m_State)),
          m_Link(ConfigurationOf(core), m_pController.get(), m_pController.get())
    {
    }

    void CreatePorts() override
    {
        AddPort(hOutMatrix, std::make_unique<Ulvo::Matrix44fPort>(
                                Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Matrix")));
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        m_Link.Serialize(serializer);
        serializer.Serialize("hOutMatrix", hOutMatrix);
        Ulvo::Serialization::Serialize(serializer, "qCameraOrientation", m_State.qCameraOrientation);
        SerializeCameraState(serializer);
        serializer.Serialize("fMouseSensitivity", m_pController->fMouseSensitivity);
        serializer.Serialize("fMoveStep", m_pController->fMoveStep);
        if (serializer.IsReader())
            m_pController->m_bChanged = true;
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        AddWindowOption(instrumenter, GetCore(), m_Link);
        instrumenter.AddValue("Move Step", &m_pController->fMoveStep, {});
        instrumenter.AddValue("Mouse Sensitivity", &m_pController->fMouseSensitivity, {});
        InstrumentCameraState(instrumenter);
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        BeforeMatrix();
        const bool bRebuilt = m_pController->m_bChanged;
        if (bRebuilt)
        {
            m_Matrix = m_pController->GetViewMatrix();
            m_pController->m_bChanged = false;
        }
        hOutMatrix->SetData(&m_Matrix, bRebuilt);
    }

protected:
    // The stored values between "qCameraOrientation" and "fMouseSensitivity".
    virtual void SerializeCameraState(Ulvo::DiveDedav::Serialization::Serializer& serializer) = 0;
    // The parameters after "Mouse Sensitivity".
    virtual void InstrumentCameraState(Ulvo::Instrumenter& instrumenter) = 0;
    // What a run does before the matrix is made.
    virtual void BeforeMatrix() {}

    State m_State;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hOutMatrix;
    Ulvo::Matrix44f m_Matrix = Ulvo::Matrix44f::Identity();
    std::unique_ptr<Controller> m_pController;
    // Declared after the controller, so that it is destroyed first: the controller leaves the
    // window's lists before it is deleted.
    Ulvo::GFX::RenderWindowLink m_Link;
};
} // namespace DivededavSceneFilterPack
