// Every filter the GL filter plug-in and the sample plug-in register, by the name the registry
// knows it under, through the round trip of the research filters (RoundTripRun.h): made in a graph
// that feeds its inputs, run, saved, destroyed, loaded and run again, reset and removed, with one
// run in every phase checked for GL state changed outside what its declaration leaves.
#include "RoundTripRun.h"

#include "DiveDedav/File.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace RoundTrip;

// Declared ahead of its definition because the test registration just below already names it,
// while the table itself needs the feeding helpers that follow.
const std::vector<Row>& GLFilterPackRows();

// Holds no state of its own. What differs from one test to the next comes from the Row parameter,
// so a filter is added to the suite by adding a row to the table, not by writing another test.
class GLFilterPackRoundTrip : public ::testing::TestWithParam<Row>
{
};

TEST_P(GLFilterPackRoundTrip, LoadsAsSavedResetsAndLeavesNothingBehind)
{
    CheckRoundTrip(GetParam());
}

// ValuesIn copies the rows, so the tests do not refer back into the table. GoogleTest accepts only
// letters, digits and underscores in a parameter name and wants each name once, while filter names
// contain dots and slashes may not appear either. FileStem therefore has to turn every row's name
// into a distinct, valid one.
INSTANTIATE_TEST_SUITE_P(GLFilterPack, GLFilterPackRoundTrip, ::testing::ValuesIn(GLFilterPackRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return FileStem(info.param.name); });

// A filter added to the GL plug-in as "Writing a filter" places it needs no row when each of its
// required inputs is a texture or a number: it goes through the round trip on its own, fed by
// default. One with inputs of other kinds is named with the inputs that need a row.
TEST(GLFilterPackRoundTripRows, NameEveryFilterOfTheGLAndSamplePlugins)
{
    // The full table is passed because it holds rows of both plug-ins. The check for the
    // guide-placed copy further down looks at one plug-in only and has to pass a reduced list
    // instead.
    ExpectRowsNameEveryFilterOf({L"GLFilterPack", L"SampleFilters"}, GLFilterPackRows(), WithoutRow::FedByDefault);
}

// A staged content file through the loader of the type ("OpenGL.Texture.LoadFromFile",
// "OpenGL.Texture.LoadCubeMapFromFile", "OpenGL.Texture.LoadVolume"); its output.
FilterPtr Loaded(Graph& g, const std::string& loader, const std::wstring& file)
{
    // The loader is only added and given its file here; the caller connects its output. The path
    // is built by plain concatenation from the executable's directory, so it does not depend on
    // the working directory, but it does rely on that directory ending in a separator.
    FilterPtr load = g.Add(loader);
    Graph::Set<std::wstring>(*load, "File name", Ulvo::GetExecutableDirectory() + L"../../Content/" + file);
    return load;
}
// The effects image (64 by 64, every texel its own colour) as a 2D texture at "OutputTexture".
FilterPtr Picture(Graph& g)
{
    return Loaded(g, "OpenGL.Texture.LoadFromFile", L"Samples/effects.tga");
}
// The sample cube cross at "Cubemap", the sample volume at "OutputTexture".
FilterPtr CubeMap(Graph& g)
{
    return Loaded(g, "OpenGL.Texture.LoadCubeMapFromFile", L"Samples/cubecross.tga");
}
FilterPtr Volume(Graph& g)
{
    return Loaded(g, "OpenGL.Texture.LoadVolume", L"Samples/volume.dds");
}

