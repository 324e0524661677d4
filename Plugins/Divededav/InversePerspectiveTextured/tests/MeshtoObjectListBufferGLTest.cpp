// "MeshtoObjectListBuffer" in graphs on a real context, through the tests every mesh-group
// converter passes: an object without triangles has no buffers, its material indices are filled
// through GL_ARRAY_BUFFER, a faulty corner throws "invalid vector<T> subscript", and
// "MaterialIndices" carries the name 0, never flagged valid.
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"
#include "support/MeshGroupConverterTests.h"

namespace
{
using UlvoTest::ConverterOutput;

struct ObjectListConverter
{
    using Object = InversePerspectivewithTexture::KestruneObject;
    using ListPort = InversePerspectivewithTexture::KestruneObjectListPort;
    static const wchar_t* Plugin() { return L"InversePerspectiveTextured"; }
    static const char* FilterType() { return "MeshtoObjectListBuffer"; }
    static std::vector<std::pair<std::string, ConverterOutput>> Outputs()
    {
        return {{"ObjectList", ConverterOutput::ObjectList}, {"Positions", ConverterOutput::Positions}, {"Normals", ConverterOutput::Normals}, {"TextureCoord", ConverterOutput::TexCoords}, {"MaterialIndices", ConverterOutput::MaterialIndices}, {"Materials", ConverterOutput::Materials}};
    }
    static std::vector<std::string> SavedKeys()
    {
        return {"MainDevicePtr", "MainContextPtr", "hMeshIn", "hObjectListOut", "hPositionsOut",
                "hNormalsOut", "hTexCoordOut", "hMaterialIndicesOut", "hMaterialsOut"};
    }
    static constexpr bool EmptyGroupsHaveBuffers = false;
    static constexpr GLenum MaterialIndexTarget = GL_ARRAY_BUFFER;
    static const char* FaultText() { return "invalid vector<T> subscript"; }
};
} // namespace

namespace UlvoTest
{
INSTANTIATE_TYPED_TEST_SUITE_P(MeshtoObjectListBuffer, MeshGroupConverterTest, ObjectListConverter);
} // namespace UlvoTest
