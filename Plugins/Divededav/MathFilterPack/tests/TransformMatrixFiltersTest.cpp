// The transform matrices: their values against hand-worked ones, the identities they must meet
// over random inputs, inputs that give no matrix, a singular input, when they flag their output,
// and what a blueprint file keeps of them.
#include "support/MatrixFilterTestSupport.h"

#include "support/ErrorText.h"

#include <cmath>
#include <random>

namespace
{
using namespace MathFilterPackTest;
using Ulvo::Matrix33f;
using Ulvo::Matrix44f;
using UlvoTest::DistanceFromIdentity;
using UlvoTest::Element;
using UlvoTest::ExpectMatrix;
using UlvoTest::InDouble;

class TransformMatrixFiltersTest : public MatrixFilterTest
{
protected:
    // The delivered matrix, 4x4 or 3x3, against the listed elements (the others zero).
    void ExpectDelivered(const std::vector<Element>& expected, double relative, const std::string& what)
    {
        const Value delivered = Delivered().m_Value;
        if (const auto* m44 = std::get_if<Matrix44f>(&delivered))
            ExpectMatrix(*m44, expected, relative, what);
        else
            ExpectMatrix(std::get<Matrix33f>(delivered), expected, relative, what);
    }

    // The input port's flag cleared, as if the first run found it unflagged.
    void ClearFlagOf(const std::string& input)
    {
        (*FindPort(*m_pFilter, input, false)).Invalidate();
    }

    // The matrix the filter's output points at, read without a run.
    template <typename M>
    M Held()
    {
        return *UlvoTest::DataAt<M>(*m_pFilter, OutputOf(m_pFilter->GetTypeName()));
    }
};

const char* const kRotations[] = {"Matrix44f.RotateX", "Matrix44f.RotateY", "Matrix44f.RotateZ"};

TEST_F(TransformMatrixFiltersTest, TransformsGiveTheirHandWorkedValues)
{
    const float quarter = 1.5707964f; // pi / 2 as a float
    const double c = std::cos(double(quarter));
    const double c90 = std::cos(90.0), s90 = std::sin(90.0);
    Matrix44f shear = Matrix44f::Identity();
    shear[4] = 1; // x += y
    const std::vector<Element> identity44 = {{0, 1}, {5, 1}, {10, 1}, {15, 1}};
    const std::vector<Element> identity33 = {{0, 1}, {4, 1}, {8, 1}};
    const struct
    {
        const char* what;
        const char* filter;
        std::vector<Setting> settings;
        std::vector<Element> expected;
        double relative;
    } cases[] = {
        {"4x4", "Matrix44f.Identity", {}, identity44, 0.0},
        {"3x3", "Matrix33f.Identity", {}, identity33, 0.0},
        {"of a translation", "Matrix44f.Invert", {{"In", Translation(5, 6, 7)}}, {{0, 1}, {5, 1}, {10, 1}, {15, 1}, {12, -5}, {13, -6}, {14, -7}}, 1e-6},
        {"of a scale", "Matrix44f.Invert", {{"In", Diagonal(2, 4, 0.5f)}}, {{0, 0.5}, {5, 0.25}, {10, 2}, {15, 1}}, 0.0},
        {"of a scale by 2", "Matrix33f.NormalMatrix", {{"In (4x4)", Diagonal(2, 2, 2)}}, {{0, 0.5}, {4, 0.5}, {8, 0.5}}, 0.0},
        {"of a translation", "Matrix33f.NormalMatrix", {{"In (4x4)", Translation(1, 2, 3)}}, identity33, 0.0},
        {"of a scale and a translation", "Matrix33f.NormalMatrix", {{"In (4x4)", Matrix44({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1})}}, {{0, 0.5}, {4, 0.25}, {8, 0.125}}, 0.0},
        // x' = x + y: normals turn the other way, n' = (nx, ny - nx, nz), so row 1 of column 0 is -1.
        {"of a shear", "Matrix33f.NormalMatrix", {{"In (4x4)", shear}}, {{0, 1}, {1, -1}, {4, 1}, {8, 1}}, 0.0},
        {"0 means 1", "Matrix44f.ScaleUniform", {{"Scalar", 0.0f}}, identity44, 0.0},
        {"-0 means 1", "Matrix44f.ScaleUniform", {{"Scalar", -0.0f}}, identity44, 0.0},
        {"2", "Matrix44f.ScaleUniform", {{"Scalar", 2.0f}}, {{0, 2}, {5, 2}, {10, 2}, {15, 1}}, 0.0},
        {"-3", "Matrix44f.ScaleUniform", {{"Scalar", -3.0f}}, {{0, -3}, {5, -3}, {10, -3}, {15, 1}}, 0.0},
        {"a quarter turn", "Matrix44f.RotateX", {{"Rotation", quarter}}, {{0, 1}, {5, c}, {6, 1}, {9, -1}, {10, c}, {15, 1}}, 1e-6},
        {"a quarter turn", "Matrix44f.RotateY", {{"Rotation", quarter}}, {{0, c}, {2, -1}, {5, 1}, {8, 1}, {10, c}, {15, 1}}, 1e-6},
        {"a quarter turn", "Matrix44f.RotateZ", {{"Rotation", quarter}}, {{0, c}, {1, 1}, {4, -1}, {5, c}, {10, 1}, {15, 1}}, 1e-6},
        {"90 is radians", "Matrix44f.RotateZ", {{"Rotation", 90.0f}}, {{0, c90}, {1, s90}, {4, -s90}, {5, c90}, {10, 1}, {15, 1}}, 1e-6},
        {"(1, -2, 3)", "Matrix44f.Translation", {{"Translation", Vec<float, 3>(1, -2, 3)}}, {{0, 1}, {5, 1}, {10, 1}, {15, 1}, {12, 1}, {13, -2}, {14, 3}}, 0.0},
        {"(2, 0, -4): a zero stays", "Matrix44f.Scale", {{"Scale", Vec<float, 3>(2, 0, -4)}}, {{0, 2}, {10, -4}, {15, 1}}, 0.0},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::string(row.filter) + " " + row.what);
        WireFor(row.filter, row.settings);
        Apply(row.settings);
        Run();
        ExpectDelivered(row.expected, row.relative, row.what);
    }
}

