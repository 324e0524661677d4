// Whether a filter's run leaves the GL state as it found it outside what its declaration leaves for
// the next filter: every part a state scope knows (GLStateScope.h) read whole, every texture and
// image unit, and every vertex attribute array (enable, buffer and pointer) of the vertex array
// bound before the run and of vertex array 0. Before the run each part is set to a value that
// differs from GL's default, so that a run that sets a part back to its default is seen too.
#pragma once

#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace UlvoTest
{
// One value of the GL state: its name, the part of the state scope it belongs to (None: no
// declaration covers it), the texture or image unit it belongs to (-1: none) and what it read.
struct GLStateReading
{
    std::string name;
    Ulvo::OpenGL::GLState part = Ulvo::OpenGL::GLState::None;
    int textureUnit = -1;
    int imageUnit = -1;
    bool sampler = false; // a sampler binding, which Samplers covers as well as Textures
    std::vector<double> values;
};
using GLStateReadings = std::vector<GLStateReading>;

namespace GLStateCheckDetail
{
inline GLint Integer(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

inline std::vector<double> Integers(GLenum what, int count = 1)
{
    std::vector<GLint> values(static_cast<size_t>(count));
    glGetIntegerv(what, values.data());
    return std::vector<double>(values.begin(), values.end());
}

inline std::vector<double> Floats(GLenum what, int count = 1)
{
    std::vector<GLfloat> values(static_cast<size_t>(count));
    glGetFloatv(what, values.data());
    return std::vector<double>(values.begin(), values.end());
}

inline std::vector<double> Enabled(GLenum capability)
{
    return {double(glIsEnabled(capability))};
}

// The units and arrays read: as many as the driver has, up to what any filter here uses.
inline int TextureUnits()
{
    return std::min(Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
}
inline int ImageUnits()
{
    return std::min(Integer(GL_MAX_IMAGE_UNITS), 16);
}
inline int DrawBuffers()
{
    return std::min(Integer(GL_MAX_DRAW_BUFFERS), 16);
}
inline int VertexAttributes()
{
    return std::min(Integer(GL_MAX_VERTEX_ATTRIBS), 32);
}

// Every attribute array of the bound vertex array, and its element buffer.
inline void ReadVertexArray(const std::string& which, GLStateReadings& readings)
{
    readings.push_back({which + ": element buffer", Ulvo::OpenGL::GLState::None, -1, -1, false,
                        Integers(GL_ELEMENT_ARRAY_BUFFER_BINDING)});
    const struct
    {
        const char* name;
        GLenum query;
    } parts[] = {{"enabled", GL_VERTEX_ATTRIB_ARRAY_ENABLED},
                 {"buffer", GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING},
                 {"size", GL_VERTEX_ATTRIB_ARRAY_SIZE},
                 {"type", GL_VERTEX_ATTRIB_ARRAY_TYPE},
                 {"stride", GL_VERTEX_ATTRIB_ARRAY_STRIDE},
                 {"normalised", GL_VERTEX_ATTRIB_ARRAY_NORMALIZED},
                 {"divisor", GL_VERTEX_ATTRIB_ARRAY_DIVISOR}};
    for (int attribute = 0; attribute < VertexAttributes(); ++attribute)
    {
        std::vector<double> values;
        for (const auto& part : parts)
        {
            GLint value = 0;
            glGetVertexAttribiv(static_cast<GLuint>(attribute), part.query, &value);
            values.push_back(value);
        }
        void* pointer = nullptr;
        glGetVertexAttribPointerv(static_cast<GLuint>(attribute), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        values.push_back(double(reinterpret_cast<std::uintptr_t>(pointer)));
        readings.push_back({which + ": attribute " + std::to_string(attribute) +
                                " (enabled, buffer, size, type, stride, normalised, divisor, offset)",
                            Ulvo::OpenGL::GLState::None, -1, -1, false, values});
    }
}

inline std::string Text(const std::vector<double>& values)
{
    std::ostringstream text;
    for (size_t i = 0; i < values.size(); ++i)
        text << (i ? " " : "") << values[i];
    return text.str();
}

// The name of a part of a state scope's mask.
inline std::string PartName(Ulvo::OpenGL::GLState part)
{
    using Ulvo::OpenGL::GLState;
    static const std::pair<GLState, const char*> names[] = {
        {GLState::Depth, "Depth"},
        {GLState::Viewport, "Viewport"},
        {GLState::Blend, "Blend"},
        {GLState::ClearValues, "ClearValues"},
        {GLState::WriteMasks, "WriteMasks"},
        {GLState::Scissor, "Scissor"},
        {GLState::FrameBuffers, "FrameBuffers"},
        {GLState::Program, "Program"},
        {GLState::VertexArray, "VertexArray"},
        {GLState::ArrayBuffer, "ArrayBuffer"},
        {GLState::Textures, "Textures"},
        {GLState::ImageUnits, "ImageUnits"},
        {GLState::Points, "Points"},
        {GLState::Multisample, "Multisample"},
        {GLState::LineWidth, "LineWidth"},
        {GLState::FixedFunction, "FixedFunction"},
        {GLState::Samplers, "Samplers"},
        {GLState::PixelStore, "PixelStore"},
    };
    for (const auto& name : names)
        if (name.first == part)
            return name.second;
    return "vertex attributes (no declaration may change them)";
}
} // namespace GLStateCheckDetail

// The whole state, in one fixed order, of the current context; the attribute arrays of the vertex
// array given (the one bound before a run) and of vertex array 0.
inline GLStateReadings ReadGLState(GLuint observedVertexArray)
{
    using namespace GLStateCheckDetail;
    using Ulvo::OpenGL::GLState;
    GLStateReadings r;
    auto add = [&r](std::string name, GLState part, std::vector<double> values) {
        r.push_back({std::move(name), part, -1, -1, false, std::move(values)});
    };
    add("depth test", GLState::Depth, Enabled(GL_DEPTH_TEST));
    add("depth function", GLState::Depth, Integers(GL_DEPTH_FUNC));
    add("depth write mask", GLState::Depth, Integers(GL_DEPTH_WRITEMASK));
    add("viewport", GLState::Viewport, Integers(GL_VIEWPORT, 4));
    add("blending", GLState::Blend, Enabled(GL_BLEND));
    add("blend functions (source and destination of colour, of alpha)", GLState::Blend,
        {Integers(GL_BLEND_SRC_RGB)[0], Integers(GL_BLEND_DST_RGB)[0], Integers(GL_BLEND_SRC_ALPHA)[0],
         Integers(GL_BLEND_DST_ALPHA)[0]});
    add("blend equations (colour, alpha)", GLState::Blend,
        {Integers(GL_BLEND_EQUATION_RGB)[0], Integers(GL_BLEND_EQUATION_ALPHA)[0]});
    add("clear colour", GLState::ClearValues, Floats(GL_COLOR_CLEAR_VALUE, 4));
    add("clear depth", GLState::ClearValues, Floats(GL_DEPTH_CLEAR_VALUE));
    add("clear stencil", GLState::ClearValues, Integers(GL_STENCIL_CLEAR_VALUE));
    for (int i = 0; i < DrawBuffers(); ++i)
    {
        GLboolean mask[4] = {};
        glGetBooleani_v(GL_COLOR_WRITEMASK, static_cast<GLuint>(i), mask);
        add("colour mask of draw buffer " + std::to_string(i), GLState::WriteMasks,
            {double(mask[0]), double(mask[1]), double(mask[2]), double(mask[3])});
    }
    add("stencil write masks (front, back)", GLState::WriteMasks,
        {Integers(GL_STENCIL_WRITEMASK)[0], Integers(GL_STENCIL_BACK_WRITEMASK)[0]});
    add("scissor test", GLState::Scissor, Enabled(GL_SCISSOR_TEST));
    add("scissor box", GLState::Scissor, Integers(GL_SCISSOR_BOX, 4));
    add("read framebuffer", GLState::FrameBuffers, Integers(GL_READ_FRAMEBUFFER_BINDING));
    add("draw framebuffer", GLState::FrameBuffers, Integers(GL_DRAW_FRAMEBUFFER_BINDING));
    add("program in use", GLState::Program, Integers(GL_CURRENT_PROGRAM));
    add("vertex array", GLState::VertexArray, Integers(GL_VERTEX_ARRAY_BINDING));
    add("array buffer", GLState::ArrayBuffer, Integers(GL_ARRAY_BUFFER_BINDING));
    add("point size", GLState::Points, Floats(GL_POINT_SIZE));
    add("multisampling", GLState::Multisample, Enabled(GL_MULTISAMPLE));
    add("sample shading", GLState::Multisample, Enabled(GL_SAMPLE_SHADING));
    add("minimum sample shading", GLState::Multisample, Floats(GL_MIN_SAMPLE_SHADING_VALUE));
    add("line width", GLState::LineWidth, Floats(GL_LINE_WIDTH));
    add("matrix mode", GLState::FixedFunction, Integers(GL_MATRIX_MODE));
    add("current colour", GLState::FixedFunction, Floats(GL_CURRENT_COLOR, 4));
    add("pack alignment", GLState::PixelStore, Integers(GL_PACK_ALIGNMENT));
    add("unpack alignment", GLState::PixelStore, Integers(GL_UNPACK_ALIGNMENT));

    const GLint active = Integer(GL_ACTIVE_TEXTURE);
    add("active texture unit", GLState::Textures, {double(active - GL_TEXTURE0)});
    const struct
    {
        const char* name;
        GLenum binding;
    } targets[] = {{"1D texture", GL_TEXTURE_BINDING_1D},
                   {"2D texture", GL_TEXTURE_BINDING_2D},
                   {"3D texture", GL_TEXTURE_BINDING_3D},
                   {"2D array texture", GL_TEXTURE_BINDING_2D_ARRAY},
                   {"2D multisample texture", GL_TEXTURE_BINDING_2D_MULTISAMPLE},
                   {"cube map", GL_TEXTURE_BINDING_CUBE_MAP}};
    for (int unit = 0; unit < TextureUnits(); ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (const auto& target : targets)
            r.push_back({std::string(target.name) + " of texture unit " + std::to_string(unit), GLState::Textures,
                         unit, -1, false, Integers(target.binding)});
        r.push_back({"sampler of texture unit " + std::to_string(unit), GLState::Samplers, unit, -1, true,
                     Integers(GL_SAMPLER_BINDING)});
    }
    glActiveTexture(static_cast<GLenum>(active));

    const struct
    {
        const char* name;
        GLenum query;
    } image[] = {{"texture", GL_IMAGE_BINDING_NAME}, {"level", GL_IMAGE_BINDING_LEVEL}, {"layered", GL_IMAGE_BINDING_LAYERED}, {"layer", GL_IMAGE_BINDING_LAYER}, {"access", GL_IMAGE_BINDING_ACCESS}, {"format", GL_IMAGE_BINDING_FORMAT}};
    for (int unit = 0; unit < ImageUnits(); ++unit)
    {
        std::vector<double> values;
        for (const auto& part : image)
        {
            GLint value = 0;
            glGetIntegeri_v(part.query, static_cast<GLuint>(unit), &value);
            values.push_back(value);
        }
        r.push_back({"image unit " + std::to_string(unit) + " (texture, level, layered, layer, access, format)",
                     GLState::ImageUnits, -1, unit, false, values});
    }

    const GLint bound = Integer(GL_VERTEX_ARRAY_BINDING);
    glBindVertexArray(observedVertexArray);
    ReadVertexArray("vertex array " + std::to_string(observedVertexArray) + " (bound before the run)", r);
    if (observedVertexArray != 0)
    {
        glBindVertexArray(0);
        ReadVertexArray("vertex array 0", r);
    }
    glBindVertexArray(static_cast<GLuint>(bound));
    return r;
}

// What a run may leave changed: the parts its declaration leaves for the next filter, with the
// texture units and image units it names, and the texture unit active before the run (a state
// scope of Textures saves that one too).
struct LeftState
{
    Ulvo::OpenGL::GLState parts = Ulvo::OpenGL::GLState::None;
    GLuint textureUnits = 0;
    std::vector<GLuint> imageUnits;
    int activeUnitBefore = -1;

    static LeftState Of(const Ulvo::OpenGL::BaseFilter::DeclaredGLState& declared, int activeUnitBefore)
    {
        LeftState left;
        left.parts = declared.leaves;
        left.textureUnits = declared.textureUnits;
        left.imageUnits.assign(declared.imageUnits.begin(), declared.imageUnits.begin() + declared.imageCount);
        left.activeUnitBefore = activeUnitBefore;
        return left;
    }

    bool Covers(const GLStateReading& reading) const
    {
        using Ulvo::OpenGL::GLState;
        using Ulvo::OpenGL::Has;
        if (reading.part == GLState::None)
            return false;
        if (reading.imageUnit >= 0)
            return Has(parts, GLState::ImageUnits) &&
                   std::find(imageUnits.begin(), imageUnits.end(), GLuint(reading.imageUnit)) != imageUnits.end();
        if (reading.textureUnit >= 0)
        {
            const bool textures = Has(parts, GLState::Textures);
            const bool counted = reading.textureUnit < int(textureUnits);
            if (reading.sampler && Has(parts, GLState::Samplers) && counted)
                return true;
            return textures && (counted || reading.textureUnit == activeUnitBefore);
        }
        return Has(parts, reading.part);
    }
};

// Every value that differs between the two readings and that what is left does not cover, one line
// each: "<part>: <name>: <before> -> <after>"; empty when there is none.
inline std::string ChangedOutside(const GLStateReadings& before, const GLStateReadings& after, const LeftState& left)
{
    using namespace GLStateCheckDetail;
    std::string text;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i].values != after[i].values && !left.Covers(before[i]))
            text += PartName(before[i].part) + ": " + before[i].name + ": " + Text(before[i].values) + " -> " +
                    Text(after[i].values) + "\n";
    if (before.size() != after.size())
        text += "the readings differ in number\n";
    return text;
}

// Sets every part to a value GL does not start with, with objects of its own bound everywhere (a
// vertex array whose every attribute array is enabled over a buffer, textures on every unit of every
// target, a sampler, an image, framebuffers, a program), and puts GL's defaults back when it goes.
// Every array reads from a buffer large enough for the draws of these tests.
class UnusualGLState
{
public:
    UnusualGLState()
    {
        using namespace GLStateCheckDetail;
        using namespace Ulvo::OpenGL;
        glNamedBufferData(m_Vertices, 1 << 20, nullptr, GL_STATIC_DRAW);
        glNamedBufferData(m_Elements, 64, nullptr, GL_STATIC_DRAW);
        glNamedBufferData(m_Other, 64, nullptr, GL_STATIC_DRAW);
        glTextureStorage1D(m_Texture1D, 1, GL_RGBA8, 4);
        glTextureStorage2D(m_Texture2D, 1, GL_RGBA8, 4, 4);
        glTextureStorage3D(m_Texture3D, 1, GL_RGBA8, 4, 4, 4);
        glTextureStorage3D(m_Array, 1, GL_RGBA8, 4, 4, 2);
        glTextureStorage2DMultisample(m_Multisample, 2, GL_RGBA8, 4, 4, GL_TRUE);
        glTextureStorage2D(m_Cube, 1, GL_RGBA8, 4, 4);
        glTextureStorage2D(m_Read, 1, GL_RGBA8, 4, 4);
        glTextureStorage2D(m_Draw, 1, GL_RGBA8, 4, 4);
        glNamedFramebufferTexture(m_ReadFrameBuffer, GL_COLOR_ATTACHMENT0, m_Read, 0);
        glNamedFramebufferTexture(m_DrawFrameBuffer, GL_COLOR_ATTACHMENT0, m_Draw, 0);
        glSamplerParameteri(m_Sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_Program = OwnedProgram(MakeProgram());

        for (GLuint vertexArray : {GLuint(0), GLuint(m_VertexArray)})
        {
            glBindVertexArray(vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, m_Vertices);
            for (int attribute = 0; attribute < VertexAttributes(); ++attribute)
            {
                glVertexAttribPointer(static_cast<GLuint>(attribute), 4, GL_FLOAT, GL_FALSE, 16, nullptr);
                glEnableVertexAttribArray(static_cast<GLuint>(attribute));
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Elements);
        }
        glBindBuffer(GL_ARRAY_BUFFER, m_Other);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GEQUAL);
        glDepthMask(GL_FALSE);
        glViewport(1, 2, 3, 4);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_COLOR, GL_DST_COLOR, GL_SRC_ALPHA, GL_DST_ALPHA);
        glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_MAX);
        glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
        glClearDepth(0.25);
        glClearStencil(3);
        for (int i = 0; i < DrawBuffers(); ++i)
            glColorMaski(static_cast<GLuint>(i), GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
        glStencilMaskSeparate(GL_FRONT, 0x5Au);
        glStencilMaskSeparate(GL_BACK, 0xA5u);
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 2, 3, 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFrameBuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_DrawFrameBuffer);
        glUseProgram(m_Program);
        glPointSize(3.0f);
        glDisable(GL_MULTISAMPLE);
        glEnable(GL_SAMPLE_SHADING);
        glMinSampleShading(0.5f);
        glLineWidth(2.0f);
        glMatrixMode(GL_TEXTURE);
        glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int unit = 0; unit < TextureUnits(); ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_1D, m_Texture1D);
            glBindTexture(GL_TEXTURE_2D, m_Texture2D);
            glBindTexture(GL_TEXTURE_3D, m_Texture3D);
            glBindTexture(GL_TEXTURE_2D_ARRAY, m_Array);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m_Multisample);
            glBindTexture(GL_TEXTURE_CUBE_MAP, m_Cube);
            glBindSampler(static_cast<GLuint>(unit), m_Sampler);
        }
        glActiveTexture(GL_TEXTURE0 + ActiveUnit);
        for (int unit = 0; unit < ImageUnits(); ++unit)
            glBindImageTexture(static_cast<GLuint>(unit), m_Array, 0, GL_TRUE, 0, GL_READ_WRITE, GL_RGBA8);
        glBindVertexArray(m_VertexArray);
    }

    ~UnusualGLState()
    {
        using namespace GLStateCheckDetail;
        for (GLuint vertexArray : {GLuint(m_VertexArray), GLuint(0)})
        {
            glBindVertexArray(vertexArray);
            for (int attribute = 0; attribute < VertexAttributes(); ++attribute)
            {
                glDisableVertexAttribArray(static_cast<GLuint>(attribute));
                glVertexAttribPointer(static_cast<GLuint>(attribute), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
        glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClearStencil(0);
        for (int i = 0; i < DrawBuffers(); ++i)
            glColorMaski(static_cast<GLuint>(i), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(~0u);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(0);
        glPointSize(1.0f);
        glEnable(GL_MULTISAMPLE);
        glDisable(GL_SAMPLE_SHADING);
        glMinSampleShading(0.0f);
        glLineWidth(1.0f);
        glMatrixMode(GL_MODELVIEW);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (int unit = TextureUnits() - 1; unit >= 0; --unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_2D_ARRAY,
                                  GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_CUBE_MAP})
                glBindTexture(target, 0);
            glBindSampler(static_cast<GLuint>(unit), 0);
        }
        for (int unit = 0; unit < ImageUnits(); ++unit)
            glBindImageTexture(static_cast<GLuint>(unit), 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R8);
        glBindVertexArray(0);
        // The viewport covers the target the default framebuffer has, as a new context's does.
        glViewport(m_DefaultViewport[0], m_DefaultViewport[1], m_DefaultViewport[2], m_DefaultViewport[3]);
        glScissor(m_DefaultViewport[0], m_DefaultViewport[1], m_DefaultViewport[2], m_DefaultViewport[3]);
    }
    UnusualGLState(const UnusualGLState&) = delete;
    UnusualGLState& operator=(const UnusualGLState&) = delete;

    // The texture unit active before a run.
    static constexpr GLuint ActiveUnit = 5;
    // The vertex array bound before a run.
    GLuint VertexArray() const { return m_VertexArray; }

private:
    // A name made as an object at once, so that direct state access can fill it.
    static GLuint Created(void(GLAPIENTRY* create)(GLsizei, GLuint*))
    {
        GLuint name = 0;
        create(1, &name);
        return name;
    }

    // A program of a vertex and a fragment shader that draws nothing.
    static GLuint MakeProgram()
    {
        return Ulvo::OpenGL::BuildProgramFromMemory(
            {{GL_VERTEX_SHADER, "#version 430 core\nvoid main() { gl_Position = vec4(0.0); }\n"},
             {GL_FRAGMENT_SHADER, "#version 430 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n"}});
    }

    struct DefaultViewport
    {
        GLint values[4] = {};
        DefaultViewport() { glGetIntegerv(GL_VIEWPORT, values); }
        GLint operator[](int i) const { return values[i]; }
    } m_DefaultViewport;
    Ulvo::OpenGL::OwnedVertexArray m_VertexArray = Ulvo::OpenGL::OwnedVertexArray::Make();
    Ulvo::OpenGL::OwnedBuffer m_Vertices{Created(glCreateBuffers)};
    Ulvo::OpenGL::OwnedBuffer m_Elements{Created(glCreateBuffers)};
    Ulvo::OpenGL::OwnedBuffer m_Other{Created(glCreateBuffers)};
    Ulvo::OpenGL::OwnedTexture m_Texture1D = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_1D);
    Ulvo::OpenGL::OwnedTexture m_Texture2D = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_2D);
    Ulvo::OpenGL::OwnedTexture m_Texture3D = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_3D);
    Ulvo::OpenGL::OwnedTexture m_Array = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_2D_ARRAY);
    Ulvo::OpenGL::OwnedTexture m_Multisample = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_2D_MULTISAMPLE);
    Ulvo::OpenGL::OwnedTexture m_Cube = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_CUBE_MAP);
    Ulvo::OpenGL::OwnedTexture m_Read = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_2D);
    Ulvo::OpenGL::OwnedTexture m_Draw = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_2D);
    Ulvo::OpenGL::OwnedFrameBuffer m_ReadFrameBuffer{Created(glCreateFramebuffers)};
    Ulvo::OpenGL::OwnedFrameBuffer m_DrawFrameBuffer{Created(glCreateFramebuffers)};
    Ulvo::OpenGL::OwnedSampler m_Sampler = Ulvo::OpenGL::OwnedSampler::Make();
    Ulvo::OpenGL::OwnedProgram m_Program;
};

// Runs `run` with the unusual state set and returns what it changed outside what `left` allows
// ("" when nothing), one line per value; GL's defaults are back afterwards. The item's declaration
// (a GL filter's, or nothing for any other item) says what is left.
inline std::string StateChangedBy(const std::function<void()>& run,
                                  const Ulvo::OpenGL::BaseFilter::DeclaredGLState& declared)
{
    UnusualGLState unusual;
    const GLStateReadings before = ReadGLState(unusual.VertexArray());
    run();
    const GLStateReadings after = ReadGLState(unusual.VertexArray());
    return ChangedOutside(before, after, LeftState::Of(declared, int(UnusualGLState::ActiveUnit)));
}
} // namespace UlvoTest
