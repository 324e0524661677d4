// The 4x4 inverse with its pivot rule, the normal matrix, and column-major matrix products.
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/NormalMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
using Ulvo::Matrix44f;

Matrix44f FromElements(std::initializer_list<float> elements)
{
    Matrix44f m;
    int i = 0;
    for (float e : elements)
        m[i++] = e;
    return m;
}

void ExpectIdentityWithin(const Matrix44f& m, float tolerance)
{
    const Matrix44f identity = Matrix44f::Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(identity[i], m[i], tolerance) << "element " << i;
}

std::string SingularText(const Matrix44f& m)
{
    try
    {
        Ulvo::InvertMatrix44(m);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "(nothing thrown)";
}
} // namespace

TEST(InvertMatrix44, ProductWithTheInputIsTheIdentity)
{
    const Matrix44f cases[] = {
        // Lines (1,0,0,0), (5,1,0,0), (2,0,1,0), (0,0,0,1): column 0 pivots on line 2.
        FromElements({1, 0, 0, 0, 5, 1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1}),
        // A permutation: every diagonal starts at zero, so every step needs an exchange.
        FromElements({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0}),
        // Rotation about z by 30 degrees with a translation and a scale.
        FromElements({0.8660254f, 0.5f, 0, 0, -1.0f, 1.7320508f, 0, 0, 0, 0, 3, 0, 4, -2, 7, 1}),
    };
    for (const Matrix44f& m : cases)
    {
        const Matrix44f inverse = Ulvo::InvertMatrix44(m);
        ExpectIdentityWithin(m * inverse, 1e-6f);
        ExpectIdentityWithin(inverse * m, 1e-6f);
    }
}

TEST(InvertMatrix44, PivotIsTheLastLineBeatingTheDiagonal)
{
    // Column 0 of the lines holds 1, 3, 2, 0. The rule picks line 2 (2 beats the diagonal's
    // 1 and comes last), and every later step divides by a power of two too, so the
    // result is exact. The largest (3) or the first line beating the diagonal would
    // divide by 3 and round.
    const Matrix44f m = FromElements({1, 0, -3, 1, 3, -2, -1, 3, 2, 0, -3, -3, 0, 0, -1, 3});
    const Matrix44f exact = FromElements({-3, 0, 2, 3, -4.5f, -0.5f, 3, 5, -1.5f, 0, 0.75f, 1.25f, -0.5f, 0, 0.25f, 0.75f});
    const Matrix44f inverse = Ulvo::InvertMatrix44(m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(exact[i], inverse[i]) << "element " << i;
    EXPECT_EQ(Matrix44f::Identity(), m * inverse);
}

TEST(InvertMatrix44, ZeroColumnOrRowIsSingular)
{
    for (int k = 0; k < 4; ++k)
    {
        Matrix44f column = FromElements({2, 1, 0, 0, 1, 3, 0, 1, 0, 1, 4, 0, 1, 0, 0, 5});
        Matrix44f row = column;
        for (int n = 0; n < 4; ++n)
        {
            column(n, k) = n % 2 ? -0.0f : 0.0f;
            row(k, n) = 0.0f;
        }
        EXPECT_EQ("Matrix is singular", SingularText(column)) << "column " << k;
        EXPECT_EQ("Matrix is singular", SingularText(row)) << "row " << k;
    }
}

TEST(InvertMatrix44, AllNaNDoesNotThrowAndGivesNaN)
{
    Matrix44f m;
    for (float& e : m.m_Data)
        e = std::numeric_limits<float>::quiet_NaN();
    Matrix44f inverse;
    ASSERT_NO_THROW(inverse = Ulvo::InvertMatrix44(m));
    for (float e : inverse.m_Data)
        EXPECT_TRUE(std::isnan(e));
}

TEST(MatrixT, ColumnMajorProducts)
{
    // [[1,2],[3,4]] * [[0,1],[1,0]] = [[2,1],[4,3]], each stored column by column.
    Ulvo::MatrixT<int, 2, 2> a;
    Ulvo::MatrixT<int, 2, 2> b;
    a.m_Data[0] = 1, a.m_Data[1] = 3, a.m_Data[2] = 2, a.m_Data[3] = 4;
    b.m_Data[0] = 0, b.m_Data[1] = 1, b.m_Data[2] = 1, b.m_Data[3] = 0;
    const Ulvo::MatrixT<int, 2, 2> ab = a * b;
    const int expected[] = {2, 4, 1, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], ab.m_Data[i]);
    EXPECT_EQ(2, ab(0, 0));
    EXPECT_EQ(1, ab(0, 1));

    // Translation sits in elements 12, 13, 14 and moves a point (w = 1), not a direction.
    Matrix44f translate = Matrix44f::Identity();
    translate[12] = 1, translate[13] = 2, translate[14] = 3;
    Matrix44f scale = Matrix44f::Identity();
    scale(0, 0) = 2, scale(1, 1) = 2, scale(2, 2) = 2;
    Ulvo::MatrixT<float, 4, 1> point;
    point.m_Data[0] = 10, point.m_Data[1] = 20, point.m_Data[2] = 30, point.m_Data[3] = 1;
    const struct
    {
        Matrix44f transform;
        float w;
        float x, y, z;
    } cases[] = {
        {translate, 1, 11, 22, 33},
        {translate, 0, 10, 20, 30},
        {scale * translate, 1, 22, 44, 66},
        {translate * scale, 1, 21, 42, 63},
    };
    for (const auto& c : cases)
    {
        point.m_Data[3] = c.w;
        const Ulvo::MatrixT<float, 4, 1> moved = c.transform * point;
        EXPECT_EQ(c.x, moved[0]);
        EXPECT_EQ(c.y, moved[1]);
        EXPECT_EQ(c.z, moved[2]);
        EXPECT_EQ(c.w, moved[3]);
    }

    Ulvo::Matrix33f rotate; // 90 degrees about z: x goes to y
    rotate(0, 1) = -1, rotate(1, 0) = 1, rotate(2, 2) = 1;
    Ulvo::MatrixT<float, 3, 1> x;
    x.m_Data[0] = 1;
    const Ulvo::MatrixT<float, 3, 1> y = rotate * x;
    EXPECT_EQ(0.0f, y[0]);
    EXPECT_EQ(1.0f, y[1]);
}