// Over seeded random well-conditioned matrices and angles: the inverse times the matrix, the
// normal matrix times the transposed 3x3 block, and a turn times the opposite turn are the
// identity.
TEST_F(TransformMatrixFiltersTest, InversesNormalMatricesAndOppositeTurnsCancel)
{
    std::mt19937 random(46);
    std::uniform_real_distribution<float> element(-1.0f, 1.0f), shift(-10.0f, 10.0f), angle(-10.0f, 10.0f);
    // Diagonally dominant, so far from singular.
    const auto wellConditioned = [&](bool affine) {
        Matrix44f m;
        for (float& e : m.m_Data)
            e = element(random);
        for (int i = 0; i < 4; ++i)
            m(i, i) += m(i, i) < 0 ? -4.0f : 4.0f;
        if (affine)
        {
            m(3, 0) = m(3, 1) = m(3, 2) = 0.0f;
            m(3, 3) = 1.0f;
            for (int i = 0; i < 3; ++i)
                m(i, 3) = shift(random);
        }
        return m;
    };

    WireFor("Matrix44f.Invert", {{"In", Matrix44f()}});
    for (int i = 0; i < 40; ++i)
    {
        const Matrix44f m = wellConditioned(false);
        Feed("In", m);
        Run();
        EXPECT_LT(DistanceFromIdentity(InDouble(Matrix44Out()) * InDouble(m)), 1e-5) << "case " << i;
    }

    WireFor("Matrix33f.NormalMatrix", {{"In (4x4)", Matrix44f()}});
    for (int i = 0; i < 40; ++i)
    {
        const Matrix44f m = wellConditioned(true);
        Feed("In (4x4)", m);
        Run();
        Ulvo::MatrixT<double, 3, 3> transposedBlock;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                transposedBlock(r, c) = m(c, r);
        const Matrix33f normal = std::get<Matrix33f>(Delivered().m_Value);
        EXPECT_LT(DistanceFromIdentity(InDouble(normal) * transposedBlock), 1e-5) << "case " << i;
    }

    for (const char* rotation : kRotations)
    {
        WireFor(rotation, {{"Rotation", 0.0f}});
        for (int i = 0; i < 20; ++i)
        {
            const float a = angle(random);
            Feed("Rotation", a);
            Run();
            const Matrix44f turn = Matrix44Out();
            Feed("Rotation", -a);
            Run();
            EXPECT_LT(DistanceFromIdentity(InDouble(turn) * InDouble(Matrix44Out())), 1e-6) << rotation << " " << a;
        }
    }
}

