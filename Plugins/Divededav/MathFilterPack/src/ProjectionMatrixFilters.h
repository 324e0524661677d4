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
// What the three projection filters share. Every input is optional and falls back to its
// default when it carries no data (whatever its valid flag says). The matrix is computed in
// Initialize, so an unconnected filter holds its default projection without ever flagging it,
// and again in every run in which one of the filter's ports is valid; the output is flagged in
// such a run. Inputs that describe no projection (a zero extent or depth, a non-finite element)
// keep the previous matrix and leave the output unflagged, so dragging a value through zero in
// the pane upstream never stops the graph.
template <typename M>
class ProjectionMatrixFilterT : public Ulvo::DiveDedav::Filter
{
public:
    ProjectionMatrixFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}

    void Initialize() override { ComputeInto(m_Matrix); }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool computed = HasChangedPorts() && ComputeInto(m_Matrix);
        hMatrixOut->SetData(&m_Matrix, computed);
    }

protected:
    static constexpr float DefaultNear = 0.01f;
    static constexpr float DefaultFar = 1000.0f;

    // Reads every input, then writes the matrix into target; false, with target untouched,
    // when the inputs describe no projection.
    virtual bool ComputeInto(M& target) const = 0;

    void AddInput(ValueHandle<float>& handle, const std::string& name)
    {
        AddPort(handle, std::make_unique<ValuePort<float>>(
                            Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Receiving, name, true)));
    }
    void AddOutput(const std::string& name)
    {
        AddPort(hMatrixOut, std::make_unique<ValuePort<M>>(
                                  Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, name, false)));
    }

    // A near plane at zero would collapse the frustum: a magnitude below the math epsilon means
    // 0.1. A negative near is used as it is.
    static float NearOf(const ValueHandle<float>& hNear)
    {
        const float n = Ulvo::DiveDedav::ValueOr(hNear, DefaultNear);
        return Ulvo::IsNearZero(n) ? 0.1f : n;
    }

    M m_Matrix = M::Identity();
    ValueHandle<M> hMatrixOut;
};

// "Field of View X" (degrees, despite its name the angle from bottom to top; default 45),
// "Aspect Ratio" (width over height, default 4/3), "Near" (0.01), "Far" (1000; -1 puts the far
// plane at infinity), output "Perspective Matrix (4x4)".
template <typename M>
class FilterMatrixPerspective : public ProjectionMatrixFilterT<M>
{
public:
    using ProjectionMatrixFilterT<M>::ProjectionMatrixFilterT;
    ~FilterMatrixPerspective() override = default;

    void CreatePorts() override
    {
        this->AddInput(hFOV, "Field of View X");
        this->AddInput(hAspectRatio, "Aspect Ratio");
        this->AddInput(hNear, "Near");
        this->AddInput(hFar, "Far");
        this->AddOutput("Perspective Matrix (4x4)");
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hFOV", hFOV);
        serializer.Serialize("hAspectRatio", hAspectRatio);
        serializer.Serialize("hNear", hNear);
        serializer.Serialize("hFar", hFar);
        serializer.Serialize("hMatrixOut", this->hMatrixOut);
    }

private:
    bool ComputeInto(M& target) const override
    {
        using Ulvo::DiveDedav::ValueOr;
        const float fov = ValueOr(hFOV, 45.0f);
        const float aspect = ValueOr(hAspectRatio, 1.3333334f);
        const float n = this->NearOf(hNear);
        const float f = ValueOr(hFar, this->DefaultFar);
        return Ulvo::MakePerspectiveMatrix(fov, aspect, n, f, target);
    }

    ValueHandle<float> hFOV;
    ValueHandle<float> hAspectRatio;
    ValueHandle<float> hNear;
    ValueHandle<float> hFar;
};

// "Vertical Field of View" and "Horizontal Field of View" (degrees, 45 each), "Near", "Far" as
// in the perspective above, output "Perspective Matrix (4x4)". The horizontal angle spans left
// to right (m[0] = 1 / tan(H / 2)), the vertical one bottom to top (m[5] = 1 / tan(V / 2)).
// The vertical port is made first, while the horizontal handle is stored first.
template <typename M>
class FilterMatrixPerspective2 : public ProjectionMatrixFilterT<M>
{
public:
    using ProjectionMatrixFilterT<M>::ProjectionMatrixFilterT;
    ~FilterMatrixPerspective2() override = default;

    void CreatePorts() override
    {
        this->AddInput(hFOV_V, "Vertical Field of View");
        this->AddInput(hFOV_H, "Horizontal Field of View");
        this->AddInput(hNear, "Near");
        this->AddInput(hFar, "Far");
        this->AddOutput("Perspective Matrix (4x4)");
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hFOV_H", hFOV_H);
        serializer.Serialize("hFOV_V", hFOV_V);
        serializer.Serialize("hNear", hNear);
        serializer.Serialize("hFar", hFar);
        serializer.Serialize("hMatrixOut", this->hMatrixOut);
    }

private:
    bool ComputeInto(M& target) const override
    {
        using Ulvo::DiveDedav::ValueOr;
        const float vertical = ValueOr(hFOV_V, 45.0f);
        const float horizontal = ValueOr(hFOV_H, 45.0f);
        const float n = this->NearOf(hNear);
        const float f = ValueOr(hFar, this->DefaultFar);
        const float halfWidth = n * Ulvo::TangentOfHalfAngle(horizontal);
        const float halfHeight = n * Ulvo::TangentOfHalfAngle(vertical);
        return Ulvo::MakeFrustumMatrix(-halfWidth, halfWidth, -halfHeight, halfHeight, n, f, target);
    }

    ValueHandle<float> hFOV_H;
    ValueHandle<float> hFOV_V;
    ValueHandle<float> hNear;
    ValueHandle<float> hFar;
};

// "Left", "Right", "Top", "Bottom" (-1, 1, 1, -1), "Near" (0.01), "Far" (1000), output "Ortho
// Matrix (4x4)": the box maps onto the cube from -1 to 1, near to z -1 and far to z +1.
template <typename M>
class FilterMatrixOrtho : public ProjectionMatrixFilterT<M>
{
public:
    using ProjectionMatrixFilterT<M>::ProjectionMatrixFilterT;
    ~FilterMatrixOrtho() override = default;

    void CreatePorts() override
    {
        this->AddInput(hLeft, "Left");
        this->AddInput(hRight, "Right");
        this->AddInput(hTop, "Top");
        this->AddInput(hBottom, "Bottom");
        this->AddInput(hNear, "Near");
        this->AddInput(hFar, "Far");
        this->AddOutput("Ortho Matrix (4x4)");
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hLeft", hLeft);
        serializer.Serialize("hRight", hRight);
        serializer.Serialize("hTop", hTop);
        serializer.Serialize("hBottom", hBottom);
        serializer.Serialize("hNear", hNear);
        serializer.Serialize("hFar", hFar);
        serializer.Serialize("hMatrixOut", this->hMatrixOut);
    }

private:
    bool ComputeInto(M& target) const override
    {
        using Ulvo::DiveDedav::ValueOr;
        const float l = ValueOr(hLeft, -1.0f);
        const float r = ValueOr(hRight, 1.0f);
        const float t = ValueOr(hTop, 1.0f);
        const float b = ValueOr(hBottom, -1.0f);
        const float n = this->NearOf(hNear);
        const float f = ValueOr(hFar, this->DefaultFar);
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

    ValueHandle<float> hLeft;
    ValueHandle<float> hRight;
    ValueHandle<float> hTop;
    ValueHandle<float> hBottom;
    ValueHandle<float> hNear;
    ValueHandle<float> hFar;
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
