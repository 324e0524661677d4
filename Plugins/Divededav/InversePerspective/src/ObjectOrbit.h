// The turning view of the object displays ("DisplayObject", "Bounding.Box.Display"): the object
// turns about its vertical axis by a step each run and is seen from a fixed distance and tilt;
// the displays report the eye's elevation above the middle of the object's top.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/Serializer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace ObjectOrbit
{
const float FullTurn = 6.2831853f; // 2 pi

// The turn angle after one more step: a full turn is taken off once the angle passes it, so the
// object turns smoothly through every revolution.
inline float NextTurnAngle(float angle, float speed)
{
    angle += speed;
    if (angle > FullTurn)
        angle = std::fmod(angle, FullTurn);
    return angle;
}

// T(0, 0, -zoom) x Rx(tilt) x Ry(turn): the object turned about y by turn, tilted about x by tilt
// and moved zoom along the viewing axis (right-handed rotations, cosines and sines in double
// precision of the float angles).
inline Ulvo::Matrix44f OrbitMatrix(float turn, float tilt, float zoom)
{
    const float ct = static_cast<float>(std::cos(static_cast<double>(turn)));
    const float st = static_cast<float>(std::sin(static_cast<double>(turn)));
    const float cx = static_cast<float>(std::cos(static_cast<double>(tilt)));
    const float sx = static_cast<float>(std::sin(static_cast<double>(tilt)));
    Ulvo::Matrix44f m = Ulvo::Matrix44f::Identity();
    // Rx x Ry, column by column.
    m(0, 0) = ct;
    m(1, 0) = sx * st;
    m(2, 0) = -cx * st;
    m(0, 1) = 0.0f;
    m(1, 1) = cx;
    m(2, 1) = sx;
    m(0, 2) = st;
    m(1, 2) = -sx * ct;
    m(2, 2) = cx * ct;
    m[14] = -zoom;
    return m;
}

// The elevation of the eye as seen from (centreX, top, centreZ), in radians: the angle between
// the eye's direction and its horizontal part, negative when the eye is below top. The eye is
// where the inverse of modelView (object to eye space) takes the origin; a singular modelView
// throws "Matrix is singular". Answers false, angle untouched, when the eye lies straight above
// or below that point (no horizontal direction) or the angle would not be finite.
inline bool ElevationAngle(const Ulvo::Matrix44f& modelView, float centreX, float centreZ, float top, float& angle)
{
    const Ulvo::Matrix44f inverse = Ulvo::InvertMatrix44(modelView);
    const float w = inverse[15] != 0.0f ? inverse[15] : 1.0f;
    const float eye[3] = {inverse[12] / w, inverse[13] / w, inverse[14] / w};
    const float dx = eye[0] - centreX;
    const float dy = eye[1] - top;
    const float dz = eye[2] - centreZ;
    const double horizontal = static_cast<double>(dx) * dx + static_cast<double>(dz) * dz;
    const double full = horizontal + static_cast<double>(dy) * dy;
    if (!(horizontal > 0.0) || !std::isfinite(full))
        return false;
    const float h = static_cast<float>(1.0 / std::sqrt(horizontal));
    const float f = static_cast<float>(1.0 / std::sqrt(full));
    const float u[3] = {dx * h, 0.0f, dz * h};
    const float v[3] = {dx * f, dy * f, dz * f};
    // Rounding may take the product of two unit vectors a little past 1.
    const float cosine = std::min(1.0f, std::max(-1.0f, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]));
    float result = static_cast<float>(std::acos(cosine));
    if (top > eye[1])
        result = -result;
    if (!std::isfinite(result))
        return false;
    angle = result;
    return true;
}

// The angle as the displays show it: fixed notation with six decimals ("0.523599", "-0.100000").
inline std::string AngleText(float angle)
{
    return std::to_string(angle);
}

// The turning view as a display keeps it: the turn angle and the three parameters of the pane.
struct View
{
    float m_fTurnAngle = 0.0f; // radians about the vertical axis
    float m_fRotationSpeed = 0.01f; // radians per run
    float m_fRotationX = 0.0f; // tilt, radians
    float m_fZoom = 0.06f; // distance of the eye from the object's centre

    Ulvo::Matrix44f Matrix() const { return OrbitMatrix(m_fTurnAngle, m_fRotationX, m_fZoom); }
    void Turn() { m_fTurnAngle = NextTurnAngle(m_fTurnAngle, m_fRotationSpeed); }

    // "Rotation speed", "Zoom" and "Rotation X", without callbacks.
    void Instrument(Ulvo::Instrumenter& instrumenter)
    {
        instrumenter.AddRangedValue("Rotation speed", &m_fRotationSpeed, 0.001f, 1.0f, 0.01f, {});
        instrumenter.AddRangedValue("Zoom", &m_fZoom, 0.001f, 1.0f, 0.01f, {});
        instrumenter.AddRangedValue("Rotation X", &m_fRotationX, 0.01f, 1.5707964f, 0.001f, {});
    }
    // "fRotationSpeed", "fZoom" and "fRotationX"; a file without them keeps the values.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
    {
        SerializeIfStored(serializer, {{"fRotationSpeed", &m_fRotationSpeed}, {"fZoom", &m_fZoom}, {"fRotationX", &m_fRotationX}});
    }

    // Writes the values, or reads those the file holds.
    static void SerializeIfStored(Ulvo::DiveDedav::Serialization::Serializer& serializer,
                                  std::initializer_list<std::pair<const char*, float*>> values)
    {
        for (const auto& value : values)
            if (serializer.IsWriter() || serializer.HasNodeElement(value.first))
                serializer.Serialize(value.first, *value.second);
    }
};

// The elevation text on "Out String": flagged valid in the first run and in every run that
// changed it.
class AngleOutput
{
public:
    const std::string& Text() const { return m_sText; }
    void Publish(Ulvo::DiveDedav::PortHandle<Ulvo::StringPort>& port, const std::string& text)
    {
        const bool changed = m_bFirstRun || text != m_sText;
        m_bFirstRun = false;
        m_sText = text;
        port->SetData(&m_sText, changed);
    }

private:
    std::string m_sText;
    bool m_bFirstRun = true;
};
} // namespace ObjectOrbit
