// The staged GL filter plug-in: its entry, its description record and the filters it registers.
// The tables hold every shipped filter of the plug-in: 54 records and one control-flow filter. The
// same tests run on the copy that the guide's examples check builds with the guide's "OpenGL.Gain"
// beside the shipped sources, as "Writing a filter" places it: the shipped names stay exact, and the
// filter added that way passes with a record and ports of its own.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/PluginRegistryTestSupport.h"

#include "DiveDedav/File.h"
#include "Platform/Utf8.h"

#include <ostream>

namespace
{
using namespace GLFilterPackTest;
using UlvoTest::ControlFlowRow;
using UlvoTest::ExpectDescriptionRecord;
using UlvoTest::ExpectRegisteredControlFlowRows;
using UlvoTest::ExpectRegisteredRows;
using UlvoTest::ExpectSecondInitRestoresRows;
using UlvoTest::ExportedSymbols;
using UlvoTest::Sorted;
using Row = UlvoTest::RecordRow;

// Every filter the plug-in registers, with its record.
const std::vector<Row> FilterRows = {
    {"OpenGL.BufferAsPoints", "FilterBufferAsPoints", "OpenGL;Buffer;Points;Debug",
     "For visualizing the contents of a Buffer using points", "src\\FilterBufferAsPoints.cpp"},
    {"OpenGL.CubeMapVisualizer", "FilterCubeMapVisualizer", "OpenGL;CubeMap;", "For visualizing a cubemap",
     "src\\FilterCubeMapVisualizer.cpp"},
    {"OpenGL.ShowCoordinateSystem", "FilterCoordinateSystem", "OpenGL;Coordinate System;Debug;Matrix",
     "For visualizing a coordinate system given a matrix", "src\\FilterCoordinateSystem.cpp"},
    {"OpenGL.GammaCorrection", "FilterGammaCorrection", "OpenGL;Gamma Correction;PostProcess;", "Gamma correction",
     "src\\FilterGammaCorrection.cpp"},
    {"OpenGL.GenericDeferred", "FilterGenericDeferredRenderer", "OpenGL;Mesh;Deferred;",
     "Generic Deferred Rendering of a mesh", "src\\FilterGenericDeferredRenderer.cpp"},
    {"OpenGL.LogLuminance", "FilterLogLuminance", "OpenGL;Texture;Autoexposure;Log;",
     "Compute the log(Intensity) of an image", "src\\FilterLogLuminance.cpp"},
    {"OpenGL.MakeRedCyan", "FilterMakeRedCyan", "OpenGL;Texture;3D;anaglyph;Stereo",
     "Combine two images to a red/cyan 3D anaglyph image", "src\\FilterMakeRedCyan.cpp"},
    {"OpenGL.NegativeImage", "FilterNegativeImage", "OpenGL;Texture;Negative;", "Compute the negative image",
     "src\\FilterNegativeImage.cpp"},
    {"OpenGL.ResampleImage", "FilterResampleImage", "OpenGL;Texture;Copy;Resample", "Copy a texture with resampling",
     "src\\FilterResampleImage.cpp"},
    {"OpenGL.Texture.AbsDifference", "FilterTextureAbsDifference", "OpenGL;Texture;Difference",
     "For computing the absolute difference between two images", "src\\FilterTextureAbsDifference.cpp"},
    {"OpenGL.Texture.Add", "FilterTextureAdd", "OpenGL;Texture;Add", "For adding two textures",
     "src\\FilterTextureAdd.cpp"},
    {"OpenGL.Texture.Blend", "FilterTextureBlend", "OpenGL;Texture;Blend", "For blending between two textures",
     "src\\FilterTextureBlend.cpp"},
    {"OpenGL.Texture.ChannelSelectionToGreyscale", "FilterTextureChannelSelectToGreyscale",
     "OpenGL;Channel;PostProcess;", "Selectively copy only data from one specific channel to all others",
     "src\\FilterTextureChannelSelectToGreyscale.cpp"},
    {"OpenGL.Texture.LeanMap", "FilterLeanMap", "OpenGL;Texture;NormalMap", "For creating a lean map from a normal map",
     "src\\FilterLeanMap.cpp"},
    {"OpenGL.Texture.Multiply", "FilterTextureMultiply", "OpenGL;Texture;Multiply", "For multiplying two textures",
     "src\\FilterTextureMultiply.cpp"},
    {"OpenGL.Texture.ScalarMultiply", "FilterTextureScalarMultiply", "OpenGL;Texture;Multiply;Scale",
     "For scaling the values in a texture", "src\\FilterTextureScalarMultiply.cpp"},
    {"OpenGL.Texture.TexelCopy", "FilterTexelCopy", "OpenGL;Texture;Copy",
     "For copying the texels from one texture to another", "src\\FilterTexelCopy.cpp"},
    {"OpenGL.MeshToBuffer", "FilterMeshToBuffer", "OpenGL;Mesh;Buffer;", "For converting a GFX::Mesh to OpenGL Buffers",
     "src\\FilterMeshToBuffer.cpp"},
    {"OpenGL.Shade.SimpleMesh", "FilterShadeSimpleMesh", "OpenGL;Mesh;Shading;",
     "For shading a mesh (without textures)", "src\\FilterShadeSimpleMesh.cpp"},
    {"OpenGL.ShadeBuffer", "FilterShadeBuffer", "OpenGL;Deferred;Shading;", "For shading a deferred Buffer",
     "src\\FilterShadeBuffer.cpp"},
    {"OpenGL.SSAO", "FilterAmbientOcclusion", "OpenGL;Deferred;Effects;", "Multiplies texture by SSAO contribution",
     "src\\FilterAmbientOcclusion.cpp"},
    {"OpenGL.SSAO_01", "FilterAmbientOcclusion_01", "OpenGL;SSAO;AO;Ambient Occlusion;", "SSAO Example (not done yet)",
     "src\\FilterAmbientOcclusion_01.cpp"},
    {"OpenGL.Texture.Flipper", "FilterTextureFlipper", "OpenGL;Texture;Flip", "For flipping between two textures",
     "src\\FilterTextureFlipper.cpp"},
    {"OpenGL.Texture.GenerateMipMap", "FilterTextureGenerateMipMap", "OpenGL;Texture;MipMap",
     "For explicit mipmap generation", "src\\FilterTextureGenerateMipMap.cpp"},
    {"OpenGL.Texture.Size", "FilterTextureSize", "OpenGL;Texture;Size", "For retrieving the size of an OpenGL texture",
     "src\\FilterTextureSize.cpp"},
    {"OpenGL.Texture3D.Size", "FilterTextureSize3D", "OpenGL;Texture;Texture3D;Size",
     "For retrieving the size of an OpenGL 3D texture", "src\\FilterTextureSize3D.cpp"},
    {"OpenGL.Texture.SimilarMultiSource2D", "FilterSimilarTextureSource2D", "OpenGL;Texture",
     "Can be used to create several OpenGL 2D textures similar to the input texture (type, size)",
     "src\\FilterSimilarTextureSource2D.cpp"},
    {"OpenGL.TextRenderer", "FilterTextRenderer", "OpenGL;Text;Font;", "For outputting text to a texture",
     "src\\FilterTextRenderer.cpp"},
    {"OpenGL.Texture.MultiSource3D", "FilterMultiTextureSource3D", "OpenGL;Texture",
     "Can be used to create several OpenGL 3D textures", "src\\FilterMultiTextureSource3D.cpp"},
    {"OpenGL.Texture.FromFloat", "FilterMakeTextureFromFloat", "OpenGL;Texture;Float;",
     "For filling an OpenGL texture using a float source", "src\\FilterMakeTextureFromFloat.cpp"},
    {"OpenGL.Texture.MultiClear", "FilterMultiClearTargets", "OpenGL;Texture;Clear", "For clearing several textures",
     "src\\FilterMultiClearTargets.cpp"},
    {"OpenGL.Texture.MultiSource2D", "FilterMultiTextureSource2D", "OpenGL;Texture",
     "Can be used to create several OpenGL 2D textures", "src\\FilterMultiTextureSource2D.cpp"},
    {"OpenGL.Texture.LoadFromFile", "FilterLoadTextureFromFile", "OpenGL;Texture;Load",
     "For loading a texture from disc to OpenGL", "src\\FilterLoadTextureFromFile.cpp"},
    {"OpenGL.Texture.LoadCubeMapFromFile", "FilterLoadCubeMapFromFile", "OpenGL;Texture;Load;CubeMap",
     "For loading a cubemap texture from disc to OpenGL", "src\\FilterLoadCubeMapFromFile.cpp"},
    {"OpenGL.Texture.LoadVolume", "FilterVolumeLoader", "OpenGL;Texture;3D;Volume;Load",
     "For loading a 3D texture from 3D image formats such as mhd/raw format to OpenGL (Not running yet)",
     "src\\FilterVolumeLoader.cpp"},
    {"OpenGL.ConstSamplerState", "FilterConstSamplerState", "OpenGL;Texture;Sampler;SamplerState",
     "An OpenGL Sampler State Object", "src\\FilterConstSamplerState.cpp"},
    {"OpenGL.CubeMapFaceCopy", "FilterCubeMapFaceCopy", "OpenGL;Texture;CubeMap;Copy;Resample",
     "Copy a texture from a cubemap face to a 2D texture with resampling", "src\\FilterCubeMapFaceCopy.cpp"},
    {"OpenGL.Texture.LayerCopy", "FilterLayerCopy", "OpenGL;Texture;Copy;Layer",
     "For copying the texels from a 3D texture to a 2D texture", "src\\FilterLayerCopy.cpp"},
    {"OpenGL.Texture3D.TexelCopy", "FilterTexelCopy3D", "OpenGL;Texture;Copy",
     "For copying the texels from a 3D texture to another 3D texture", "src\\FilterTexelCopy3D.cpp"},
    {"OpenGL.Texture3D.MinMaxValue", "FilterTexture3DMinMaxValue", "OpenGL;Texture;Min;Max;Texture3D",
     "For retrieving the minimum and maximum value of an OpenGL 3D texture", "src\\FilterTexture3DMinMaxValue.cpp"},
    {"OpenGL.NormalizeColors", "FilterNormalizeColors", "OpenGL;Texture;Debug;",
     "This is a debugging filter and will convert values between [-1,1] to [0,1] range for display only",
     "src\\FilterNormalizeColors.cpp"},
    {"OpenGL.SetVSynch", "FilterSetVSynch", "Some Keywords", "Some Description", "src\\FilterSetVSynch.cpp"},
    {"OpenGL.MakeTextureFromVec3f", "FilterMakeTextureFromVecT<Ulvo::VectorT<float, 3> >", "OpenGL;Texture;",
     "Fill a texture using Vec3f", "src\\DivededavGLFilterPack.cpp"},
    {"OpenGL.MakeTextureFromVec4f", "FilterMakeTextureFromVecT<Ulvo::VectorT<float, 4> >", "OpenGL;Texture;",
     "Fill a texture using Vec4f", "src\\DivededavGLFilterPack.cpp"},
    {"OpenGL.Buffer.FromVec3f", "FilterMakeBufferFromVec<Ulvo::VectorT<float, 3> >", "OpenGL;Buffer;",
     "Fill a buffer using Vec3f", "src\\DivededavGLFilterPack.cpp"},
    {"OpenGL.Buffer.FromVec4f", "FilterMakeBufferFromVec<Ulvo::VectorT<float, 4> >", "OpenGL;Buffer;",
     "Fill a buffer using Vec4f", "src\\DivededavGLFilterPack.cpp"},
    {"OpenGL.Texture.DepthToViewSpacePosition", "FilterDepthToViewSpacePos", "OpenGL;Texture;Depth;Reconstruct",
     "For reconstructing the viewspace position from the depth buffer", "src\\FilterDepthToViewSpacePos.cpp"},
    {"OpenGL.Texture.LinearizeDepth", "FilterLinearizeDepth", "OpenGL;Texture;Depth", "For linearizing a depth texture",
     "src\\FilterLinearizeDepth.cpp"},
    {"OpenGL.Texture.DepthToNormal", "FilterDepthToNormal", "OpenGL;Texture;Normals;Depth",
     "For deriving the normals from the depth buffer", "src\\FilterDepthToNormal.cpp"},
    {"OpenGL.FXAA", "FilterFXAA", "OpenGL;FXAA;Antialiasing;PostProcess", "FXAA Antialiasing pass",
     "src\\FilterFXAA.cpp"},
    {"OpenGL.Texture.ChannelSelection", "FilterChannelSelect", "OpenGL;Channel;PostProcess;",
     "Selectively copy only data from specific channel", "src\\FilterChannelSelect.cpp"},
    {"OpenGL.Texture.CombineToAutostereoscopic", "FilterCombineToAutostereoscopic", "OpenGL;Texture;Stereo;",
     "For combining 5 images to a tridelity autostereoscopic image", "src\\FilterCombineToAutostereoscopic.cpp"},
    {"OpenGL.Render.Deferred", "FilterDeferredRenderer", "OpenGL;Mesh;Deferred;", "Deferred Rendering of a mesh",
     "src\\FilterDeferredRenderer.cpp"},
    {"OpenGL.Render.DeferredChromo", "FilterDeferredChromoRenderer", "OpenGL;Mesh;DeferredChromo;",
     "Deferred Chromo Rendering of a mesh", "src\\FilterDeferredChromoRenderer.cpp"},
};

// Every control-flow filter it registers by name: {id, class}.
const std::vector<ControlFlowRow> ControlFlowRows = {{"Ctrl.TimingScopeOpenGL", "CtrlTimedScopeWithQuery"}};

// Where the plug-in under test comes from, and the filters added to it that it must hold.
struct GLPluginCopy
{
    // Joined directly with the library name in ThePluginExportsOnlyItsEntry, so the path must end
    // in a separator, as "GuidePlaced/" does. Without it the folder and file names would run
    // together.
    std::wstring directory;
    // Ids expected beyond FilterRows. An empty list means the copy must hold no further filter,
    // and a filter that is present but not listed here fails the registry test. The order is free,
    // because the list is sorted before it is compared.
    std::vector<std::string> addedFilters;
};
// GoogleTest finds this overload by argument-dependent lookup when it prints the parameter of a
// test; without it the struct would appear as raw bytes. The stream takes narrow characters, so
// the wide path is encoded as UTF-8 first. The added filters are not printed: the directory is
// enough to tell the two copies apart.
void PrintTo(const GLPluginCopy& copy, std::ostream* os)
{
    *os << Ulvo::Platform::EncodeUtf8(copy.directory);
}

// Runs each TEST_P below once per plug-in copy, so the five tests give ten runs.
// WithParamInterface supplies only the parameter and is no test class itself, which is why it is
// combined with PluginRegistryTest. The plug-in and the two cores the tests use, m_Plugin, m_Core
// and m_OtherCore, are inherited from that base.
class GLFilterPackRegistryTest : public UlvoTest::PluginRegistryTest, public ::testing::WithParamInterface<GLPluginCopy>
{
protected:
    // GetParam() is static and GoogleTest sets the parameter before it constructs the fixture. It
    // can therefore be read here, although the WithParamInterface base is constructed after
    // PluginRegistryTest.
    GLFilterPackRegistryTest() : PluginRegistryTest(L"GLFilterPack", GetParam().directory) {}
};

// The staged plug-in with nothing added: its registry must match the tables exactly, and one stray
// filter is a failure.
INSTANTIATE_TEST_SUITE_P(Shipped, GLFilterPackRegistryTest,
                         ::testing::Values(GLPluginCopy{UlvoTest::StagedPluginDirectory(), {}}));
// The second copy is located from the executable and not from the working directory, so the tests
// can be started from anywhere. The shipped tables apply to it unchanged; the one added id is the
// only difference it is allowed.
INSTANTIATE_TEST_SUITE_P(GuidePlaced, GLFilterPackRegistryTest,
                         ::testing::Values(GLPluginCopy{Ulvo::GetExecutableDirectory() + L"GuidePlaced/",
                                                        {"OpenGL.Gain"}}));

// Looks at the symbols of the library file itself, apart from what the plug-in does once its init
// callback has run.
TEST_P(GLFilterPackRegistryTest, ThePluginExportsOnlyItsEntry)
{
    // The whole list is compared, so a missing entry and an additional export both fail. One
    // helper symbol that becomes visible would make two elements against the expected one.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              ExportedSymbols(GetParam().directory + L"GLFilterPack.so"));
}

// Checks the address of the record as well as its content, with an init in between, so a record
// that is rebuilt or altered by registering filters is noticed.
TEST_P(GLFilterPackRegistryTest, TheDescriptionRecordIsExactAndStaysTheSame)
{
    Ulvo::PluginDescription* description = m_Plugin.Description();
    // Stops the test here, because the pointer is dereferenced on the next line.
    ASSERT_NE(nullptr, description);
    description->m_InitCallback(m_Core);
    // Compares pointers: a second request, made after the init, must give the very same record and
    // not an equal copy.
    EXPECT_EQ(description, m_Plugin.Description());
    // Comes after the init on purpose, so the texts are checked in the state that the callback
    // leaves behind.
    ExpectDescriptionRecord(*description, "DivededavGLFilterPack", "Divededav filter regarding OpenGL");
}

TEST_P(GLFilterPackRegistryTest, EveryRegisteredFilterHasItsRowAndMakesItsClassUnderItsId)
{
    // The registry of a core gets the plug-in's filters through this callback, so it has to run
    // before any row is looked up.
    m_Plugin.Description()->m_InitCallback(m_Core);
    // Without a device the filters cannot initialise: ports only.
    ExpectRegisteredRows(RegistryOf(m_Core), FilterRows, "DivededavGLFilterPack",
                         FilterRegistry::CreateFlagSkipInitialize);
    // Control-flow filters are listed by the registry apart from the ordinary ones and their rows
    // carry only an id and a class, hence the separate table and check.
    ExpectRegisteredControlFlowRows(RegistryOf(m_Core), ControlFlowRows, "DivededavGLFilterPack");
}

// The plug-in is complete: its 54 filters, each under its own id, and the GPU-timed scope; a copy
// with filters added holds those as well. A filter added beside them needs no row:
// EveryRegisteredFilterHasItsRow... checks it as a further filter.
TEST_P(GLFilterPackRegistryTest, TheRegistryHoldsTheFiftyFourFiltersAndTheTimingScope)
{
    // Each test initialises its own fixture's core, so no test relies on filters registered by an
    // earlier one.
    m_Plugin.Description()->m_InitCallback(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    // The ids are copied out of the constant table because they must be sorted for the checks
    // below, while the table keeps its own order.
    std::vector<std::string> ids;
    for (const Row& row : FilterRows)
        ids.push_back(row.id);
    // Both adjacent_find and includes depend on this order: the first sees only neighbouring
    // equals, the second requires sorted ranges.
    ids = Sorted(ids);
    // Guards the table rather than the plug-in: a row deleted by mistake would otherwise just
    // shorten the list of what is looked for. Shipping another filter means changing this number
    // along with FilterRows.
    EXPECT_EQ(54u, ids.size());
    // After sorting, an id entered twice stands next to itself, so reaching the end proves that
    // the 54 ids differ.
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end())) << "an id twice";
    const std::vector<std::string> names = Sorted(registry.GetFilterNames());
    // A subset test, so that further filters are tolerated at this point: the 55 names of the copy
    // with "OpenGL.Gain" still include the 54 ids. It fails as soon as one shipped id is missing.
    EXPECT_TRUE(std::includes(names.begin(), names.end(), ids.begin(), ids.end()));
    // Pins down what the subset test lets through: the names beyond the shipped ids must be
    // exactly the added ones. Only the expected side is sorted here, so with several added filters
    // the helper's result has to arrive in sorted order too.
    EXPECT_EQ(Sorted(GetParam().addedFilters), UlvoTest::FurtherFilterNames(registry, ids));
    // Full equality for both copies, since a filter added the guide's way is an ordinary one and
    // leaves the control-flow list at a single entry.
    EXPECT_EQ(std::vector<std::string>{"Ctrl.TimingScopeOpenGL"}, Sorted(registry.GetControlFlowFilterNames()));
}

