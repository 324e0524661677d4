// The projection and view matrix family: perspective projections from one or two fields of view,
// an orthographic projection, and a view matrix from an eye, a target and an up direction
// (OpenGL conventions: eye space looking along -z, clip depth -1 at near and +1 at far).
#pragma once

#include "ValueTraits.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/Frustum.h"
#include "DiveDedav/MathEpsilon.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/PortData.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace MathFilterPack
{
// One input of a projection: its port name, the key of its handle, and the value it stands for
// while it carries no data.
struct ProjectionInput
{
    const char* m_sPort;
    const char* m_sKey;
    float m_fDefault;
};

// The three projection filters. Projection lists the inputs in port order (which is also the
// order they are read in), the order in which their keys are stored (the output's key
// "hMatrixOut" comes last), the index of the near input, the output's name, and the matrix made
// from the input values.
//
// Every input is optional and falls back to its default when it carries no data (whatever its
// valid flag says); a near plane with a magnitude below the math epsilon would collapse the
// frustum and means 0.1, while a negative near is used as it is. The matrix is computed in
// Initialize, so an unconnected filter holds its default projection without ever flagging it,
// and again in every run in which one of the filter's ports is valid; the output is flagged in
// such a run. Inputs that describe no projection (a zero extent or depth, a non-finite element)
// keep the previous matrix and leave the output unflagged, so dragging a value through zero
// upstream never stops the graph.
template <typename M, typename Projection>
class ProjectionMatrixFilterT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    ProjectionMatrixFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        for (int i = 0; i < Count; ++i)
            AddPort(m_hInputs[i],
                    std::make_unique<ValuePort<float>>(PortSettings(Receiving, Projection::Inputs[i].m_sPort, true)));
        AddPort(hMatrixOut, std::make_unique<ValuePort<M>>(PortSettings(Source, Projection::Output, false)));
    }

    void Initialize() override { ComputeInto(m_Matrix); }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool computed = HasChangedPorts() && ComputeInto(m_Matrix);
        hMatrixOut->SetData(&m_Matrix, computed);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        for (int i : Projection::KeyOrder)
            serializer.Serialize(Projection::Inputs[i].m_sKey, m_hInputs[i]);
        serializer.Serialize("hMatrixOut", hMatrixOut);
    }

private:
    static constexpr int Count = sizeof(Projection::Inputs) / sizeof(Projection::Inputs[0]);

    // Reads every input, then writes the matrix into target; false, with target untouched,
    // when the inputs describe no projection.
    bool ComputeInto(M& target) const
    {
        float values[Count];
        for (int i = 0; i < Count; ++i)
            values[i] = Ulvo::DiveDedav::ValueOr(m_hInputs[i], Projection::Inputs[i].m_fDefault);
        float& n = values[Projection::NearIndex];
        if (Ulvo::IsNearZero(n))
            n = 0.1f;
        return Projection::Make(values, target);
    }

    M m_Matrix = M::Identity();
    ValueHandle<M> hMatrixOut;
    ValueHandle<float> m_hInputs[Count];
};

// Near 0.01 and far 1000 unless connected; a far of -1 puts the far plane at infinity.
constexpr ProjectionInput NearInput{"Near", "hNear", 0.01f};
constexpr ProjectionInput FarInput{"Far", "hFar", 1000.0f};

// The angle on "Field of View X" (degrees), despite its name, spans bottom to top; the width is
// the height times "Aspect Ratio" (width over height).
struct PerspectiveProjection
{
    static constexpr ProjectionInput Inputs[] = {
        {"Field of View X", "hFOV", 45.0f}, {"Aspect Ratio", "hAspectRatio", 1.3333334f}, NearInput, FarInput};
    static constexpr int KeyOrder[] = {0, 1, 2, 3};
    static constexpr int NearIndex = 2;
    static constexpr const char* Output = "Perspective Matrix (4x4)";

    template <typename M>
    static bool Make(const float (&v)[4], M& target)
    {
        return Ulvo::MakePerspectiveMatrix(v[0], v[1], v[2], v[3], target);
    }
};

// The horizontal angle spans left to right (m[0] = 1 / tan(H / 2)), the vertical one bottom to
// top (m[5] = 1 / tan(V / 2)). The vertical port is made first, while the horizontal handle is
// stored first.
struct TwoAnglePerspectiveProjection
{
    static constexpr ProjectionInput Inputs[] = {{"Vertical Field of View", "hFOV_V", 45.0f},
                                                 {"Horizontal Field of View", "hFOV_H", 45.0f},
                                                 NearInput,
                                                 FarInput};
    static constexpr int KeyOrder[] = {1, 0, 2, 3};
    static constexpr int NearIndex = 2;
    static constexpr const char* Output = "Perspective Matrix (4x4)";

    template <typename M>
    static bool Make(const float (&v)[4], M& target)
    {
        const float n = v[2];
        const float halfWidth = n * Ulvo::TangentOfHalfAngle(v[1]);
        const float halfHeight = n * Ulvo::TangentOfHalfAngle(v[0]);
        return Ulvo::MakeFrustumMatrix(-halfWidth, halfWidth, -halfHeight, halfHeight, n, v[3], target);
    }
};

