// The math epsilon and the perspective and frustum matrices, against values worked out by hand
// or in double precision.
#include "DiveDedav/Frustum.h"
#include "DiveDedav/MathEpsilon.h"
#include "support/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Ulvo::Matrix44f;
using UlvoTest::ExpectMatrix;

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every element 7, so that a helper which writes anything shows.
Matrix44f Sentinel()
{
    Matrix44f m;
    // None of the expected matrices in these tests holds a 7, so an element the helper leaves
    // alone cannot pass for a computed one, and a refused call can be checked by comparing the
    // whole matrix with a fresh sentinel.
    for (float& element : m.m_Data)
        element = 7.0f;
    return m;
}

struct PerspectiveCase
{
    const char* name;
    float fov, aspect, n, f;
};
} // namespace

TEST(MathEpsilon, IsOneHundredTimesTheSmallestNormalFloatAndCountsStrictlyBelowAsZero)
{
    // The smallest normal float is 2^-126, and 100 / 64 = 1.5625, so one hundred times it is
    // 1.5625 * 2^-120. Both summands and their sum are exact in float, which allows an exact
    // comparison.
    EXPECT_EQ(std::ldexp(1.5f, -120) + std::ldexp(0.0625f, -120), Ulvo::MathEpsilon);
    EXPECT_LT(Ulvo::MathEpsilon, 1.1754944e-36f); // the rounded decimal is one ulp above
    EXPECT_EQ(std::nextafter(Ulvo::MathEpsilon, 1.0f), 1.1754944e-36f);

    // The neighbours one ulp below the epsilon count as zero and the epsilon itself does not, for
    // both signs. NaN must not count as zero either, so a caller cannot rely on this check alone
    // to reject it.
    const struct
    {
        float value;
        bool zero;
    } cases[] = {
        {0.0f, true},
        {-0.0f, true},
        {std::nextafter(Ulvo::MathEpsilon, 0.0f), true},
        {-std::nextafter(Ulvo::MathEpsilon, 0.0f), true},
        {Ulvo::MathEpsilon, false},
        {-Ulvo::MathEpsilon, false},
        {1e-30f, false},
        {kInfinity, false},
        {kNaN, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.zero, Ulvo::IsNearZero(c.value)) << c.value;
}

TEST(Frustum, TheHalfAngleTangentIsTheTangentOfHalfTheDegrees)
{
    // The tolerance grows with the angle, as the tangent does: 1e-7 at 0 degrees, 3e-7 at 90. For
    // -30 it shrinks to about 3.3e-8 but stays positive; an angle of -45 or below would need
    // another formula.
    for (float degrees : {0.0f, 1.0f, 45.0f, 60.0f, 90.0f, 120.0f, -30.0f})
        EXPECT_NEAR(std::tan(degrees * M_PI / 360.0), Ulvo::TangentOfHalfAngle(degrees), 1e-7 * (1.0 + degrees / 45.0))
            << degrees;
    EXPECT_EQ(1.0f, Ulvo::TangentOfHalfAngle(90.0f));
    EXPECT_TRUE(std::isnan(Ulvo::TangentOfHalfAngle(kInfinity)));
}

TEST(Frustum, PerspectiveMatchesTheClosedForm)
{
    const PerspectiveCase cases[] = {
        {"defaults", 45.0f, 1.3333334f, 0.01f, 1000.0f},
        {"square, near 1, far 3", 90.0f, 1.0f, 1.0f, 3.0f},
        {"wide", 60.0f, 2.5f, 0.5f, 20.0f},
        {"far -1.0001 is an ordinary far plane", 45.0f, 1.0f, 1.0f, -1.0001f},
        {"negative near is used as given", 45.0f, 1.0f, -0.5f, 100.0f},
    };
    for (const PerspectiveCase& c : cases)
    {
        // m[5] = 1 / tan(fov / 2), m[0] = m[5] / aspect, m[10] = -(f + n) / (f - n), m[14] = -2fn / (f - n).
        const double scale = 1.0 / std::tan(c.fov * M_PI / 360.0);
        // Widened to double, so that the expected values do not carry the float rounding of the
        // code under test.
        const double n = c.n, f = c.f;
        Matrix44f m = Sentinel();
        ASSERT_TRUE(Ulvo::MakePerspectiveMatrix(c.fov, c.aspect, c.n, c.f, m)) << c.name;
        ExpectMatrix(m,
                     {{0, scale / c.aspect},
                      {5, scale},
                      {10, -(f + n) / (f - n)},
                      {11, -1.0},
                      {14, -2.0 * f * n / (f - n)}},
                     4e-6, c.name);
    }
}

TEST(Frustum, DefaultsAndTheSquareCaseGiveTheirKnownValues)
{
    Matrix44f m;
    ASSERT_TRUE(Ulvo::MakePerspectiveMatrix(45.0f, 1.3333334f, 0.01f, 1000.0f, m));
    ExpectMatrix(m, {{0, 1.8106602}, {5, 2.4142137}, {10, -1.00002}, {11, -1.0}, {14, -0.0200002}}, 1e-6, "defaults");
    EXPECT_EQ(0.0f, m[15]);

    // The tangent of 45 degrees is 1, so both scales are 1; the depth terms are -(3 + 1) / (3 - 1)
    // = -2 and -2 * 3 * 1 / (3 - 1) = -3.
    ASSERT_TRUE(Ulvo::MakePerspectiveMatrix(90.0f, 1.0f, 1.0f, 3.0f, m));
    EXPECT_EQ(1.0f, m[0]);
    EXPECT_EQ(1.0f, m[5]);
    EXPECT_EQ(-2.0f, m[10]);
    EXPECT_EQ(-1.0f, m[11]);
    EXPECT_EQ(-3.0f, m[14]);
    EXPECT_EQ(0.0f, m[8]);
    EXPECT_EQ(0.0f, m[9]);
}

TEST(Frustum, FarMinusOnePutsTheFarPlaneAtInfinity)
{
    for (float n : {0.01f, 0.5f, 1.0f, 3.0f})
    {
        Matrix44f m;
        ASSERT_TRUE(Ulvo::MakePerspectiveMatrix(45.0f, 1.0f, n, -1.0f, m)) << n;
        // With the far plane going to infinity the closed form tends to -1 and -2n. Both limits
        // are expected scaled by 0.999, so near 0.5 gives -0.999 for m[14].
        EXPECT_EQ(-0.999f, m[10]) << n;
        EXPECT_FLOAT_EQ(-1.998f * n, m[14]) << n;
        EXPECT_EQ(-1.0f, m[11]) << n;
    }
}

TEST(Frustum, OffCentreFrustumShiftsTheWindow)
{
    // l = 0, r = 2, b = -1, t = 3, n = 1, f = 3, worked out by hand.
    Matrix44f m = Sentinel();
    // The width is 2 and the height 4, so the scales are 2n / 2 = 1 and 2n / 4 = 0.5, and the
    // shifts are (2 + 0) / 2 = 1 and (3 - 1) / 4 = 0.5. All are exact in float, hence the
    // tolerance of 0.
    ASSERT_TRUE(Ulvo::MakeFrustumMatrix(0.0f, 2.0f, -1.0f, 3.0f, 1.0f, 3.0f, m));
    ExpectMatrix(m, {{0, 1.0}, {5, 0.5}, {8, 1.0}, {9, 0.5}, {10, -2.0}, {11, -1.0}, {14, -3.0}}, 0.0,
                 "off centre");
}

TEST(Frustum, DegenerateInputsAnswerFalseAndLeaveTheTargetUntouched)
{
    // Some of these would divide by zero, as aspect 0 does in m[0] and near equal to far in m[10].
    // Others overflow: twice 3e38 is beyond the largest float, about 3.4e38.
    const PerspectiveCase cases[] = {
        {"aspect 0", 45.0f, 0.0f, 0.01f, 1000.0f},
        {"field of view 0", 0.0f, 1.3333334f, 0.01f, 1000.0f},
        {"near equals far", 45.0f, 1.0f, 1.0f, 1.0f},
        {"near 0", 45.0f, 1.0f, 0.0f, 1000.0f},
        {"aspect NaN", 45.0f, kNaN, 0.01f, 1000.0f},
        {"far infinite", 45.0f, 1.0f, 0.01f, kInfinity},
        {"near huge", 45.0f, 1.0f, 3e38f, 1.0f},
        {"aspect infinite", 45.0f, kInfinity, 0.01f, 1000.0f},
    };
    for (const PerspectiveCase& c : cases)
    {
        Matrix44f m = Sentinel();
        EXPECT_FALSE(Ulvo::MakePerspectiveMatrix(c.fov, c.aspect, c.n, c.f, m)) << c.name;
        EXPECT_EQ(Sentinel(), m) << c.name;
    }

    // The last case has a width that is not zero but 1e-37, below the epsilon of about 1.18e-36,
    // so comparing the planes for equality would not be enough.
    struct Planes
    {
        const char* name;
        float l, r, b, t, n, f;
    } frusta[] = {
        {"left equals right", 1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 3.0f},
        {"top equals bottom", -1.0f, 1.0f, 2.0f, 2.0f, 1.0f, 3.0f},
        {"extent below the epsilon", 0.0f, 1e-37f, -1.0f, 1.0f, 1.0f, 3.0f},
    };
    for (const Planes& c : frusta)
    {
        Matrix44f m = Sentinel();
        EXPECT_FALSE(Ulvo::MakeFrustumMatrix(c.l, c.r, c.b, c.t, c.n, c.f, m)) << c.name;
        EXPECT_EQ(Sentinel(), m) << c.name;
    }
}