// Each input that gives no finite matrix keeps the previous one, unflagged, without an
// exception; a good input afterwards computes again.
TEST_F(TransformMatrixFiltersTest, InputsThatGiveNoFiniteMatrixKeepThePreviousOne)
{
    Matrix44f withNaN = Matrix44f::Identity();
    withNaN[6] = kNaN;
    // A pivot below the smallest normal float: its inverse overflows.
    const Matrix44f tiny = Diagonal(1e-39f, 1.0f, 1.0f);
    std::vector<DegenerateCase> cases = {
        {"infinite", "Matrix44f.ScaleUniform", {{"Scalar", 3.0f}}, {{"Scalar", kInfinity}}, {{"Scalar", 0.5f}}},
        {"minus infinite", "Matrix44f.ScaleUniform", {{"Scalar", 3.0f}}, {{"Scalar", -kInfinity}}, {{"Scalar", 0.5f}}},
        {"NaN", "Matrix44f.ScaleUniform", {{"Scalar", 3.0f}}, {{"Scalar", kNaN}}, {{"Scalar", 0.5f}}},
        {"NaN", "Matrix44f.Translation", {{"Translation", Vec<float, 3>(1, 2, 3)}}, {{"Translation", Vec<float, 3>(kNaN, 0, 0)}}, {{"Translation", Vec<float, 3>(4, 5, 6)}}},
        {"infinite", "Matrix44f.Scale", {{"Scale", Vec<float, 3>(1, 2, 3)}}, {{"Scale", Vec<float, 3>(1, kInfinity, 1)}}, {{"Scale", Vec<float, 3>(4, 5, 6)}}},
        {"an element NaN", "Matrix44f.Invert", {{"In", Translation(1, 2, 3)}}, {{"In", withNaN}}, {{"In", Diagonal(2, 2, 2)}}},
        {"an inverse beyond float", "Matrix44f.Invert", {{"In", Translation(1, 2, 3)}}, {{"In", tiny}}, {{"In", Diagonal(2, 2, 2)}}},
        {"an element NaN", "Matrix33f.NormalMatrix", {{"In (4x4)", Diagonal(4, 4, 4)}}, {{"In (4x4)", withNaN}}, {{"In (4x4)", Diagonal(2, 2, 2)}}},
        {"an inverse beyond float", "Matrix33f.NormalMatrix", {{"In (4x4)", Diagonal(4, 4, 4)}}, {{"In (4x4)", tiny}}, {{"In (4x4)", Diagonal(2, 2, 2)}}},
    };
    for (const char* rotation : kRotations)
        for (float bad : {kInfinity, -kInfinity, kNaN})
            cases.push_back({std::to_string(bad), rotation, {{"Rotation", 0.5f}}, {{"Rotation", bad}}, {{"Rotation", 1.0f}}});
    ExpectDegenerateCasesKeepTheMatrix(cases);
}

