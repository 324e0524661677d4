// The multi-object sample opened in the editor: "MeshtoObjectListBuffer" turns the city into one
// object per building and "RPwithTextureMultiObjects" draws them through a plain 90-degree layer
// list, reshaping the layers around "museum03" (both fractions 0.5). The museum covers the pixels
// its box covers through the reshaped layers, computed here; then, with the museum's object
// renamed so that nothing is reshaped, it covers those of the plain layers, and every pixel away
// from the museum is the same in both pictures.
#include "LayeredSampleSupport.h"

#include "DiveDedav/Filter.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"

namespace
{
::testing::Environment* const g_MultiObjectSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;
using InversePerspectivewithTexture::KestruneObject;

constexpr int MultiObjectSize = LayeredWindowSize;
const Vec3d Eye{4, 4.5, 13};
const Vec3d Centre{4, 1.5, 10};
const LayerLists Plain = LayerLists::Symmetric({0.5, 40}, {0.5, 40}, {0.5, 40});
constexpr double Fraction = 0.5;
// The city's boxes: building i stands on the lot at x = 3 (i mod 5), z = 3 (i div 5), two units
// wide and deep, 1 + (7 i mod 5) high. The museum is building 16; 15, 17, 18 and 19 stand in its
// row, where they can hide parts of it.
constexpr int Museum = 16;
const int MuseumRow[] = {15, 17, 18, 19};

std::pair<Vec3d, Vec3d> CityBox(int i)
{
    const double x = 3 * (i % 5), z = 3 * (i / 5);
    return {{x, 0, z}, {x + 2, double(1 + (i * 7) % 5), z + 2}};
}

// The pixels a box covers through the layers: its six sides, two triangles each.
std::vector<bool> BoxPixels(int i, const LayerLists& layers)
{
    const Matrix4d view = LookAtMatrix(Eye, Centre);
    const std::pair<Vec3d, Vec3d> box = CityBox(i);
    std::array<std::array<double, 2>, 8> corner;
    for (int c = 0; c < 8; ++c)
        corner[size_t(c)] = LayeredWindow(layers, view * Vec4d{c & 1 ? box.second[0] : box.first[0],
                                                               c & 2 ? box.second[1] : box.first[1],
                                                               c & 4 ? box.second[2] : box.first[2], 1});
    const int sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    std::vector<WindowTriangle> triangles;
    for (const auto& side : sides)
    {
        triangles.push_back({corner[size_t(side[0])], corner[size_t(side[1])], corner[size_t(side[2])]});
        triangles.push_back({corner[size_t(side[0])], corner[size_t(side[2])], corner[size_t(side[3])]});
    }
    return CoveredPixels(triangles);
}

LayerLists ReshapedForMuseum()
{
    const std::pair<Vec3d, Vec3d> box = CityBox(Museum);
    return ReshapedAround(Plain, EyeExtentOf(LookAtMatrix(Eye, Centre), box.first, box.second), Fraction, Fraction);
}

std::vector<bool> Minus(std::vector<bool> a, const std::vector<bool>& b)
{
    for (size_t p = 0; p < a.size(); ++p)
        a[p] = a[p] && !b[p];
    return a;
}

std::vector<bool> Union(std::vector<bool> a, const std::vector<bool>& b)
{
    for (size_t p = 0; p < a.size(); ++p)
        a[p] = a[p] || b[p];
    return a;
}

size_t Count(const std::vector<bool>& pixels)
{
    return size_t(std::count(pixels.begin(), pixels.end(), true));
}

std::string At(size_t p)
{
    return "(" + std::to_string(p % MultiObjectSize) + ", " + std::to_string(p / MultiObjectSize) + ")";
}

class MultiObjectSample : public LayeredSampleFixture
{
protected:
    // Every pixel of the window, from the bottom row up.
    std::vector<Rgb> Picture()
    {
        std::vector<Rgb> picture;
        for (int y = 0; y < MultiObjectSize; ++y)
            for (int x = 0; x < MultiObjectSize; ++x)
                picture.push_back(PixelFromBottom(Window("MultiObject"), x, y));
        return picture;
    }

