// Quaternions: axis and angle, the Hamilton product, the rotation matrix and back, and the
// "x", "y", "z", "w" element form.
#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/QuaternionT.h"
#include "support/ErrorText.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using Quat = Ulvo::QuaternionT<float>;
using Ulvo::Vector3f;

// Within one unit in the last place of the expected float.
void ExpectWithinUlp(float expected, float actual, const char* what)
{
    EXPECT_GE(actual, std::nextafter(expected, -INFINITY)) << what;
    EXPECT_LE(actual, std::nextafter(expected, INFINITY)) << what;
}

// The rotation matrix of a unit quaternion, from the textbook formula in double.
double Rotation(const Quat& q, int row, int column)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    return r[row][column];
}

void ExpectSameUpToSign(const Quat& expected, const Quat& actual, float tolerance)
{
    const float sign = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w < 0
                           ? -1.0f
                           : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance);
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance);
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance);
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance);
}

Quat RandomUnit(std::mt19937& random)
{
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    Quat q(component(random), component(random), component(random), component(random));
    return q.Normalize();
}

TEST(Quaternion, FromAxisAngle)
{
    const Quat quarter = Quat::FromAxisAngle(Vector3f{{0.0f, 1.0f, 0.0f}}, 90.0f);
    EXPECT_EQ(0.0f, quarter.x);
    ExpectWithinUlp(0.70710677f, quarter.y, "y");
    EXPECT_EQ(0.0f, quarter.z);
    ExpectWithinUlp(0.70710677f, quarter.w, "w");

    // Angle 0 and a zero axis give the identity.
    EXPECT_EQ(Quat(), Quat::FromAxisAngle(Vector3f{{1.0f, 0.0f, 0.0f}}, 0.0f));
    EXPECT_EQ(Quat(0.0f, 0.0f, 0.0f, 1.0f), Quat::FromAxisAngle(Vector3f{{0.0f, 0.0f, 0.0f}}, 0.0f));
    // An axis that is not unit is normalised with the rest.
    const Quat scaled = Quat::FromAxisAngle(Vector3f{{0.0f, 0.0f, 3.0f}}, 60.0f);
    EXPECT_NEAR(1.0, std::sqrt(double(scaled.z) * scaled.z + double(scaled.w) * scaled.w), 1e-6);
}

TEST(Quaternion, NormalizeTurnsZeroIntoTheIdentity)
{
    struct Case
    {
        Quat q;
        Quat expected;
    };
    const Case cases[] = {
        {Quat(0, 0, 0, 0), Quat()},
        {Quat(1e-37f, 0, 0, 0), Quat()}, // below 100 x the smallest normal float
        {Quat(0, 0, 0, -2.0f), Quat(0, 0, 0, -1.0f)},
        {Quat(3.0f, 0, 4.0f, 0), Quat(0.6f, 0, 0.8f, 0)},
    };
    for (const Case& c : cases)
    {
        Quat q = c.q;
        EXPECT_EQ(&q, &q.Normalize());
        EXPECT_EQ(c.expected, q) << c.q.x << " " << c.q.w;
    }
}