// A singular input throws "Matrix is singular" and leaves the previous result where the output
// points, unflagged. (The run stops at the throw, so the next one finds the input still flagged.)
TEST_F(TransformMatrixFiltersTest, ASingularInputThrowsAndKeepsThePreviousResult)
{
    const struct
    {
        const char* filter;
        const char* input;
    } cases[] = {
        {"Matrix44f.Invert", "In"},
        {"Matrix33f.NormalMatrix", "In (4x4)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        WireFor(c.filter, {{c.input, Matrix44f()}});
        Feed(c.input, Diagonal(2, 4, 8));
        Run();
        const Seen previous = Delivered();
        ASSERT_TRUE(previous.m_bValid);

        for (const Matrix44f& singular : {Matrix44f(), Matrix44({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1})})
        {
            Feed(c.input, singular);
            EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
            const Value held = std::holds_alternative<Matrix44f>(previous.m_Value) ? Value(Held<Matrix44f>())
                                                                                   : Value(Held<Matrix33f>());
            EXPECT_EQ(previous.m_Value, held) << "the previous result stays";
            EXPECT_FALSE(FindPort(*m_pFilter, OutputOf(c.filter), true)->IsValid());
        }

        // A good input afterwards computes again.
        Feed(c.input, Diagonal(4, 4, 4));
        ASSERT_NO_THROW(Run());
        EXPECT_TRUE(Delivered().m_bValid);
        EXPECT_EQ(previous.m_pData, Delivered().m_pData);
        EXPECT_NE(previous.m_Value, Delivered().m_Value);
    }
}

TEST_F(TransformMatrixFiltersTest, IdentitiesAreNeverFlagged)
{
    for (const char* filter : {"Matrix44f.Identity", "Matrix33f.Identity"})
    {
        SCOPED_TRACE(filter);
        WireFor(filter, {});
        for (int run = 0; run < 3; ++run)
        {
            Run();
            EXPECT_NE(nullptr, Delivered().m_pData);
            EXPECT_FALSE(Delivered().m_bValid);
        }
    }
}

// Input-driven filters compute in the runs whose input is valid; before the first one the output
// points at the identity. Unconnected, the uniform scale hands on the identity, never flagged.
TEST_F(TransformMatrixFiltersTest, InputDrivenFiltersComputeWhenTheirInputIsValid)
{
    const struct
    {
        const char* filter;
        const char* input;
        Value first;
        Value second;
        Value identity;
    } cases[] = {
        {"Matrix44f.Invert", "In", Diagonal(2, 2, 2), Diagonal(4, 4, 4), Matrix44f::Identity()},
        {"Matrix33f.NormalMatrix", "In (4x4)", Diagonal(2, 2, 2), Diagonal(4, 4, 4), Matrix33f::Identity()},
        {"Matrix44f.ScaleUniform", "Scalar", 2.0f, 4.0f, Matrix44f::Identity()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        WireFor(c.filter, {{c.input, c.first}});
        Feed(c.input, c.first, false);
        ClearFlagOf(c.input);
        Run();
        EXPECT_FALSE(Delivered().m_bValid);
        EXPECT_EQ(c.identity, Delivered().m_Value);

        Feed(c.input, c.first, true);
        Run();
        EXPECT_TRUE(Delivered().m_bValid);
        const Value computed = Delivered().m_Value;
        EXPECT_NE(c.identity, computed);

        Feed(c.input, c.second, false);
        Run();
        EXPECT_FALSE(Delivered().m_bValid);
        EXPECT_EQ(computed, Delivered().m_Value);
    }

    WireFor("Matrix44f.ScaleUniform", {});
    for (int run = 0; run < 2; ++run)
    {
        Run();
        EXPECT_FALSE(Delivered().m_bValid);
        EXPECT_EQ(Matrix44f::Identity(), Matrix44Out());
    }
}

// A rotation computes in its first run even with its input unflagged, then only when the input
// is valid. A first run whose input carries no data does nothing: the identity stays and is
// computed in the next run that has an angle.
TEST_F(TransformMatrixFiltersTest, ARotationComputesInItsFirstRunWithAnAngleThenOnAValidInput)
{
    for (const char* rotation : kRotations)
    {
        SCOPED_TRACE(rotation);
        WireFor(rotation, {{"Rotation", 0.0f}});
        Feed("Rotation", 0.5f, false);
        ClearFlagOf("Rotation");
        Run();
        EXPECT_TRUE(Delivered().m_bValid);
        const Matrix44f half = Matrix44Out();
        EXPECT_NEAR(std::cos(0.5), (half[0] + half[5] + half[10] - 1.0) / 2.0, 1e-7) << "the trace";

        Feed("Rotation", 1.0f, false);
        Run();
        EXPECT_FALSE(Delivered().m_bValid);
        EXPECT_EQ(half, Matrix44Out());
        Feed("Rotation", 1.0f, true);
        Run();
        EXPECT_TRUE(Delivered().m_bValid);
        EXPECT_NE(half, Matrix44Out());

        WireFor(rotation, {{"Rotation", 0.0f}});
        FeedNothing("Rotation");
        ASSERT_NO_THROW(Run());
        ASSERT_NO_THROW(Run());
        EXPECT_EQ(nullptr, Delivered().m_pData) << "nothing handed on";
        Feed("Rotation", 0.5f, false);
        Run();
        EXPECT_TRUE(Delivered().m_bValid) << "the first run with an angle computes";
        EXPECT_EQ(half, Matrix44Out());
    }
}

// Translation and scale compute in their first run and after each pane edit, flagged then only;
// two edits before a run give one flagged run with the second value.
TEST_F(TransformMatrixFiltersTest, PaneDrivenFiltersComputeInTheFirstRunAndAfterEachEdit)
{
    const struct
    {
        const char* filter;
        const char* label;
        int element; // where the x component goes
        float initial;
    } cases[] = {
        {"Matrix44f.Translation", "Translation", 12, 0.0f},
        {"Matrix44f.Scale", "Scale", 0, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        WireFor(c.filter, {});
        Run();
        EXPECT_TRUE(Delivered().m_bValid);
        EXPECT_EQ(Matrix44f::Identity(), Matrix44Out());
        Run();
        EXPECT_FALSE(Delivered().m_bValid);

        UlvoTest::RecordingInstrumenter& pane = Pane();
        ASSERT_EQ(std::vector<std::string>{c.label}, pane.Labels());
        EXPECT_EQ("AddVector", pane.Row(c.label).m_sKind);
        EXPECT_EQ((Vec<float, 3>(c.initial, c.initial, c.initial)), pane.Bound<Ulvo::Vector3f>(c.label));
        pane.Set(c.label, Vec<float, 3>(5, 6, 7));
        pane.Set(c.label, Vec<float, 3>(8, 6, 7));
        Run();
        EXPECT_TRUE(Delivered().m_bValid);
        EXPECT_EQ(8.0f, Matrix44Out()[c.element]);
        Run();
        EXPECT_FALSE(Delivered().m_bValid);
        EXPECT_EQ(8.0f, Matrix44Out()[c.element]);
    }
}

// A scale whose file holds "vScale" (2, 3, 4) delivers that scale, flagged, in its first run.
TEST_F(TransformMatrixFiltersTest, AScaleLoadedFromAFileDeliversItsStoredVector)
{
    WireFor("Matrix44f.Scale", {});
    TiXmlDocument document;
    SaveAndReload(document, [](TiXmlDocument& file) {
        TiXmlElement* scale = SavedUserData(file, "Matrix44f.Scale").FirstChildElement("vScale");
        ASSERT_NE(nullptr, scale);
        const char* values[] = {"2", "3", "4"};
        int i = 0;
        for (const char* component : {"x", "y", "z"})
            scale->FirstChildElement(component)->SetAttribute("value", values[i++]);
    });
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    ExpectMatrix(Matrix44Out(), {{0, 2}, {5, 3}, {10, 4}, {15, 1}}, 0.0, "loaded");
}

// The keys each filter stores, in order; only translation and scale show a pane.
TEST_F(TransformMatrixFiltersTest, KeysAreTheirOwn)
{
    const struct
    {
        const char* filter;
        std::vector<std::string> keys;
        bool pane;
    } cases[] = {
        {"Matrix44f.Identity", {"hOutput"}, false},
        {"Matrix33f.Identity", {"hOutput"}, false},
        {"Matrix44f.Invert", {"In", "Out"}, false},
        {"Matrix44f.Translation", {"hMatrixOut", "vTranslation"}, true},
        {"Matrix44f.Scale", {"hMatrixOut", "vScale"}, true},
        {"Matrix44f.ScaleUniform", {"hScalarIn", "hMatrixOut"}, false},
        {"Matrix44f.RotateX", {"hMatrixOut", "hRotationIn"}, false},
        {"Matrix44f.RotateY", {"hMatrixOut", "hRotationIn"}, false},
        {"Matrix44f.RotateZ", {"hMatrixOut", "hRotationIn"}, false},
        {"Matrix33f.NormalMatrix", {"hInMatrix", "hOutMatrix"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        WireFor(c.filter, {});
        EXPECT_EQ(c.pane, !Pane().Labels().empty());
        TiXmlDocument document;
        SaveAndReload(document);
        EXPECT_EQ(c.keys, SavedKeys(document, c.filter));
    }

    // The rotation's two ports of one name keep their edges apart.
    WireFor("Matrix44f.RotateZ", {{"Rotation", 0.0f}});
    Feed("Rotation", 1.5707964f);
    TiXmlDocument document;
    SaveAndReload(document);
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    EXPECT_EQ(1.0f, Matrix44Out()[1]);
}
} // namespace
