// The transform matrix family: identities, the inverse, translation, scaling, rotations about
// the coordinate axes and the normal matrix, each held by its filter and handed on by pointer.
#pragma once

#include "ValueTraits.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/PortData.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace MathFilterPack
{
// Output "Matrix" points at the identity, stored under "hOutput"; never flagged, since the value
// never changes.
template <typename M>
class FilterMatrixIdentityT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMatrixIdentityT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMatrixIdentityT() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hOutput, std::make_unique<ValuePort<M>>(PortSettings(Source, "Matrix", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override { hOutput->SetData(&m_Matrix, false); }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hOutput", hOutput);
    }

private:
    M m_Matrix = M::Identity();
    ValueHandle<M> hOutput;
};

// The inverse and the normal matrix: in a run whose required input is valid, what Result makes
// of the input's inverse replaces the held matrix and goes out flagged. A singular input throws
// "Matrix is singular" and a result that is not finite is dropped; either way the previous result
// stays and is not flagged. Before the first result the output points at the identity. Result
// names the ports and their keys and makes the result from the inverse.
template <typename M, typename Result>
class InverseFilterT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    using Output = typename Result::Matrix;

    InverseFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hIn, std::make_unique<ValuePort<M>>(PortSettings(Receiving, Result::InputPort, false)));
        AddPort(m_hOut, std::make_unique<ValuePort<Output>>(PortSettings(Source, Result::OutputPort, false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hIn))
            return;
        bool computed = false;
        if (m_hIn->IsValid())
        {
            const Output result = Result::From(Ulvo::InvertMatrix44(*m_hIn->GetData()));
            computed = Ulvo::IsFinite(result);
            if (computed)
                m_Matrix = result;
        }
        m_hOut->SetData(&m_Matrix, computed);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize(Result::InputKey, m_hIn);
        serializer.Serialize(Result::OutputKey, m_hOut);
    }

private:
    Output m_Matrix = Output::Identity();
    ValueHandle<M> m_hIn;
    ValueHandle<Output> m_hOut;
};

// "In" and "Out", the inverse itself.
struct InverseResult
{
    using Matrix = Ulvo::Matrix44f;
    static constexpr const char* InputPort = "In";
    static constexpr const char* OutputPort = "Out";
    static constexpr const char* InputKey = "In";
    static constexpr const char* OutputKey = "Out";
    static Matrix From(const Ulvo::Matrix44f& inverse) { return inverse; }
};

// "In (4x4)" and "Out (3x3)": the transpose of the inverse's upper-left 3x3 block, which turns
// normals along with the transform.
struct NormalMatrixResult
{
    using Matrix = Ulvo::Matrix33f;
    static constexpr const char* InputPort = "In (4x4)";
    static constexpr const char* OutputPort = "Out (3x3)";
    static constexpr const char* InputKey = "hInMatrix";
    static constexpr const char* OutputKey = "hOutMatrix";
    static Matrix From(const Ulvo::Matrix44f& inverse)
    {
        Matrix normal;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                normal(r, c) = inverse(c, r);
        return normal;
    }
};

template <typename M>
class FilterMatrixInvert : public InverseFilterT<M, InverseResult>
{
public:
    using InverseFilterT<M, InverseResult>::InverseFilterT;
};

template <typename M>
class FilterNormalMatrix : public InverseFilterT<M, NormalMatrixResult>
{
public:
    using InverseFilterT<M, NormalMatrixResult>::InverseFilterT;
};

// Translation and Scale: a vector edited in the pane becomes a 4x4 matrix, computed in the first
// run after the filter was made, loaded or edited, and flagged in that run. A vector with a
// non-finite component keeps the previous matrix, unflagged, until the pane gives a finite one.
// Kind names the output, the stored key, the pane label, the initial vector and where the
// vector goes in the identity.
template <typename V, typename Kind>
class MatrixFromVectorFilterT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    MatrixFromVectorFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hMatrixOut, std::make_unique<ValuePort<Ulvo::Matrix44f>>(PortSettings(Source, Kind::Output, false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        bool computed = false;
        if (m_bRecompute)
        {
            Ulvo::Matrix44f m = Ulvo::Matrix44f::Identity();
            Kind::Place(m_vValue, m);
            computed = Ulvo::IsFinite(m);
            if (computed)
            {
                m_Matrix = m;
                m_bRecompute = false;
            }
        }
        hMatrixOut->SetData(&m_Matrix, computed);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hMatrixOut", hMatrixOut);
        SerializeValue(serializer, Kind::Key, m_vValue);
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddVector(Kind::Label, &m_vValue, std::bind(&MatrixFromVectorFilterT::OnParameterChanged, this));
    }

    void OnParameterChanged() { m_bRecompute = true; }

private:
    ValueHandle<Ulvo::Matrix44f> hMatrixOut;
    bool m_bRecompute = true;
    V m_vValue = Kind::template Initial<V>();
    Ulvo::Matrix44f m_Matrix = Ulvo::Matrix44f::Identity();
};

