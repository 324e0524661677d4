// "OpenGL.Texture.CombineToAutostereoscopic": five views interleaved into one image for a
// five-view autostereoscopic display (the pattern is in the shader's header).
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

#include <GL/glew.h>

#include <array>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

namespace
{
// The views come before "Target Texture"; the target is bound on image unit 5 (TargetImageUnit).
const Ulvo::OpenGL::HookedOperatorLayout Layout{
    L"Content/Shader/CombineToAutostereoscopic/CombineToAutostereoscopic.comp", "Combined Image", false, true, nullptr,
    true};
} // namespace

// Ports: "Texture 0" to "Texture 4", "Target Texture" (receiving, required), "Combined Image", then
// those of the shader. Stored: the hooker's state straight into the filter's element, "hTex0" to
// "hTex4", "hTargetTexture", "hTextureOut".
//
// A run binds the five views to texture units 0 to 4 (no sampler object: each is sampled with its
// own parameters), sets "vInvImgSize" to (1 / width, 1 / height) of the target, binds the target
// to image unit 5 in its own format (GL_RGBA8 when that is no image format), dispatches 16 by 16
// tiles and hands the target object on, valid. It does nothing while an input carries no data.
// The filter owns its program, which goes when it is replaced, on "Reset" and with the filter.
class FilterCombineToAutostereoscopic : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterCombineToAutostereoscopic(Ulvo::Core& core, const std::string& name)
        : HookedComputeFilter(core, name, Layout)
    {
    }

protected:
    void CreateFurtherInputs() override
    {
        for (size_t view = 0; view < hTex.size(); ++view)
            AddPort(hTex[view], std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                                    PortSettings(Receiving, "Texture " + std::to_string(view), false)));
    }

    void SerializeFurtherState(Serialization::Serializer& serializer) override
    {
        for (size_t view = 0; view < hTex.size(); ++view)
            serializer.Serialize("hTex" + std::to_string(view), hTex[view]);
    }

    void FindUniforms(GLuint program) override { m_iInvImgSizeLocation = glGetUniformLocation(program, "vInvImgSize"); }

    // The views replace whatever the shader's own samplers put on units 0 to 4.
    void BindFurtherInputs(GLuint program, const Ulvo::VectorT<int, 2>& targetSize) override
    {
        glProgramUniform2f(program, m_iInvImgSizeLocation, 1.0f / static_cast<float>(targetSize[0]),
                           1.0f / static_cast<float>(targetSize[1]));
        for (size_t view = 0; view < hTex.size(); ++view)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(view));
            glBindTexture(GL_TEXTURE_2D, hTex[view]->GetData()->m_uiID);
        }
        // A sampler object left on these units by an earlier filter would replace the views' own
        // parameters.
        glBindSamplers(0, static_cast<GLsizei>(hTex.size()), nullptr);
    }

    GLuint TargetImageUnit(int) const override { return 5u; }

private:
    std::array<PortHandle<Ulvo::OpenGL::TexturePort2D>, 5> hTex;
    GLint m_iInvImgSizeLocation = 0;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture.CombineToAutostereoscopic",
                                             "src\\FilterCombineToAutostereoscopic.cpp",
                                             "For combining 5 images to a tridelity autostereoscopic image",
                                             "OpenGL;Texture;Stereo;",
                                             MakeFilterFactory<FilterCombineToAutostereoscopic>()));
} // namespace
} // namespace DivededavGLFilterPack