TEST(Quaternion, HamiltonProduct)
{
    const Quat i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), one;
    struct Case
    {
        Quat a, b, product;
    };
    const Case cases[] = {
        {i, j, k},
        {j, i, Quat(0, 0, -1, 0)},
        {j, k, i},
        {k, i, j},
        {i, i, Quat(0, 0, 0, -1)},
        {one, k, k},
        {Quat(1, 2, 3, 4), Quat(5, 6, 7, 8), Quat(24, 48, 48, -6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.product, c.a * c.b);
}

TEST(Quaternion, MatrixLayoutIsColumnByColumn)
{
    // A quarter turn about z takes x to y: R10 = 1 (element 1), R01 = -1 (element 4).
    const Ulvo::Matrix44f m = Quat::FromAxisAngle(Vector3f{{0, 0, 1}}, 90.0f).ToMatrix();
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(expected[e], m[e], 1e-6f) << "element " << e;
}

TEST(Quaternion, UnitQuaternionsSurviveTheMatrixAndBack)
{
    std::mt19937 random(19);
    for (int n = 0; n < 200; ++n)
    {
        const Quat q = RandomUnit(random);
        const Ulvo::Matrix44f m = q.ToMatrix();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(Rotation(q, row, column), m(row, column), 1e-6);
        EXPECT_EQ(1.0f, m[15]);
        EXPECT_EQ(0.0f, m[3]);
        EXPECT_EQ(0.0f, m[12]);
        ExpectSameUpToSign(q, Quat(m), 1e-5f);
    }
}

TEST(Quaternion, ScaleDoesNotChangeTheRotation)
{
    std::mt19937 random(7);
    for (int n = 0; n < 50; ++n)
    {
        const Quat q = RandomUnit(random);
        for (float scale : {2.0f, 0.5f, -3.0f, 1e-3f})
        {
            const Ulvo::Matrix44f scaled = Quat(q.x * scale, q.y * scale, q.z * scale, q.w * scale).ToMatrix();
            const Ulvo::Matrix44f unit = q.ToMatrix();
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(unit[e], scaled[e], 1e-6f) << "scale " << scale << " element " << e;
        }
    }
}

TEST(Quaternion, ZeroQuaternionGivesTheIdentityMatrix)
{
    for (const Quat& q : {Quat(0, 0, 0, 0), Quat(1e-19f, -1e-19f, 0, 1e-19f)})
        EXPECT_EQ(Ulvo::Matrix44f::Identity(), q.ToMatrix());
}

TEST(Quaternion, MatrixConstructorTakesItsBranchesInOrder)
{
    // A half turn about x has trace -1 and equal M11 and M22: the last branch.
    struct Case
    {
        const char* what;
        Quat rotation;
        Quat expected;
    };
    const Case cases[] = {
        {"identity (trace)", Quat(), Quat()},
        {"half turn about x (last)", Quat::FromAxisAngle(Vector3f{{1, 0, 0}}, 180.0f), Quat(1, 0, 0, 0)},
        {"half turn about y (M11 > M00)", Quat::FromAxisAngle(Vector3f{{0, 1, 0}}, 180.0f), Quat(0, 1, 0, 0)},
        {"half turn about z (M22 > M11)", Quat::FromAxisAngle(Vector3f{{0, 0, 1}}, 180.0f), Quat(0, 0, 1, 0)},
        {"quarter turn about x", Quat::FromAxisAngle(Vector3f{{1, 0, 0}}, 90.0f),
         Quat(0.70710677f, 0, 0, 0.70710677f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectSameUpToSign(c.expected, Quat(c.rotation.ToMatrix()), 1e-6f);
    }
    // The last branch for an exact matrix of a half turn about x: (1, 0, 0, 0).
    Ulvo::Matrix44f halfTurn = Ulvo::Matrix44f::Identity();
    halfTurn(1, 1) = -1.0f;
    halfTurn(2, 2) = -1.0f;
    ExpectSameUpToSign(Quat(1, 0, 0, 0), Quat(halfTurn), 0.0f);

    // A block that is no rotation and whose branch root would be imaginary gives the identity.
    Ulvo::Matrix44f odd = Ulvo::Matrix44f::Identity();
    odd(0, 0) = 3.0f;
    odd(1, 1) = -2.0f;
    odd(2, 2) = -1.5f;
    EXPECT_EQ(Quat(), Quat(odd));
}

// The rotation by the angle in degrees about y: (0, sin(angle / 2), 0, cos(angle / 2)), in double.
Quat AboutY(double degrees)
{
    const double half = degrees * 3.14159265358979323846 / 360.0;
    return Quat(0.0f, float(std::sin(half)), 0.0f, float(std::cos(half)));
}

TEST(Quaternion, SlerpFollowsTheArcOfTheDotProduct)
{
    struct Case
    {
        double from;
        double to;
        float t;
        double expected; // degrees about y
    };
    const Case cases[] = {
        {30, 90, 0.5f, 60}, {30, 90, 0.0f, 30}, {30, 90, 1.0f, 90}, {30, 90, 0.25f, 45}, {-40, 40, 0.5f, 0}, {10, 10, 0.7f, 10}, {10, 10.001, 0.5f, 10}, // below the angle limit: a
        {0, 200, 0.5f, 100},
        {0, 200, 0.25f, 50}, // negative dot product: the longer arc
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " at " + std::to_string(c.t));
        const Quat q = Ulvo::Slerp(AboutY(c.from), AboutY(c.to), c.t);
        const Quat expected = AboutY(c.expected);
        EXPECT_NEAR(expected.x, q.x, 2e-6);
        EXPECT_NEAR(expected.y, q.y, 2e-6);
        EXPECT_NEAR(expected.z, q.z, 2e-6);
        EXPECT_NEAR(expected.w, q.w, 2e-6);
    }
    // Opposite quaternions (the same rotation): the arc is a half turn, the result finite.
    const Quat half = Ulvo::Slerp(Quat(), Quat(0, 0, 0, -1), 0.5f);
    for (float component : {half.x, half.y, half.z, half.w})
        EXPECT_TRUE(std::isfinite(component));
    EXPECT_FLOAT_EQ(-0.5f, Ulvo::Dot(Quat(0.5f, 0.5f, 0.5f, 0.5f), Quat(-1, 0, 0, 0)));
}

class QuaternionSerializer : public Ulvo::Serialization::BasicXMLSerializer<QuaternionSerializer>
{
public:
    using BasicXMLSerializer::BasicXMLSerializer;
};

TEST(Quaternion, ElementFormRoundTripAndErrors)
{
    TiXmlDocument document;
    TiXmlNode* root = document.LinkEndChild(new TiXmlElement("root"));
    Quat q(0.5f, -0.25f, 0.125f, 1.5f);
    QuaternionSerializer writer(true, &document, root);
    Ulvo::Serialization::Serialize(writer, "qCameraOrientation", q);
    EXPECT_EQ("<root><qCameraOrientation><x value=\"0.5\" /><y value=\"-0.25\" /><z value=\"0.125\" />"
              "<w value=\"1.5\" /></qCameraOrientation></root>",
              UlvoTest::PrintXml(*root));
    EXPECT_EQ(root, writer.GetCurrentNode());

    Quat read(9, 9, 9, 9);
    QuaternionSerializer reader(false, &document, root);
    Ulvo::Serialization::Serialize(reader, "qCameraOrientation", read);
    EXPECT_EQ(q, read);

    // Writing an element that is there already, reading one that is not, a missing component.
    const std::string modeError = "serializer.HasNodeElement( strName ) == serializer.IsReader()";
    EXPECT_EQ(modeError, UlvoTest::ErrorText<std::runtime_error>(
                             [&] { Ulvo::Serialization::Serialize(writer, "qCameraOrientation", q); }));
    EXPECT_EQ(modeError,
              UlvoTest::ErrorText<std::runtime_error>([&] { Ulvo::Serialization::Serialize(reader, "qOther", q); }));
    root->FirstChildElement("qCameraOrientation")->RemoveChild(root->FirstChildElement("qCameraOrientation")->FirstChildElement("w"));
    Quat partial;
    EXPECT_EQ("pElem != nullptr", UlvoTest::ErrorText<std::runtime_error>([&] {
                  Ulvo::Serialization::Serialize(reader, "qCameraOrientation", partial);
              }));
    EXPECT_EQ(root, reader.GetCurrentNode());
}
} // namespace
