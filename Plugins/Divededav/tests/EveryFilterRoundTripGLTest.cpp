// Every filter the research plug-ins register, by the name the registry knows it under: made in a
// graph that feeds its inputs, run, saved, destroyed, loaded and run again (its outputs, pixels,
// pane and log as before), reset through its "Reset" button and run (the same outputs, no object
// more) and removed; then no GL object, render-window listener or node of it remains. In every
// phase one run of it changes no GL state that its declaration does not leave for the next filter.
#include "ResearchPluginStems.h"
#include "RoundTripRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace RoundTrip;

// Declared ahead of its definition at the end, because the test instantiation and the completeness
// test above it already use the table.
const std::vector<Row>& ResearchRows();

// Holds no state of its own. It exists to give the parameterised test its Row, and the row's graph
// is built inside CheckRoundTrip.
class EveryFilterRoundTrip : public ::testing::TestWithParam<Row>
{
};

TEST_P(EveryFilterRoundTrip, LoadsAsSavedResetsAndLeavesNothingBehind)
{
    CheckRoundTrip(GetParam());
}

// Googletest evaluates the row expression when it registers parameterised tests at start-up of
// main, after the namespace-scope sets below are built. Calling ResearchRows() from a static
// initialiser above them would copy sets that do not exist yet. Names such as "std::string.Log"
// hold characters that a test name may not have, hence FileStem.
INSTANTIATE_TEST_SUITE_P(ResearchPlugins, EveryFilterRoundTrip, ::testing::ValuesIn(ResearchRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return FileStem(info.param.name); });

// Holds the table against the list of research plug-ins, so a filter newly registered by one of
// them needs a row in ResearchRows().
TEST(EveryFilterRoundTripRows, NameEveryFilterOfTheResearchPlugins)
{
    ExpectRowsNameEveryFilterOf(ResearchPlugins::Stems(), ResearchRows());
}

// A node renderer of the study fed the city's nodes and buffers.
void FeedNodeRenderer(Graph& g, Filter& renderer, bool normals)
{
    // Each call asks for the city's nodes itself, so callers need not pass a mesh or a node
    // filter.
    FilterPtr nodes = CityNodes(g);
    // The node filter's outputs and the renderers' inputs have the same names, so one text serves
    // for both ends of each connection.
    for (const char* port : {"Node List", "Materials", "Positions", "TextureCoords"})
        g.Connect(*nodes, port, renderer, port);
    // DisplayObject is fed with false and gets no normals. The layered study renderer and
    // CanonicalView pass true.
    if (normals)
        g.Connect(*nodes, "Normals", renderer, "Normals");
}

// The study's layered renderer looking for "house_12", its layer lists from text.
void FeedStudyRenderer(Graph& g, Filter& renderer)
{
    FeedNodeRenderer(g, renderer, true);
    // Names a single node of the city. The DisplayObject row uses the same name, so both depend on
    // that node being in the sample mesh.
    g.Connect(*Const<std::string>(g, "String", "house_12"), "Const", renderer, "Node Name");
    g.Connect(*View(g), "LookAt (4x4)", renderer, "View Matrix");
    // The two offset lists and the depth list have two entries each: offsets of 0 in x and y at
    // the depths 0.1 and 40. Keep the three lists the same length when changing one.
    g.Connect(*Floats(g, L"0, 0"), "VecOfFloat", renderer, "Layer Offsets X");
    g.Connect(*Floats(g, L"0, 0"), "VecOfFloat", renderer, "Layer Offsets Y");
    g.Connect(*Floats(g, L"0.1, 40"), "VecOfFloat", renderer, "Layer Depths");
    // Target(i) stands for entry i of this list, so 0 and 1 are the two Rgba8 textures and 2 is
    // the depth texture. Reordering the formats means renumbering the connections.
    FilterPtr targets = Targets(g, {Rgba8, Rgba8, Depth24});
    g.Connect(*targets, Target(0), renderer, "Color-Target");
    g.Connect(*targets, Target(1), renderer, "NodeId-Target");
    g.Connect(*targets, Target(2), renderer, "Depth Target");
}