// A compute or full-screen operator: a fresh RGBA8 target at "Target Texture" and the picture at
// each texture input.
std::function<void(Graph&)> Operator(std::vector<std::string> textures, std::function<void(Graph&, Filter&)> more = {})
{
    // Both parameters are captured by value. The returned function is stored in a row and called
    // long after Operator has returned, when references to its parameters would dangle.
    return [textures, more](Graph& g) {
        FilterPtr filter = g.Tested();
        // The pointer that Targets returns is gone at the end of this statement, so the graph has
        // to keep the filter itself. The other feeds that dereference a helper's result in place
        // rely on the same.
        g.Connect(*Targets(g, {Rgba8}), Target(0), *filter, "Target Texture");
        // One picture serves all the named inputs, so an operator with two of them sees the same
        // image twice. For a difference that would give zero at every texel, which is why such
        // rows name only "Texture A" and connect "Texture B" through the extra function.
        FilterPtr picture = Picture(g);
        for (const std::string& input : textures)
            g.Connect(*picture, "OutputTexture", *filter, input);
        // Most operators pass no extra function, and calling an empty std::function throws. It
        // runs after the common connections and gets the tested filter, so it can add the inputs
        // that are not pictures.
        if (more)
            more(g, *filter);
    };
}

// A pass over the city's depth: its target, "Depth Texture" from the deferred city and its
// projection.
std::function<void(Graph&)> DepthPass()
{
    return [](Graph& g) {
        FilterPtr filter = g.Tested();
        // The target is a float format because view-space positions and normals have negative
        // components and depths can exceed 1; an RGBA8 target would clamp them to the range 0 to
        // 1.
        g.Connect(*Targets(g, {Rgba16F}), Target(0), *filter, "Target Texture");
        g.Connect(*DeferredCity(g), "Depth", *filter, "Depth Texture");
        g.Connect(*Projection(g), "Perspective Matrix (4x4)", *filter, "Projection Matrix");
    };
}

// The city's buffers at a mesh renderer's inputs of these names, with its matrices.
void FeedCity(Graph& g, Filter& renderer, const std::vector<std::string>& buffers)
{
    // One city filter feeds all the ports. The same name is used for its output and for the
    // renderer's input, so this suits only renderers that spell their inputs as the buffers do;
    // those with "Index-Buffer" or "TexCoords" are wired by hand. Targets are left to the caller.
    FilterPtr city = CityBuffers(g);
    for (const std::string& port : buffers)
        g.Connect(*city, port, renderer, port);
    g.Connect(*View(g), "LookAt (4x4)", renderer, "View-Matrix");
    g.Connect(*Projection(g), "Perspective Matrix (4x4)", renderer, "Projection-Matrix");
}

// The deferred renderers: the city into position, normal and colour targets (and more, by name).
std::function<void(Graph&)> Deferred(std::vector<std::string> moreTargets)
{
    // Captured by value for the same reason as in Operator: the row outlives the argument.
    return [moreTargets](Graph& g) {
        FilterPtr deferred = g.Tested();
        FilterPtr city = CityBuffers(g);
        for (const char* port : {"IndexBuffer", "Positions", "Normals", "MaterialGroups", "Materials"})
            g.Connect(*city, port, *deferred, port);
        // Kept out of the loop above because the two sides spell this port differently.
        g.Connect(*city, "TextureCoordinates", *deferred, "TexCoords");
        g.Connect(*View(g), "LookAt (4x4)", *deferred, "View-Matrix");
        g.Connect(*Projection(g), "Perspective Matrix (4x4)", *deferred, "Projection-Matrix");
        // The order is a contract with the connections below, which pick each target by its index
        // in this list. World positions get 32-bit floats, normals a signed 16-bit float format,
        // colour RGBA8, and depth comes fourth. A format inserted before the end would shift the
        // targets after it.
        std::vector<int> formats = {Rgba32F, Rgba16F, Rgba8, Depth24};
        // Each further target gets a half-float format, appended so that the first four keep their
        // indices. With {"Distance-Target"} the list has five entries; with an empty list it stays
        // at four.
        for (size_t i = 0; i < moreTargets.size(); ++i)
            formats.push_back(Rgba16F);
        FilterPtr targets = Targets(g, formats);
        g.Connect(*targets, Target(0), *deferred, "Position-Target");
        g.Connect(*targets, Target(1), *deferred, "Normal-Target");
        g.Connect(*targets, Target(2), *deferred, "Color-Target");
        g.Connect(*targets, Target(3), *deferred, "Depth Target");
        // The further targets start at index 4, right after depth, in the order of their names.
        // For {"Distance-Target"}, i is 0 and target 4 goes to "Distance-Target".
        for (size_t i = 0; i < moreTargets.size(); ++i)
            g.Connect(*targets, Target(int(4 + i)), *deferred, moreTargets[i]);
    };
}