// Covers two kinds of independence: repeating the init on one core must not change its set, and
// what happens in one core must not show in the other.
TEST_P(GLFilterPackRegistryTest, ASecondInitKeepsTheSetAndAnotherCoreKeepsItsOwnRegistry)
{
    // Held by reference, so the later reads see the registry's current state and not a snapshot.
    FilterRegistry& registry = RegistryOf(m_Core);
    // The init is handed over as a callable so that the helper decides when it runs, and can look
    // at the registry around it.
    ExpectSecondInitRestoresRows([&] { m_Plugin.Description()->m_InitCallback(m_Core); }, registry, FilterRows);
    // Taken after the repeated init, this is the baseline for every comparison below.
    const std::vector<std::string> names = Sorted(registry.GetFilterNames());

    FilterRegistry& other = RegistryOf(m_OtherCore);
    // Two cores sharing one registry would make the name comparisons below meaningless, so the
    // addresses are compared first.
    EXPECT_NE(&registry, &other);
    // Must be read before the other core is initialised: it shows that the inits on m_Core put
    // nothing into this registry.
    EXPECT_TRUE(other.GetFilterNames().empty());
    // The same loaded plug-in now serves a second core, which must receive the complete set
    // although the first already has it.
    m_Plugin.Description()->m_InitCallback(m_OtherCore);
    EXPECT_EQ(names, Sorted(other.GetFilterNames()));
    // A marker that exists in one registry only. Its last argument may be null here because the
    // test just reads names afterwards and never creates this filter.
    other.RegisterFilter(FilterDesc("Test.OnlyInTheOtherCore", "", "", "", nullptr));
    // The first core must not see the marker.
    EXPECT_EQ(names, Sorted(registry.GetFilterNames()));
    // Confirms that the marker really was registered; otherwise the check above would pass without
    // proving anything. For the shipped copy 54 names become 55, for the guide's copy 55 become
    // 56.
    EXPECT_EQ(names.size() + 1, other.GetFilterNames().size());
}
} // namespace