// The frustum-plane lists of three layers, unshifted, from 1 to 40 in front of the view.
void FeedLayers(Graph& g, Filter& renderer, bool rotation)
{
    // The lists are parallel: entry i of each belongs to the distance at entry i of "Frustum
    // Planes Z", so all of them have three entries.
    g.Connect(*Floats(g, L"0, 0, 0"), "VecOfFloat", renderer, "Frustum Planes X");
    g.Connect(*Floats(g, L"0, 0, 0"), "VecOfFloat", renderer, "Frustum Planes Y");
    // Connected only where the caller says that the renderer has this input:
    // InversePerspective.FrustumPlanes and DrawingFrustum pass true, the two textured renderers
    // false.
    if (rotation)
        g.Connect(*Floats(g, L"0, 0, 0"), "VecOfFloat", renderer, "Frustum Planes Rotation");
    // The distances ascend from the nearest boundary to the farthest.
    g.Connect(*Floats(g, L"1, 10, 40"), "VecOfFloat", renderer, "Frustum Planes Z");
}

// A layered-perspective renderer drawing the city's buffers through its groups.
void FeedGroupRenderer(Graph& g, Filter& renderer, const std::string& depthTarget, bool textured)
{
    FilterPtr buffers = CityBuffers(g);
    for (const char* port : {"IndexBuffer", "Positions", "Normals", "MaterialGroups", "Materials"})
        g.Connect(*buffers, port, renderer, port);
    // Kept out of the loop above because the two ends have different names: "TextureCoordinates"
    // on the buffers, "TextureCoords" on the renderer.
    if (textured)
        g.Connect(*buffers, "TextureCoordinates", renderer, "TextureCoords");
    g.Connect(*View(g), "LookAt (4x4)", renderer, "View-Matrix");
    // All three textures are requested even without texturing. Target 1 then stays unconnected,
    // and the depth texture keeps index 2 in both cases.
    FilterPtr targets = Targets(g, {Rgba8, Rgba16F, Depth24});
    g.Connect(*targets, Target(0), renderer, "Color-Target");
    if (textured)
        g.Connect(*targets, Target(1), renderer, "Normal-Target");
    // The port name comes from the caller because the renderers spell it differently: "Depth
    // Target", "Target-Depth" and "Target Depth".
    g.Connect(*targets, Target(2), renderer, depthTarget);
}
// Holds a key of the window for one run, then lets it go.
void PressKey(Graph& g, int code)
{
    // The run has to lie between the two events, so that the graph executes once while the key is
    // down. Firing both before the run would leave no frame with the key held.
    g.Core().Window().FireKeyEvent(&Ulvo::GFX::RenderWindowKeyboardListener::OnKeyDown, UlvoTest::KeyEventOf(code));
    g.Run();
    // Without the release, a key pressed earlier would still count as held in a later call, as
    // when a camera row presses W and then D.
    g.Core().Window().FireKeyEvent(&Ulvo::GFX::RenderWindowKeyboardListener::OnKeyUp, UlvoTest::KeyEventOf(code));
}

// A log filter fed by a constant.
std::function<void(Graph&)> Logged(const std::string& constType, std::function<void(Filter&)> setValue)
{
    // The feed runs long after Logged has returned, so it captures the type name and the setter by
    // value. References would point at parameters that are gone.
    return [constType, setValue](Graph& g) {
        // Builds the type name of the constant from its prefix: "Float" gives "Float.Const".
        FilterPtr value = g.Add(constType + ".Const");
        setValue(*value);
        g.Connect(*value, "Const", *g.Tested(), "In");
    };
}

// These sets hold plug-in file stems, not filter names. A row's set has to cover the filter under
// test and any helper filter that its feed adds from a research plug-in.
const std::set<std::wstring> ControlFlow = {L"ControlFlowFilter"};
const std::set<std::wstring> Essentials = {L"EssentialFilters"};
const std::set<std::wstring> Tutorials = {L"TutorialFilterPack"};
// The study plug-in shares its stem with one of its filters. The projection plug-in that also
// registers that filter name has the stem FilterInversePerspective.
const std::set<std::wstring> Study = {L"InversePerspective"};
const std::set<std::wstring> Textured = {L"InversePerspectiveTextured"};