// The box from (left, bottom, -near) to (right, top, -far) onto the cube from -1 to 1, near to
// depth -1 and far to +1. A far of -1 is an ordinary far plane here.
struct OrthoProjection
{
    static constexpr ProjectionInput Inputs[] = {
        {"Left", "hLeft", -1.0f}, {"Right", "hRight", 1.0f}, {"Top", "hTop", 1.0f}, {"Bottom", "hBottom", -1.0f}, NearInput, FarInput};
    static constexpr int KeyOrder[] = {0, 1, 2, 3, 4, 5};
    static constexpr int NearIndex = 4;
    static constexpr const char* Output = "Ortho Matrix (4x4)";

    template <typename M>
    static bool Make(const float (&v)[6], M& target)
    {
        const float l = v[0], r = v[1], t = v[2], b = v[3], n = v[4], f = v[5];
        if (Ulvo::IsNearZero(r - l) || Ulvo::IsNearZero(t - b) || Ulvo::IsNearZero(f - n))
            return false;
        M m = M::Identity();
        m[0] = 2.0f / (r - l);
        m[5] = 2.0f / (t - b);
        m[10] = -2.0f / (f - n);
        m[12] = -((r + l) / (r - l));
        m[13] = -((b + t) / (t - b));
        m[14] = -((f + n) / (f - n));
        if (!Ulvo::IsFinite(m))
            return false;
        target = m;
        return true;
    }
};

// Each registered name is a class of its own.
template <typename M>
class FilterMatrixPerspective : public ProjectionMatrixFilterT<M, PerspectiveProjection>
{
public:
    using ProjectionMatrixFilterT<M, PerspectiveProjection>::ProjectionMatrixFilterT;
};

template <typename M>
class FilterMatrixPerspective2 : public ProjectionMatrixFilterT<M, TwoAnglePerspectiveProjection>
{
public:
    using ProjectionMatrixFilterT<M, TwoAnglePerspectiveProjection>::ProjectionMatrixFilterT;
};

template <typename M>
class FilterMatrixOrtho : public ProjectionMatrixFilterT<M, OrthoProjection>
{
public:
    using ProjectionMatrixFilterT<M, OrthoProjection>::ProjectionMatrixFilterT;
};

// The view matrix of a camera at "Eye" looking at "LookAt" with "Up" roughly upwards, edited in
// the pane and stored under "vEye", "vCenter" and "vUp"; output "LookAt (4x4)". It is computed
// in the first run after the filter was made, loaded or edited, and flagged in that run. An eye
// on the target or an up along the view gives no view: the previous matrix stays, unflagged,
// and is computed again in each run until the pane gives a view.
template <typename M>
class FilterMatrixLookAt : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMatrixLookAt(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMatrixLookAt() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hMatrixOut, std::make_unique<ValuePort<M>>(PortSettings(Source, "LookAt (4x4)", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool computed = m_bRecompute && ComputeInto(m_Matrix);
        if (computed)
            m_bRecompute = false;
        hMatrixOut->SetData(&m_Matrix, computed);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hMatrixOut", hMatrixOut);
        SerializeValue(serializer, "vEye", vEye);
        SerializeValue(serializer, "vCenter", vCenter);
        SerializeValue(serializer, "vUp", vUp);
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        const std::function<void()> changed = std::bind(&FilterMatrixLookAt::OnParameterChanged, this);
        pane.AddVector("Eye", &vEye, changed);
        pane.AddVector("LookAt", &vCenter, changed);
        pane.AddVector("Up", &vUp, changed);
    }

    void OnParameterChanged() { m_bRecompute = true; }

private:
    using Vector = Ulvo::Vector3f;

    static Vector Cross(const Vector& a, const Vector& b)
    {
        return Vector{{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
    }

    // v times 1 / |v|, the root taken in double of the float sum of squares; false when the
    // length is below the math epsilon (no direction) or the result is not finite.
    static bool Normalise(const Vector& v, Vector& unit)
    {
        const float squares = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const float length = static_cast<float>(std::sqrt(static_cast<double>(squares)));
        if (Ulvo::IsNearZero(length))
            return false;
        const float inverse = 1.0f / length;
        unit = Vector{{v[0] * inverse, v[1] * inverse, v[2] * inverse}};
        return std::isfinite(unit[0]) && std::isfinite(unit[1]) && std::isfinite(unit[2]);
    }

    // The rows of the rotation are the camera's axes x, y, z (z pointing back from the target
    // to the eye); then the eye moves to the origin.
    bool ComputeInto(M& target) const
    {
        Vector x, y, z;
        const Vector back{{vEye[0] - vCenter[0], vEye[1] - vCenter[1], vEye[2] - vCenter[2]}};
        if (!Normalise(back, z) || !Normalise(Cross(vUp, z), x) || !Normalise(Cross(z, x), y))
            return false;

        M rotation = M::Identity();
        for (int column = 0; column < 3; ++column)
        {
            rotation(0, column) = x[column];
            rotation(1, column) = y[column];
            rotation(2, column) = z[column];
        }
        M toEye = M::Identity();
        for (int i = 0; i < 3; ++i)
            toEye(i, 3) = -vEye[i];
        const M m = rotation * toEye;
        if (!Ulvo::IsFinite(m))
            return false;
        target = m;
        return true;
    }

    M m_Matrix = M::Identity();
    ValueHandle<M> hMatrixOut;
    bool m_bRecompute = true;
    Vector vEye{{0.0f, 0.0f, -2.0f}};
    Vector vCenter{{0.0f, 0.0f, 0.0f}};
    Vector vUp{{0.0f, 1.0f, 0.0f}};
};
} // namespace MathFilterPack