    // The first pixel of the set that does not show the museum's map, or "".
    static std::string NotMuseum(const std::vector<Rgb>& picture, const std::vector<bool>& pixels)
    {
        for (size_t p = 0; p < pixels.size(); ++p)
            if (pixels[p] && !IsBlendOf(picture[p], CityMapColours(Museum)))
                return At(p) + " shows " + Text(picture[p]);
        return "";
    }

    // The converter's object named so, from its "ObjectList" output.
    KestruneObject* Object(const std::string& name)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == "MeshtoObjectListBuffer")
                for (const auto& port : entry.first->GetPortHandles())
                    if (port->GetName() == "ObjectList" && port->GetDataPointer())
                        for (KestruneObject* object :
                             *static_cast<const std::vector<KestruneObject*>*>(port->GetDataPointer()))
                            if (object->m_Name == name)
                                return object;
        return nullptr;
    }

    void ExpectMuseumReshaped(const std::string& screenshot)
    {
        ASSERT_NE(Rgb(), CityMapColours(Museum).second) << "the staged map of the museum is missing";
        const std::vector<bool> plain = BoxPixels(Museum, Plain);
        const std::vector<bool> reshaped = BoxPixels(Museum, ReshapedForMuseum());
        std::vector<bool> row(size_t(MultiObjectSize * MultiObjectSize), false);
        for (int i : MuseumRow)
            row = Union(row, BoxPixels(i, Plain));
        // Pixels well inside the museum's image and clear of its row's other buildings.
        const std::vector<bool> reshapedInside = Minus(Grown(reshaped, -1), Grown(row, 1));
        const std::vector<bool> plainInside = Minus(Grown(plain, -1), Grown(row, 1));
        // Where only the reshaped museum is.
        const std::vector<bool> onlyReshaped = Minus(reshapedInside, Grown(plain, 1));
        ASSERT_GT(Count(onlyReshaped), 40u) << "the reshaping hardly shows";

        Window("MultiObject").GetParent()->Raise();
        std::string fault;
        ASSERT_TRUE(RunUntil([&] { return Object("museum03") && (fault = NotMuseum(Picture(), reshapedInside)).empty(); }))
            << "reshaped museum: " << fault;
        const std::vector<Rgb> withReshaping = Picture();
        KeepScreenshot(screenshot);

        // Renamed, the museum is drawn with the run's layers (the graph runs again, as after an edit).
        Object("museum03")->m_Name = "museum03 (plain)";
        Controller().MarkRunDue();
        const auto plainShown = [&] {
            const std::vector<Rgb> picture = Picture();
            fault = NotMuseum(picture, plainInside);
            size_t elsewhere = 0;
            for (size_t p = 0; p < picture.size(); ++p)
                elsewhere += onlyReshaped[p] && !IsBlendOf(picture[p], CityMapColours(Museum));
            return fault.empty() && 2 * elsewhere > Count(onlyReshaped);
        };
        EXPECT_TRUE(RunUntil(plainShown)) << "plain museum: " << fault;
        const std::vector<Rgb> withoutReshaping = Picture();
        KeepScreenshot(screenshot + "Plain");
        Object("museum03 (plain)")->m_Name = "museum03";
        Controller().MarkRunDue();

        const std::vector<bool> museum = Grown(Union(plain, reshaped), 1);
        size_t compared = 0;
        for (size_t p = 0; p < museum.size(); ++p)
            if (!museum[p])
            {
                ++compared;
                EXPECT_EQ(withoutReshaping[p], withReshaping[p])
                    << At(p) << ": " << Text(withReshaping[p]) << " with the reshaping, "
                    << Text(withoutReshaping[p]) << " without";
            }
        EXPECT_GT(compared, size_t(MultiObjectSize * MultiObjectSize / 2));

        // Named again, the museum is reshaped again.
        EXPECT_TRUE(RunUntil([&] { return (fault = NotMuseum(Picture(), reshapedInside)).empty(); })) << fault;
    }
};
} // namespace

TEST_F(MultiObjectSample, TheMuseumIsReshapedAndEveryOtherPixelIsAsWithoutIt)
{
    OpenSample(L"MultiObject");
    ExpectMuseumReshaped("MultiObjectSample");
}

TEST_F(MultiObjectSample, ASavedCopyOpensWithTheSamePictures)
{
    OpenSample(L"MultiObject");
    SaveAndOpenCopy();
    ExpectMuseumReshaped("MultiObjectSampleCopy");
}