// The translation goes into elements 12, 13 and 14; it starts at (0, 0, 0).
struct TranslationPlacement
{
    static constexpr const char* Output = "Translation (4x4)";
    static constexpr const char* Key = "vTranslation";
    static constexpr const char* Label = "Translation";
    template <typename V>
    static V Initial()
    {
        return V{};
    }
    template <typename V>
    static void Place(const V& v, Ulvo::Matrix44f& m)
    {
        for (int i = 0; i < 3; ++i)
            m(i, 3) = v[i];
    }
};

// The scale goes onto the diagonal; it starts at (1, 1, 1). A zero component stays zero.
struct ScalePlacement
{
    static constexpr const char* Output = "Scale (4x4)";
    static constexpr const char* Key = "vScale";
    static constexpr const char* Label = "Scale";
    template <typename V>
    static V Initial()
    {
        return V{{1, 1, 1}};
    }
    template <typename V>
    static void Place(const V& v, Ulvo::Matrix44f& m)
    {
        for (int i = 0; i < 3; ++i)
            m(i, i) = v[i];
    }
};

template <typename V>
class FilterMatrixTranslation : public MatrixFromVectorFilterT<V, TranslationPlacement>
{
public:
    using MatrixFromVectorFilterT<V, TranslationPlacement>::MatrixFromVectorFilterT;
};

template <typename V>
class FilterMatrixScale : public MatrixFromVectorFilterT<V, ScalePlacement>
{
public:
    using MatrixFromVectorFilterT<V, ScalePlacement>::MatrixFromVectorFilterT;
};

// Input "Scalar" (optional), output "Scale (4x4)": in a run whose input is valid, the uniform
// scale by the input (1 without data; a zero of either sign also means 1) replaces the matrix
// and goes out flagged. A non-finite factor keeps the previous matrix, unflagged. Unconnected,
// the filter hands on the identity and never flags it.
template <typename T>
class FilterMatrixScaleUniform : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMatrixScaleUniform(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMatrixScaleUniform() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hScalarIn, std::make_unique<ValuePort<T>>(PortSettings(Receiving, "Scalar", true)));
        AddPort(hMatrixOut, std::make_unique<ValuePort<Ulvo::Matrix44f>>(PortSettings(Source, "Scale (4x4)", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        bool computed = false;
        if (hScalarIn->IsValid())
        {
            T s = Ulvo::DiveDedav::ValueOr(hScalarIn, T(1));
            if (s == T(0))
                s = T(1);
            computed = std::isfinite(s);
            if (computed)
            {
                m_Matrix = Ulvo::Matrix44f::Identity();
                for (int i = 0; i < 3; ++i)
                    m_Matrix(i, i) = s;
            }
        }
        hMatrixOut->SetData(&m_Matrix, computed);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hScalarIn", hScalarIn);
        serializer.Serialize("hMatrixOut", hMatrixOut);
    }

private:
    ValueHandle<Ulvo::Matrix44f> hMatrixOut;
    ValueHandle<T> hScalarIn;
    Ulvo::Matrix44f m_Matrix = Ulvo::Matrix44f::Identity();
};

// Output "Rotation" (made first) and input "Rotation" (required, an angle in radians): the
// rotation about axis Axis (0 = x, 1 = y, 2 = z), counter-clockwise seen from the axis's positive
// end. It is computed in the first run that has an angle and in every run whose input is valid,
// and flagged then. A non-finite angle keeps the previous matrix, unflagged; until the first
// matrix the output points at the identity.
template <typename M, int Axis>
class FilterMatrixRotation : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMatrixRotation(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMatrixRotation() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hMatrixOut, std::make_unique<ValuePort<M>>(PortSettings(Source, "Rotation", false)));
        AddPort(hRotationIn, std::make_unique<ValuePort<float>>(PortSettings(Receiving, "Rotation", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(hRotationIn))
            return;
        bool computed = false;
        if (m_bRecompute || hRotationIn->IsValid())
        {
            const double angle = *hRotationIn->GetData();
            const float c = static_cast<float>(std::cos(angle));
            const float s = static_cast<float>(std::sin(angle));
            computed = std::isfinite(c) && std::isfinite(s);
            if (computed)
            {
                // The two axes the rotation turns, in right-handed order after Axis.
                constexpr int i = (Axis + 1) % 3;
                constexpr int j = (Axis + 2) % 3;
                m_Matrix = M::Identity();
                m_Matrix(i, i) = c;
                m_Matrix(j, i) = s;
                m_Matrix(i, j) = -s;
                m_Matrix(j, j) = c;
                m_bRecompute = false;
            }
        }
        hMatrixOut->SetData(&m_Matrix, computed);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hMatrixOut", hMatrixOut);
        serializer.Serialize("hRotationIn", hRotationIn);
    }

private:
    static_assert(Axis >= 0 && Axis <= 2, "the axis is x (0), y (1) or z (2)");

    M m_Matrix = M::Identity();
    ValueHandle<M> hMatrixOut;
    ValueHandle<float> hRotationIn;
    bool m_bRecompute = true;
};
} // namespace MathFilterPack