TEST(MatrixT, IsFiniteAnswersWhetherNoElementIsInfiniteOrNaN)
{
    EXPECT_TRUE(Ulvo::IsFinite(Matrix44f::Identity()));
    EXPECT_TRUE(Ulvo::IsFinite(Ulvo::Matrix33f()));
    EXPECT_TRUE(Ulvo::IsFinite(FromElements({std::numeric_limits<float>::max(), -0.0f, 1e-45f})));
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()})
        for (int i : {0, 7, 15})
        {
            Matrix44f m = Matrix44f::Identity();
            m[i] = bad;
            EXPECT_FALSE(Ulvo::IsFinite(m)) << bad << " at " << i;
        }
}

// x' = 2x + y + 1, y' = 4y + 2, z' = 8z + 3: the inverse's 3x3 block is ((1/2, -1/8, 0), (0, 1/4, 0),
// (0, 0, 1/8)) by rows, and the normal matrix its transpose, so a normal's x feeds its y, not the
// other way round. The translation plays no part.
TEST(NormalMatrix, IsTheTransposeOfTheInversesBlock)
{
    Matrix44f transform = Matrix44f::Identity();
    transform(0, 0) = 2.0f;
    transform(0, 1) = 1.0f;
    transform(1, 1) = 4.0f;
    transform(2, 2) = 8.0f;
    transform(0, 3) = 1.0f;
    transform(1, 3) = 2.0f;
    transform(2, 3) = 3.0f;
    const float expected[3][3] = {{0.5f, 0.0f, 0.0f}, {-0.125f, 0.25f, 0.0f}, {0.0f, 0.0f, 0.125f}};
    const Ulvo::Matrix33f normal = Ulvo::NormalMatrixOf(transform);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(expected[row][column], normal(row, column)) << row << ", " << column;

    EXPECT_THROW(Ulvo::NormalMatrixOf(Matrix44f()), std::runtime_error);
}