const std::vector<Row>& ResearchRows()
{
    // For filters that need no input fed: the feed does no more than ask for the tested filter.
    auto runs = [](Graph& g) { g.Tested(); };
    // The type of the argument selects the type of the setting: 2.5f sets a float, 7u an unsigned
    // int, -0.125 a double. Texts are therefore wrapped in std::string or std::wstring, since a
    // bare literal would be passed on as a character pointer.
    auto set = [](auto value) { return [value](Filter& f) { Graph::Set(f, "Output Value", value); }; };
    // Built on the first call and kept for the whole run. A row gives the filter's name, its
    // plug-ins, the function that feeds it and the names of outputs; some rows add a further
    // function and flags. The local helpers are copied into the rows, so the rows do not depend on
    // them after the return.
    static const std::vector<Row> rows = {
        // The control-flow filters in the staged sample: a loop counting to ten in a timed scope.
        {"Ctrl.While", ControlFlow, [](Graph& g) { g.LoadSample(L"ControlFlowBlueprint.xml"); }, {}},
        {"Ctrl.TimingScope", ControlFlow, [](Graph& g) { g.LoadSample(L"ControlFlowBlueprint.xml"); }, {}},

        {"Float.Log", Essentials, Logged("Float", set(2.5f)), {}},
        {"Double.Log", Essentials, Logged("Double", set(-0.125)), {}},
        {"Int.Log", Essentials, Logged("Int", set(-7)), {}},
        {"UInt.Log", Essentials, Logged("UInt", set(7u)), {}},
        {"String.Log", Essentials, Logged("String", set(std::string("logged"))), {}},
        {"std::string.Log", Essentials, Logged("String", set(std::string("logged too"))), {}},
        {"std::wstring.Log", Essentials, Logged("WString", set(std::wstring(L"wide \u00e9"))), {}},
        {"String.Const", Essentials, [](Graph& g) { Graph::Set<std::string>(*g.Tested(), "Output Value", "text"); }, {}},
        {"WString.Const", Essentials, [](Graph& g) { Graph::Set<std::wstring>(*g.Tested(), "Output Value", L"wide \u00e9"); }, {}},
        {"UlvoString.Const", Essentials, [](Graph& g) { Graph::Set<std::wstring>(*g.Tested(), "Output Value", L"ulvo"); }, {}},
        {"Float.ToString", Essentials, [](Graph& g) { g.Connect(*Const<float>(g, "Float", 0.1f), "Const", *g.Tested(), "In"); }, {}},
        {"Double.ToString", Essentials, [](Graph& g) { g.Connect(*Const<double>(g, "Double", 1e10), "Const", *g.Tested(), "In"); }, {}},
        {"Int.ToString", Essentials, [](Graph& g) { g.Connect(*Const<int>(g, "Int", -42), "Const", *g.Tested(), "In"); }, {}},
        {"Time.CurrentSystemTime", Essentials, runs, {}},
        {"Time.DeltaTime", Essentials, runs, {}},
        {"File.Name", Essentials, [](Graph& g) { Graph::Set<std::wstring>(*g.Tested(), "Filename", L"Samples/city.obj"); }, {}},
        {"VecOfVec3f.MakeFromVecOfFloat", Essentials, [](Graph& g) {
             FilterPtr made = g.Tested();
             // Two elements of three components take 2 * 3 = 6 floats, which is the length of the
             // list connected next.
             Graph::Set<unsigned int>(*made, "Number Of Elements", 2u);
             g.Connect(*Floats(g, L"1, 2, 3, 4, 5, 6"), "VecOfFloat", *made, "VecOf<T>");
         },
         {}},
        {"VecOfVec4f.MakeFromVecOfFloat", Essentials, [](Graph& g) {
             FilterPtr made = g.Tested();
             // The same two elements with four components each take 2 * 4 = 8 floats.
             Graph::Set<unsigned int>(*made, "Number Of Elements", 2u);
             g.Connect(*Floats(g, L"1, 2, 3, 4, 5, 6, 7, 8"), "VecOfFloat", *made, "VecOf<T>");
         },
         {}},

        {"Tutorial.FilterUsingOpenGL", Tutorials, runs, {}},
        {"Tutorial.FilterShader", Tutorials, [](Graph& g) {
             FilterPtr shader = g.Tested();
             g.Connect(*Targets(g, {Rgba8}), Target(0), *shader, "Texture Target");
             // A vector constant carries the resolution: 32 in x and y, with the third component
             // 0.
             g.Connect(*Const<Ulvo::Vector3f>(g, "Vec3f", Ulvo::Vector3f{{32.0f, 32.0f, 0.0f}}), "Const", *shader,
                       "Resolution");
             // A fixed time instead of a clock, because the pixels of separate runs are compared
             // and a moving time could change them.
             g.Connect(*Const<float>(g, "Float", 0.5f), "Const", *shader, "Time");
         },
         {"OutputTexture"}},
        {"Tutorial.FilterNoGraphics", Tutorials, [](Graph& g) { g.Connect(*Const<float>(g, "Float", 3.0f), "Const", *g.Tested(), "Value"); }, {}},
        {"Tutorial.DynamicPortChange", Tutorials, [](Graph& g) { Graph::Set<unsigned int>(*g.Tested(), "Number of Additional Ports", 3u); }, {}},
        {"Tutorial.Instrumentation", Tutorials, runs, {}},

        {"MeshToNodeList", Study, [](Graph& g) { g.Connect(*Mesh(g, L"city.obj"), "Mesh", *g.Tested(), "Mesh"); }, {}},
        {"InversePerspective", {L"InversePerspective", L"FilterInversePerspective"}, [](Graph& g) { FeedStudyRenderer(g, *g.Tested()); }, {"Color", "NodeId"}},
        {"SkyboxRenderer", Study, [](Graph& g) {
             FilterPtr sky = g.Tested();
             // The sky has its own mesh, so it gets its own node list instead of the city's from
             // FeedNodeRenderer. It is not given normals.
             FilterPtr nodes = g.Add("MeshToNodeList");
             g.Connect(*Mesh(g, L"skybox.obj"), "Mesh", *nodes, "Mesh");
             for (const char* port : {"Node List", "Materials", "Positions", "TextureCoords"})
                 g.Connect(*nodes, port, *sky, port);
             g.Connect(*View(g), "LookAt (4x4)", *sky, "View Matrix");
             FeedColorAndDepth(g, *sky);
         },
         {"Color"}},
        {"CanonicalView", Study, [](Graph& g) {
             FilterPtr view = g.Tested();
             FeedNodeRenderer(g, *view, true);
             g.Connect(*View(g), "LookAt (4x4)", *view, "View Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *view, "Projection Matrix");
             // The "Canonical" input is fed by a comparison: with A = 0 and B = 1, "A < B" yields
             // true, so the row runs the filter with the canonical view switched on.
             FilterPtr canonical = g.Add("Int.Less");
             g.Connect(*Const<int>(g, "Int", 0), "Const", *canonical, "A");
             g.Connect(*Const<int>(g, "Int", 1), "Const", *canonical, "B");
             g.Connect(*canonical, "A < B", *view, "Canonical");
             FilterPtr targets = Targets(g, {Rgba8, Rgba8, Depth24});
             g.Connect(*targets, Target(0), *view, "Color-Target");
             g.Connect(*targets, Target(1), *view, "NodeId-Target");
             // The same texture is connected to "NodeId-Target" and to "Id Target", so both inputs
             // refer to target 1.
             g.Connect(*targets, Target(1), *view, "Id Target");
             g.Connect(*targets, Target(2), *view, "Depth Target");
         },
         {"Color", "NodeId"}},
        {"DisplayObject", Study, [](Graph& g) {
             FilterPtr display = g.Tested();
             // A setting on the filter itself, not a connected value, so it has to come back from
             // the saved document for the picture to match after loading.
             Graph::Set<float>(*display, "Zoom", 0.6f);
             FeedNodeRenderer(g, *display, false);
             g.Connect(*Const<std::string>(g, "String", "house_12"), "Const", *display, "Node Name");
             FeedColorAndDepth(g, *display);
         },
         {"Color"},
         {},
         true},
        {"Bounding.Box.Display", Study, [](Graph& g) {
             // No mesh or matrix is connected: the picture depends on the two settings and the
             // targets alone.
             FilterPtr box = g.Tested();
             Graph::Set<float>(*box, "Y Scale", 2.0f);
             Graph::Set<float>(*box, "Zoom", 0.5f);
             FeedColorAndDepth(g, *box);
         },
         {"Color"}},
        {"Picking", Study, [](Graph& g) {
             FilterPtr pick = g.Tested();
             // Picking works on the pictures of a renderer, so the study's renderer is added and
             // fully fed first. Its "Correct Color" and "NodeId" outputs then become the inputs to
             // pick from.
             FilterPtr study = g.Add("InversePerspective");
             FeedStudyRenderer(g, *study);
             g.Connect(*study, "Correct Color", *pick, "Correct Color");
             g.Connect(*study, "NodeId", *pick, "Node Color");
             // A fixed position of (16, 16) stands in for a moving mouse, so repeated runs pick at
             // the same place.
             g.Connect(*Const<int>(g, "Int", 16), "Const", *pick, "Mouse Position X");
             g.Connect(*Const<int>(g, "Int", 16), "Const", *pick, "Mouse Position Y");
             g.Connect(*g.Add("Time.CurrentSystemTime"), "System Time", *pick, "System Time");
             FilterPtr targets = Targets(g, {Rgba8, Rgba8});
             g.Connect(*targets, Target(0), *pick, "Texture Target");
             g.Connect(*targets, Target(1), *pick, "Initial Texture");
             // The filter is instrumented into the pane first, because the pane can press only a
             // button that the filter has added to it.
             UlvoTest::RecordingInstrumenter pane;
             pick->Instrument(pane);
             pane.Press("Start");
         },
         {}},
        {"CameraRecording", Study, [](Graph& g) {
             FilterPtr recording = g.Tested();
             g.Connect(*View(g), "LookAt (4x4)", *recording, "View Matrix");
             g.Connect(*g.Add("Time.CurrentSystemTime"), "System Time", *recording, "System Time");
             // One run before the button is pressed, so that the view matrix and the time have
             // been delivered when the control point is captured.
             g.Run();
             UlvoTest::RecordingInstrumenter pane;
             recording->Instrument(pane);
             pane.Press("Capture one control point");
         },
         {}},
        {"ClickedMousePosition", Study, runs, {}, [](Graph& g) {
             // The click is fired by a separate function of the row, not by its feed, which only
             // asks for the filter. The position (5, 9) has different coordinates, so x and y can
             // be told apart.
             g.Core().Window().FireMouseEvent(&Ulvo::GFX::RenderWindowMouseListener::OnLeftDown,
                                              UlvoTest::MouseEventAt(5, 9));
         },
         false,
         true},
        {"Camera.FirstPersonforUserStudy", Study, [](Graph& g) {
             // The window is chosen before any key is pressed, since PressKey fires its events at
             // the graph's window and the camera has to be attached to it by then.
             Graph::Choose(*g.Tested(), "Window", 0);
             PressKey(g, 'W');
             PressKey(g, 'D');
         },
         {},
         {},
         false,
         true},
        {"Camera.FirstPersonNavigation", Study, [](Graph& g) {
             FilterPtr camera = g.Tested();
             Graph::Choose(*camera, "Window", 0);
             FilterPtr heights = g.Add("OpenGL.Texture.LoadFromFile");
             // The path is built from the executable's directory, so the height map is found
             // whatever the current directory is, as long as the content folder lies two levels
             // above.
             Graph::Set<std::wstring>(*heights, "File name",
                                      Ulvo::GetExecutableDirectory() + L"../../Content/kestrune/Samples/heightmap.tga");
             g.Connect(*heights, "OutputTexture", *camera, "Heightmap");
             // Pressed last: PressKey runs the graph, and that run should already have the height
             // map connected.
             PressKey(g, 'W');
         },
         {},
         {},
         false,
         true},
        {"TextToVectorOfFloat", Study, [](Graph& g) { Graph::Set<std::string>(*g.Tested(), "Input string", "0.5, 2, -3"); }, {}},

        {"MeshtoObjectListBuffer", Textured, [](Graph& g) { g.Connect(*Mesh(g, L"city.obj"), "Mesh", *g.Tested(), "Mesh"); }, {}},
        {"InversePerspectivewithTexture", Textured, [](Graph& g) {
             FilterPtr renderer = g.Tested();
             // With true, the texture coordinates and the normal target are connected as well. The
             // layers then come without a rotation list.
             FeedGroupRenderer(g, *renderer, "Depth Target", true);
             FeedLayers(g, *renderer, false);
         },
         {"Color"}},
        {"RPwithTextureMultiObjects", Textured, [](Graph& g) {
             FilterPtr renderer = g.Tested();
             // This renderer takes a list of objects in place of the index buffer and material
             // groups, so FeedGroupRenderer does not fit and the inputs are connected one by one.
             FilterPtr objects = g.Add("MeshtoObjectListBuffer");
             g.Connect(*Mesh(g, L"city.obj"), "Mesh", *objects, "Mesh");
             g.Connect(*objects, "ObjectList", *renderer, "Object List");
             g.Connect(*objects, "Positions", *renderer, "Positions");
             g.Connect(*objects, "Normals", *renderer, "Normals");
             // The names differ by a letter between the two filters, "TextureCoord" and
             // "TextureCoords", so a loop over shared names would not work here.
             g.Connect(*objects, "TextureCoord", *renderer, "TextureCoords");
             g.Connect(*objects, "Materials", *renderer, "Materials");
             g.Connect(*View(g), "LookAt (4x4)", *renderer, "View-Matrix");
             FeedLayers(g, *renderer, false);
             // The same three formats in the same order as in FeedGroupRenderer: colour, normals,
             // depth.
             FilterPtr targets = Targets(g, {Rgba8, Rgba16F, Depth24});
             g.Connect(*targets, Target(0), *renderer, "Color-Target");
             g.Connect(*targets, Target(1), *renderer, "Normal-Target");
             g.Connect(*targets, Target(2), *renderer, "Depth Target");
         },
         {"Color"}},
        {"Camera.Recording", Textured, [](Graph& g) {
             FilterPtr recording = g.Tested();
             // This recorder's ports are spelled differently from those of the study's
             // CameraRecording: "View-MatrixIn" and "System-Time" instead of "View Matrix" and
             // "System Time".
             g.Connect(*View(g), "LookAt (4x4)", *recording, "View-MatrixIn");
             g.Connect(*g.Add("Time.CurrentSystemTime"), "System Time", *recording, "System-Time");
             Graph::Set<float>(*recording, "Time", 2.0f);
             // As in the CameraRecording row, the inputs are delivered by one run before "Record"
             // is pressed.
             g.Run();
             UlvoTest::RecordingInstrumenter pane;
             recording->Instrument(pane);
             pane.Press("Record");
         },
         {}},
        {"InversePerspective.FrustumPlanes", {L"FilterInversePerspective"}, [](Graph& g) {
             FilterPtr renderer = g.Tested();
             // Drawn without texture coordinates and normal target. The light connected below and
             // the rotation list are what this renderer takes beyond the textured one.
             FeedGroupRenderer(g, *renderer, "Target-Depth", false);
             FeedLayers(g, *renderer, true);
             g.Connect(*Light(g), "LightSource", *renderer, "Light Source");
         },
         {"Color"}},
        {"DrawingFrustum", {L"FilterFrustumDisplay"}, [](Graph& g) {
             FilterPtr frustum = g.Tested();
             FeedGroupRenderer(g, *frustum, "Target Depth", false);
             FeedLayers(g, *frustum, true);
             g.Connect(*Light(g), "LightSource", *frustum, "Light Source");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *frustum, "Projection-Matrix");
             // A second camera beside View(g), for the "PreView-Matrix" input. It looks from (7,
             // 2, 10) towards (7, 2, 0), straight along negative z, so the distances 1, 10 and 40
             // of FeedLayers lie at z = 9, 0 and -30 in front of it.
             FilterPtr observed = g.Add("Matrix44f.LookAt");
             Graph::Set<Ulvo::Vector3f>(*observed, "Eye", Ulvo::Vector3f{{7.0f, 2.0f, 10.0f}});
             Graph::Set<Ulvo::Vector3f>(*observed, "LookAt", Ulvo::Vector3f{{7.0f, 2.0f, 0.0f}});
             g.Connect(*observed, "LookAt (4x4)", *frustum, "PreView-Matrix");
         },
         {"Color"}},

        {"Ombrix.StochasticShadingFilter", {L"StochasticShading"}, [](Graph& g) {
             FilterPtr stochastic = g.Tested();
             // The colour and depth come from a deferred rendering of the city, while the index
             // buffer and positions come from the city's buffers directly, so the filter gets the
             // pictures and the geometry of the same scene.
             FilterPtr deferred = DeferredCity(g);
             FilterPtr buffers = CityBuffers(g);
             g.Connect(*buffers, "IndexBuffer", *stochastic, "IndexBuffer");
             g.Connect(*buffers, "Positions", *stochastic, "Positions");
             g.Connect(*View(g), "LookAt (4x4)", *stochastic, "View-Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *stochastic, "Projection-Matrix");
             g.Connect(*deferred, "Color", *stochastic, "Color");
             g.Connect(*deferred, "Depth", *stochastic, "Depth");
             g.Connect(*Targets(g, {Rgba8}), Target(0), *stochastic, "Color Target");
         },
         {"Color Out"}},
        {"Ombrix.SSAO", {L"FilterAmbientOcclusion"}, [](Graph& g) {
             FilterPtr ssao = g.Tested();
             FilterPtr deferred = DeferredCity(g);
             // No target is connected in this row: the filter is fed two matrices and three
             // pictures, and its "Color Out" is still listed as an output.
             g.Connect(*View(g), "LookAt (4x4)", *ssao, "View-Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *ssao, "Projection-Matrix");
             for (const char* port : {"Color", "Depth", "Normal"})
                 g.Connect(*deferred, port, *ssao, port);
         },
         {"Color Out"},
         {},
         true},
        {"Ombrix.CSSAOFilter", {L"FilterOcclusionVariant"}, [](Graph& g) {
             FilterPtr cssao = g.Tested();
             FilterPtr deferred = DeferredCity(g);
             g.Connect(*View(g), "LookAt (4x4)", *cssao, "View Matrix");
             g.Connect(*Projection(g), "Perspective Matrix (4x4)", *cssao, "Projection Matrix");
             // The input names add "Buffer" to the deferred outputs' names, so they are connected
             // singly. Unlike the Ombrix.SSAO row, this one feeds positions and a target but no
             // colour.
             g.Connect(*deferred, "Depth", *cssao, "Depth Buffer");
             g.Connect(*deferred, "Position", *cssao, "Position Buffer");
             g.Connect(*deferred, "Normal", *cssao, "Normal Buffer");
             g.Connect(*Targets(g, {Rgba8}), Target(0), *cssao, "SSAO Target");
         },
         {"SSAO"}},

        {"TextToVector", {L"TextToVector"}, [](Graph& g) { Graph::Set<std::wstring>(*g.Tested(), "Output Value", L"1.5,-2, 1e3"); }, {}},
    };
    // The table is a function-local static, so the reference stays valid and later calls return
    // the same rows without building them again.
    return rows;
}
} // namespace