// "VecOfVec3f.MakeFromVecOfFloat" or "VecOfVec4f.MakeFromVecOfFloat" of the numbers, as "VecOf<T>".
FilterPtr Vectors(Graph& g, int components, const std::wstring& numbers, unsigned int count)
{
    // Any component count other than 3 gives the four-component filter; there is no check, so
    // callers pass 3 or 4.
    FilterPtr made = g.Add(components == 3 ? "VecOfVec3f.MakeFromVecOfFloat" : "VecOfVec4f.MakeFromVecOfFloat");
    // The count is in vectors, not in numbers, and has to fit the text: 12 numbers with 3
    // components make 4 vectors, and 8 numbers with 4 components make 2.
    Graph::Set<unsigned int>(*made, "Number Of Elements", count);
    g.Connect(*Floats(g, numbers), "VecOfFloat", *made, "VecOf<T>");
    return made;
}

// The rows copy this set when the table is first asked for, and PackRows later compares against
// it. Being a namespace-scope object with a constructor, it must be initialised before that first
// call, so no initialiser above it may ask for the table.
const std::set<std::wstring> Pack = {L"GLFilterPack"};

// A row gives the filter's name, the plug-ins it needs, the function that feeds it in a given
// graph, and a list of port names. The feeding functions build everything they need in the graph
// they are handed and keep nothing between calls, so a row can be fed in one graph after another.
const std::vector<Row>& GLFilterPackRows()
{
    // For filters that need no connected input: the tested filter is asked for and left as it is.
    auto runs = [](Graph& g) { g.Tested(); };
    auto twoImages = [](Graph& g, Filter& filter) {
        // "Texture B" is a second, cleared target: the two inputs differ.
        g.Connect(*Targets(g, {Rgba8}), Target(0), filter, "Texture B");
    };
    // Built on the first call and kept until the program ends, which is what makes returning a
    // reference valid. The local lambdas above do not live that long, so the rows must hold copies
    // of them and never references.
    static const std::vector<Row> rows = {
        // Texture sources, loaders and queries.
        {"OpenGL.Texture.LoadFromFile", Pack, [](Graph& g) {
             // The file name is set on the tested filter itself. Loaded cannot be used here, as it
             // adds another loader to the graph to feed something else.
             Graph::Set<std::wstring>(*g.Tested(), "File name",
                                      Ulvo::GetExecutableDirectory() + L"../../Content/Samples/effects.tga");
         },
         {"OutputTexture"}},
        {"OpenGL.Texture.LoadCubeMapFromFile", Pack, [](Graph& g) {
             Graph::Set<std::wstring>(*g.Tested(), "File name",
                                      Ulvo::GetExecutableDirectory() + L"../../Content/Samples/cubecross.tga");
         },
         {}},
        {"OpenGL.Texture.LoadVolume", Pack, [](Graph& g) {
             Graph::Set<std::wstring>(*g.Tested(), "File name",
                                      Ulvo::GetExecutableDirectory() + L"../../Content/Samples/volume.dds");
         },
         {}},
        {"OpenGL.Texture.MultiSource2D", Pack, [](Graph& g) {
             // Width and height differ, so a mix-up of the two would change the shape of the
             // texture.
             FilterPtr source = g.Tested();
             g.Connect(*Const<int>(g, "Int", 16), "Const", *source, "Width");
             g.Connect(*Const<int>(g, "Int", 8), "Const", *source, "Height");
         },
         {}},
        {"OpenGL.Texture.MultiSource3D", Pack, [](Graph& g) {
             FilterPtr source = g.Tested();
             for (const char* port : {"Width", "Height", "Depth"})
                 g.Connect(*Const<int>(g, "Int", 8), "Const", *source, port);
         },
         {}},
        {"OpenGL.Texture.SimilarMultiSource2D", Pack, [](Graph& g) { g.Connect(*Picture(g), "OutputTexture", *g.Tested(), "Texture"); }, {}},
        {"OpenGL.Texture.MultiClear", Pack, [](Graph& g) {
             // The texture to clear comes from a source filter of its own, sized to TargetSize in
             // both directions; its output "0" is what the first target input takes.
             FilterPtr clear = g.Tested();
             FilterPtr source = g.Add("OpenGL.Texture.MultiSource2D");
             g.Connect(*Const<int>(g, "Int", TargetSize), "Const", *source, "Width");
             g.Connect(*Const<int>(g, "Int", TargetSize), "Const", *source, "Height");
             g.Connect(*source, "0", *clear, "Target 0");
         },
         {}},
        {"OpenGL.Texture.Size", Pack, [](Graph& g) { g.Connect(*Picture(g), "OutputTexture", *g.Tested(), "Texture"); }, {}},
        {"OpenGL.Texture3D.Size", Pack, [](Graph& g) { g.Connect(*Volume(g), "OutputTexture", *g.Tested(), "Texture"); }, {}},
        {"OpenGL.Texture3D.MinMaxValue", Pack, [](Graph& g) {
             // A float volume, which the measure reads back.
             FilterPtr volume = g.Add("OpenGL.Texture.MultiSource3D");
             // The format is chosen before the volume's output is connected, and it belongs to
             // "Texture 0", the texture that leaves at output "0".
             Graph::Choose(*volume, "Texture 0", Rgba32F);
             for (const char* port : {"Width", "Height", "Depth"})
                 g.Connect(*Const<int>(g, "Int", 8), "Const", *volume, port);
             g.Connect(*volume, "0", *g.Tested(), "Texture");
         },
         {}},
        {"OpenGL.Texture.GenerateMipMap", Pack, [](Graph& g) { g.Connect(*Picture(g), "OutputTexture", *g.Tested(), "Texture"); }, {"MipMapped"}},
        {"OpenGL.Texture.Flipper", Pack, [](Graph& g) {
             FilterPtr flipper = g.Tested();
             // The two inputs get different textures, so it shows which of them is passed on.
             g.Connect(*Picture(g), "OutputTexture", *flipper, "Texture0");
             g.Connect(*Targets(g, {Rgba8}), Target(0), *flipper, "Texture1");
         },
         {}},
        {"OpenGL.ConstSamplerState", Pack, runs, {}},
        {"OpenGL.SetVSynch", Pack, runs, {}},
        {"OpenGL.Texture.FromFloat", Pack, [](Graph& g) {
             FilterPtr made = g.Tested();
             // Six numbers for 3 by 2 texels, one number to a texel. Changing the width or height
             // means changing the list too.
             g.Connect(*Floats(g, L"0.25, 0.5, 0.75, 1, 0, 0.5"), "VecOfFloat", *made, "Input Floats");
             g.Connect(*Const<int>(g, "Int", 3), "Const", *made, "Width");
             g.Connect(*Const<int>(g, "Int", 2), "Const", *made, "Height");
         },
         {"OutputTexture"}},
        {"OpenGL.MakeTextureFromVec3f", Pack, [](Graph& g) {
             FilterPtr made = g.Tested();
             // Four vectors of three numbers, one for each texel of a 2 by 2 texture.
             g.Connect(*Vectors(g, 3, L"1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0", 4), "VecOf<T>", *made, "Input Data");
             g.Connect(*Const<int>(g, "Int", 2), "Const", *made, "Width");
             g.Connect(*Const<int>(g, "Int", 2), "Const", *made, "Height");
         },
         {"OutputTexture"}},
        {"OpenGL.MakeTextureFromVec4f", Pack, [](Graph& g) {
             FilterPtr made = g.Tested();
             // Sixteen numbers make four vectors of four, again one for each of the 2 by 2 texels.
             g.Connect(*Vectors(g, 4, L"1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1", 4), "VecOf<T>", *made,
                       "Input Data");
             g.Connect(*Const<int>(g, "Int", 2), "Const", *made, "Width");
             g.Connect(*Const<int>(g, "Int", 2), "Const", *made, "Height");
         },
         {"OutputTexture"}},
        {"OpenGL.Buffer.FromVec3f", Pack, [](Graph& g) { g.Connect(*Vectors(g, 3, L"1, 2, 3, 4, 5, 6", 2), "VecOf<T>", *g.Tested(), "Vec"); }, {}},
        {"OpenGL.Buffer.FromVec4f", Pack, [](Graph& g) { g.Connect(*Vectors(g, 4, L"1, 2, 3, 4, 5, 6, 7, 8", 2), "VecOf<T>", *g.Tested(), "Vec"); }, {}},
        {"OpenGL.MeshToBuffer", Pack, [](Graph& g) { g.Connect(*Mesh(g, L"city.obj"), "Mesh", *g.Tested(), "Mesh"); }, {}},

        // Compute operators.
        {"OpenGL.Texture.ScalarMultiply", Pack, Operator({"Color In"}, [](Graph& g, Filter& f) {
             g.Connect(*Const<float>(g, "Float", 0.5f), "Const", f, "Factor");
         }),
         {"Product"}},
        {"OpenGL.Texture.AbsDifference", Pack, Operator({"Texture A"}, twoImages), {"Abs Difference"}},
        {"OpenGL.Texture.Add", Pack, Operator({"Texture A"}, twoImages), {"Sum"}},
        {"OpenGL.Texture.Multiply", Pack, Operator({"Texture A", "Texture B"}), {"Sum"}},
        {"OpenGL.Texture.Blend", Pack, Operator({"Texture A"}, [twoImages](Graph& g, Filter& f) {
             // The lambda holds its own copy of twoImages, since the local is gone once the table
             // has been built. The factor of 0.25 lies between the two ends and off the middle, so
             // neither image stands alone and swapping them changes the blend.
             twoImages(g, f);
             g.Connect(*Const<float>(g, "Float", 0.25f), "Const", f, "Blend Factor");
         }),
         {"Blended Image"}},
        {"OpenGL.NegativeImage", Pack, Operator({"Color In"}), {"Negative Image"}},
        {"OpenGL.LogLuminance", Pack, [](Graph& g) {
             // The logarithms of the picture's intensities are negative: a float target keeps them.
             FilterPtr filter = g.Tested();
             g.Connect(*Targets(g, {Rgba32F}), Target(0), *filter, "Target Texture");
             g.Connect(*Picture(g), "OutputTexture", *filter, "Color In");
         },
         {"Negative Image"}},
        {"OpenGL.GammaCorrection", Pack, Operator({"Color In"}), {"Corrected"}},
        {"OpenGL.MakeRedCyan", Pack, Operator({"Left Image", "Right Image"}), {"Red/Cyan"}},
        {"OpenGL.Texture.ChannelSelectionToGreyscale", Pack, Operator({"Color In"}), {"Output"}},
        {"OpenGL.ResampleImage", Pack, Operator({"Texture In"}), {"Resampled"}},
        {"OpenGL.NormalizeColors", Pack, Operator({"Texture In"}), {"Normalized"}},
        {"OpenGL.Texture.TexelCopy", Pack, Operator({"Texture In"}), {"Copy"}},
        {"OpenGL.Texture.LeanMap", Pack, Operator({"Texture In"}), {"LeanMap"}},
        {"OpenGL.CubeMapFaceCopy", Pack, [](Graph& g) {
             FilterPtr copy = g.Tested();
             // Wired by hand because Operator would feed the 2D picture, while this filter reads a
             // cube map. The target is still a plain 2D texture.
             g.Connect(*Targets(g, {Rgba8}), Target(0), *copy, "Target Texture");
             g.Connect(*CubeMap(g), "Cubemap", *copy, "Texture In");
         },
         {}},
        {"OpenGL.Texture.LayerCopy", Pack, [](Graph& g) {
             FilterPtr copy = g.Tested();
             g.Connect(*Targets(g, {Rgba8}), Target(0), *copy, "Target Texture");
             g.Connect(*Volume(g), "OutputTexture", *copy, "Texture In");
             // The sample volume has to be deep enough to contain this layer; a shallower
             // replacement file would need a smaller number.
             g.Connect(*Const<int>(g, "Int", 3), "Const", *copy, "Layer");
         },
         {"Copy"}},
        {"OpenGL.Texture3D.TexelCopy", Pack, [](Graph& g) {
             FilterPtr copy = g.Tested();
             // The copy writes into a volume, so the target is a 3D source, 16 texels along each
             // edge, in place of the 2D targets used by the other operators.
             FilterPtr target = g.Add("OpenGL.Texture.MultiSource3D");
             for (const char* port : {"Width", "Height", "Depth"})
                 g.Connect(*Const<int>(g, "Int", 16), "Const", *target, port);
             g.Connect(*target, "0", *copy, "Target Texture");
             g.Connect(*Volume(g), "OutputTexture", *copy, "Texture In");
         },
         {}},
        {"OpenGL.SSAO_01", Pack, [](Graph& g) {
             FilterPtr ssao = g.Tested();
             // Both inputs come from a single deferred rendering, so the position and the normal
             // read at a pixel belong to the same surface point. Calling the helper once for each
             // input would add a second rendering to the graph.
             FilterPtr deferred = DeferredCity(g);
             g.Connect(*Targets(g, {Rgba8}), Target(0), *ssao, "Target Texture");
             g.Connect(*deferred, "Position", *ssao, "WorldSpace");
             g.Connect(*deferred, "Normal", *ssao, "Normal");
         },
         {}},

        // Full-screen passes.
        {"OpenGL.FXAA", Pack, [](Graph& g) {
             FilterPtr fxaa = g.Tested();
             g.Connect(*Targets(g, {Rgba8}), Target(0), *fxaa, "Target Texture");
             g.Connect(*Picture(g), "OutputTexture", *fxaa, "Input Texture");
         },
         {"Out"}},
        {"OpenGL.Texture.ChannelSelection", Pack, Operator({"Color In"}), {"Output"}},
        {"OpenGL.Texture.CombineToAutostereoscopic", Pack, Operator({"Texture 0", "Texture 1", "Texture 2", "Texture 3", "Texture 4"}), {"Combined Image"}},
        {"OpenGL.Texture.DepthToViewSpacePosition", Pack, DepthPass(), {"Viewspace Position"}},
        {"OpenGL.Texture.LinearizeDepth", Pack, DepthPass(), {"Lin. Depth"}},
        {"OpenGL.Texture.DepthToNormal", Pack, DepthPass(), {"ViewSpace Normal"}},
        {"OpenGL.ShadeBuffer", Pack, [](Graph& g) {
             FilterPtr shade = g.Tested();
             FilterPtr deferred = DeferredCity(g);
             for (const char* port : {"Position", "Normal", "Color"})
                 g.Connect(*deferred, port, *shade, port);
             g.Connect(*View(g), "LookAt (4x4)", *shade, "View Matrix");
             g.Connect(*Light(g), "LightSource", *shade, "Light Source");
             // Ports are found by their exact text, and this filter writes the name without the
             // space that the operators use.
             g.Connect(*Targets(g, {Rgba8}), Target(0), *shade, "TargetTexture");
         },
         {"Shaded"}},
        {"OpenGL.SSAO", Pack, [](Graph& g) {
             FilterPtr ssao = g.Tested();
             FilterPtr deferred = DeferredCity(g);
             // This pass is given no target texture, unlike the compute variant "OpenGL.SSAO_01",
             // and takes colour, a field of view and the view matrix besides position and normal.
             g.Connect(*deferred, "Color", *ssao, "Color");
             g.Connect(*deferred, "Normal", *ssao, "Normal");
             g.Connect(*deferred, "Position", *ssao, "WorldSpace");
             g.Connect(*Const<float>(g, "Float", 60.0f), "Const", *ssao, "Field of View");
             g.Connect(*View(g), "LookAt (4x4)", *ssao, "View Matrix");
         },
         {"Color Out"}},

        // Mesh renderers.
        {"OpenGL.Render.Deferred", Pack, Deferred({}), {"Color", "Normal"}},
        {"OpenGL.Render.DeferredChromo", Pack, Deferred({"Distance-Target"}), {"Color", "Distance"}},
        {"OpenGL.GenericDeferred", Pack, [](Graph& g) {
             // Only a depth target is connected, and as the sole format in its list it has index 0
             // here, not 3 as in Deferred. FeedCity does not fit because the index input is
             // spelled "Index-Buffer".
             FilterPtr generic = g.Tested();
             FilterPtr city = CityBuffers(g);
             g.Connect(*city, "IndexBuffer", *generic, "Index-Buffer");
             g.Connect(*city, "Positions", *generic, "Positions");
             g.Connect(*View(g), "LookAt (4x4)", *generic, "View-Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *generic, "Projection-Matrix");
             g.Connect(*Targets(g, {Depth24}), Target(0), *generic, "Depth Target");
         },
         {"Depth"}},
        {"OpenGL.Shade.SimpleMesh", Pack, [](Graph& g) {
             FilterPtr shade = g.Tested();
             FeedCity(g, *shade, {"IndexBuffer", "Positions", "Normals", "Materials", "MaterialGroups"});
             g.Connect(*Light(g), "LightSource", *shade, "Light Source");
             // Colour comes first and depth second, matching the indices 0 and 1 used below. The
             // later mesh rows keep the same order.
             FilterPtr targets = Targets(g, {Rgba8, Depth24});
             g.Connect(*targets, Target(0), *shade, "Color-Target");
             g.Connect(*targets, Target(1), *shade, "Target Depth");
         },
         {"Color"}},
        {"OpenGL.CubeMapVisualizer", Pack, [](Graph& g) {
             FilterPtr visualizer = g.Tested();
             // The sphere needs its own buffer filter, since CityBuffers supplies the city. Its
             // three outputs carry the same names as the visualizer's inputs.
             FilterPtr sphere = g.Add("OpenGL.MeshToBuffer");
             g.Connect(*Mesh(g, L"../sphere.obj"), "Mesh", *sphere, "Mesh");
             for (const char* port : {"IndexBuffer", "Positions", "Normals"})
                 g.Connect(*sphere, port, *visualizer, port);
             // The view used for the city is not used for the sphere: this camera stands 3 units
             // from the origin along z, and its other inputs keep their defaults.
             FilterPtr eye = g.Add("Matrix44f.LookAt");
             Graph::Set<Ulvo::Vector3f>(*eye, "Eye", Ulvo::Vector3f{{0.0f, 0.0f, 3.0f}});
             g.Connect(*eye, "LookAt (4x4)", *visualizer, "View-Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *visualizer, "Projection-Matrix");
             g.Connect(*CubeMap(g), "Cubemap", *visualizer, "Cube Map");
             FilterPtr targets = Targets(g, {Rgba8, Depth24});
             g.Connect(*targets, Target(0), *visualizer, "Color-Target");
             g.Connect(*targets, Target(1), *visualizer, "Target Depth");
         },
         {"Color"}},
        {"OpenGL.BufferAsPoints", Pack, [](Graph& g) {
             FilterPtr points = g.Tested();
             // Only the positions are connected: points are drawn straight from the buffer,
             // without indices or normals.
             g.Connect(*CityBuffers(g), "Positions", *points, "Buffer");
             g.Connect(*View(g), "LookAt (4x4)", *points, "View-Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *points, "Projection-Matrix");
             g.Connect(*Const<float>(g, "Float", 3.0f), "Const", *points, "PointSize");
             FilterPtr targets = Targets(g, {Rgba8, Depth24});
             g.Connect(*targets, Target(0), *points, "Color-Target");
             g.Connect(*targets, Target(1), *points, "Target Depth");
         },
         {"Color"}},
        {"OpenGL.ShowCoordinateSystem", Pack, [](Graph& g) {
             FilterPtr axes = g.Tested();
             g.Connect(*View(g), "LookAt (4x4)", *axes, "View-Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *axes, "Projection-Matrix");
             // The world matrix moves the axes from the origin to (7, 0, 10), while the view and
             // projection are the helpers' usual ones for the city.
             FilterPtr world = g.Add("Matrix44f.Translation");
             Graph::Set<Ulvo::Vector3f>(*world, "Translation", Ulvo::Vector3f{{7.0f, 0.0f, 10.0f}});
             g.Connect(*world, "Translation (4x4)", *axes, "World-Matrix");
             FilterPtr targets = Targets(g, {Rgba8, Depth24});
             g.Connect(*targets, Target(0), *axes, "Target Color");
             g.Connect(*targets, Target(1), *axes, "Target Depth");
         },
         {"Color"}},
        {"OpenGL.TextRenderer", Pack, [](Graph& g) {
             FilterPtr text = g.Tested();
             g.Connect(*Const<std::string>(g, "String", "Ulvo"), "Const", *text, "String");
             g.Connect(*Targets(g, {Rgba8}), Target(0), *text, "Target Texture");
         },
         {"Texture"}},

        // The GPU-timed scope, its scope empty.
        {"Ctrl.TimingScopeOpenGL", Pack, [](Graph& g) { g.TestedScopes(); }, {}},

        // The sample plug-in's checkerboard.
        {"Test.Checkerboard", {L"SampleFilters"}, runs, {"Texture"}},
    };
    return rows;
}

// The copy that the guide's examples check builds with "OpenGL.Gain" beside the shipped sources.
const std::wstring GuidePlaced = Ulvo::GetExecutableDirectory() + L"GuidePlaced/";

// The rows of the GL plug-in's own filters.
std::vector<Row> PackRows()
{
    // A row is kept only if its plug-in set equals Pack exactly. That drops the checkerboard, and
    // it would also drop a row naming the GL plug-in together with another one. The rows are
    // copied, so the result is independent of the table.
    std::vector<Row> rows;
    for (const Row& row : GLFilterPackRows())
        if (row.plugins == Pack)
            rows.push_back(row);
    return rows;
}

TEST(GLFilterPackRoundTripRows, NameEveryFilterOfTheGuidePlacedCopy)
{
    // The last argument has the plug-in taken from the copy's directory. The sample plug-in is not
    // among those asked for, so its checkerboard row would name a filter that is not there;
    // PackRows leaves it out.
    ExpectRowsNameEveryFilterOf({L"GLFilterPack"}, PackRows(), WithoutRow::FedByDefault, GuidePlaced);
}

// The filters without a row of their own that are fed by default, in the plug-in as shipped and in
// the copy with the guide's filter placed in it.
TEST(GLFilterPackRoundTripOfFiltersWithoutRow, LoadAsSavedResetAndLeaveNothingBehind)
{
    // The names are known only once the plug-in has been asked, so this is a loop inside one test
    // and not a parameterised suite. When every filter has a row, the list is empty and the loop
    // checks nothing.
    for (const std::string& name : FiltersFedByDefault({L"GLFilterPack"}, PackRows()))
    {
        // Without the trace a failure would not tell which filter it belongs to, as all of them
        // share this one test.
        SCOPED_TRACE(name);
        CheckRoundTrip(DefaultRow(name, Pack));
    }
    const std::vector<std::string> placed = FiltersFedByDefault({L"GLFilterPack"}, PackRows(), GuidePlaced);
    // This keeps the loop below from passing on an empty list, and it expects exactly one name. A
    // filter shipped without a row and fed by default would be in the copy as well and would have
    // to be added here. EXPECT lets the loop run even when the lists differ.
    EXPECT_EQ(std::vector<std::string>{"OpenGL.Gain"}, placed);
    for (const std::string& name : placed)
    {
        SCOPED_TRACE(name + " in the guide-placed copy");
        // The name was found in the copy, so the round trip must take the plug-in from the same
        // directory; the shipped one need not know "OpenGL.Gain".
        CheckRoundTrip(DefaultRow(name, Pack), L"GLFilterPack", GuidePlaced);
    }
}

} // namespace
