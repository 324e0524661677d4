// What the round trip of every research filter needs around a blueprint: a core with every staged
// plug-in, an OpenGL device and current context and a render window without a native part; the
// GL objects alive in the context; a description of what an output port hands on (texels of
// textures, contents of buffers, values) and of what a filter's parameter pane shows, so that
// two runs can be compared as a whole.
#pragma once

#include "support/GLBuffers.h"
#include "support/GraphicsTestDoubles.h"
#include "support/PluginTestSupport.h"
#include "support/RecordingInstrumenter.h"
#include "support/StagedCore.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/QuaternionT.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "Plugins/Divededav/FilterInversePerspective/src/KestruneObject.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"
#include "Platform/Utf8.h"

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace RoundTrip
{
using Ulvo::DiveDedav::Filter;
using Ulvo::DiveDedav::Port;

// The names of every kind of GL object a filter makes that exist in the current context, kind by
// kind (names below the bound: the driver hands out small ones). A program deleted while in use
// lives on until it is no longer used (a filter may leave its program in use for the next one), so
// the program in use is let go first.
inline std::map<std::string, std::set<GLuint>> LivingObjects()
{
    glUseProgram(0);
    constexpr GLuint bound = 2048;
    return {{"texture", UlvoTest::LivingNames(glIsTexture, bound)},
            {"buffer", UlvoTest::LivingNames(glIsBuffer, bound)},
            {"framebuffer", UlvoTest::LivingNames(glIsFramebuffer, bound)},
            {"renderbuffer", UlvoTest::LivingNames(glIsRenderbuffer, bound)},
            {"program", UlvoTest::LivingNames(glIsProgram, bound)},
            {"shader", UlvoTest::LivingNames(glIsShader, bound)},
            {"sampler", UlvoTest::LivingNames(glIsSampler, bound)},
            {"vertex array", UlvoTest::LivingNames(glIsVertexArray, bound)},
            {"query", UlvoTest::LivingNames(glIsQuery, bound)}};
}

// How many objects of all kinds are alive.
inline size_t CountOf(const std::map<std::string, std::set<GLuint>>& objects)
{
    size_t count = 0;
    for (const auto& kind : objects)
        count += kind.second.size();
    return count;
}

// FNV-1a over bytes: long texel and buffer contents compare as one number.
inline std::uint64_t Fingerprint(const void* data, size_t size)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

template <typename T>
std::string Text(const T& value)
{
    std::ostringstream text;
    text.precision(9);
    text << value;
    return text.str();
}
inline std::string Text(const std::wstring& value)
{
    return Ulvo::Platform::EncodeUtf8(value);
}
template <typename T, int N>
std::string Text(const Ulvo::VectorT<T, N>& value)
{
    std::string text = "(";
    for (int i = 0; i < N; ++i)
        text += (i ? ", " : "") + Text(value[i]);
    return text + ")";
}
template <typename T, int R, int C>
std::string Text(const Ulvo::MatrixT<T, R, C>& value)
{
    std::string text = "[";
    for (int i = 0; i < R * C; ++i)
        text += (i ? ", " : "") + Text(value[i]);
    return text + "]";
}
template <typename T>
std::string Text(const std::vector<T>& values)
{
    std::string text = "{";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + Text(values[i]);
    return text + "}";
}

// A 2D texture: its size, format and a fingerprint of its texels (depths for a depth format,
// integers for an integer format, floats otherwise), and how many texels differ from the first
// one (0: nothing was drawn, or everything alike).
inline std::string TextureText(GLuint texture)
{
    if (texture == 0 || !glIsTexture(texture))
        return "no texture";
    GLint width = 0, height = 0, format = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    GLint depthSize = 0, redType = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_DEPTH_SIZE, &depthSize);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_RED_TYPE, &redType);
    const bool isInteger = redType == GL_INT || redType == GL_UNSIGNED_INT;
    const size_t channels = depthSize > 0 ? 1u : 4u;
    std::vector<std::uint32_t> texels(size_t(width) * size_t(height) * channels);
    const GLenum readFormat = depthSize > 0 ? GL_DEPTH_COMPONENT : (isInteger ? GL_RGBA_INTEGER : GL_RGBA);
    const GLenum readType = depthSize > 0 || !isInteger ? GL_FLOAT : GL_UNSIGNED_INT;
    glGetTextureImage(texture, 0, readFormat, readType, GLsizei(texels.size() * sizeof(std::uint32_t)), texels.data());
    size_t differing = 0;
    for (size_t i = 0; i < texels.size(); i += channels)
        for (size_t c = 0; c < channels; ++c)
            if (texels[i + c] != texels[c])
            {
                ++differing;
                break;
            }
    return std::to_string(width) + "x" + std::to_string(height) + " format " + std::to_string(format) +
           " texels " + std::to_string(Fingerprint(texels.data(), texels.size() * sizeof(std::uint32_t))) +
           " differing " + std::to_string(differing);
}

// A 3D texture or a cube map: its size, format and a fingerprint of its texels as floats (a cube
// map's faces one after the other).
inline std::string VolumeText(GLuint texture)
{
    if (texture == 0 || !glIsTexture(texture))
        return "no texture";
    GLint width = 0, height = 0, depth = 0, format = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_DEPTH, &depth);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    std::vector<float> texels(size_t(width) * size_t(height) * size_t(depth) * 4u);
    glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    return std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth) + " format " +
           std::to_string(format) + " texels " + std::to_string(Fingerprint(texels.data(), texels.size() * sizeof(float)));
}

// A GL name handed on as a number: a sampler by its parameters (its name differs from run to run),
// anything else by the number.
inline std::string NameText(GLuint name)
{
    if (name == 0 || !glIsSampler(name))
        return std::to_string(name);
    std::string text = "sampler";
    for (GLenum parameter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T,
                             GL_TEXTURE_WRAP_R, GL_TEXTURE_COMPARE_MODE})
    {
        GLint value = 0;
        glGetSamplerParameteriv(name, parameter, &value);
        text += " " + std::to_string(value);
    }
    return text;
}

inline std::string BufferText(GLuint buffer)
{
    if (buffer == 0 || !glIsBuffer(buffer))
        return "no buffer";
    const std::vector<std::uint8_t> bytes = UlvoTest::ReadBuffer<std::uint8_t>(buffer);
    return std::to_string(bytes.size()) + " bytes " + std::to_string(Fingerprint(bytes.data(), bytes.size()));
}

// A scene node or layered-perspective object: its name, triangles, materials, box and buffers.
template <typename Object>
std::string ObjectText(const Object* object)
{
    if (!object)
        return "null";
    std::string text = object->m_Name + ": " + std::to_string(object->m_Triangles.size()) + " triangles " +
                       std::to_string(Fingerprint(object->m_Triangles.data(),
                                                  object->m_Triangles.size() * sizeof(object->m_Triangles[0]))) +
                       " materials " + Text(object->m_MaterialIndices) + " box " + Text(object->m_BoundingBoxMin) +
                       " " + Text(object->m_BoundingBoxMax);
    return text + " indices " + BufferText(object->m_IndexBuffer.m_uiID) + " material indices " +
           BufferText(object->m_MaterialIndexBuffer.m_uiID);
}
template <typename Object>
std::string ObjectListText(const std::vector<Object*>& objects)
{
    std::string text = std::to_string(objects.size()) + " objects";
    for (const Object* object : objects)
        text += "; " + ObjectText(object);
    return text;
}

inline std::string MaterialText(const Ulvo::OpenGL::SimpleMaterial& material)
{
    std::string text = material.m_strName + " " + Text(material.m_vAmbient) + Text(material.m_vDiffuse) +
                       Text(material.m_vSpecular) + Text(material.m_vEmission) + " " + Text(material.m_fShininess);
    for (const auto& texture : material.m_Textures)
        text += " " + texture.second + ": " + (texture.first ? TextureText(texture.first->m_uiID) : "none");
    return text;
}

inline std::string GroupText(const Ulvo::OpenGL::SimpleMaterialGroup& group)
{
    return Text(group.m_iMaterialIndex) + " " + Text(group.m_uiFirstIndex) + "+" + Text(group.m_uiIndexCount) + " [" +
           Text(group.m_uiMinIndex) + ", " + Text(group.m_uiMaxIndex) + "] " + Text(group.m_uiPrimitiveType);
}

// What a port's data reads as, by the type it stores; the type's name when no description knows
// it (a new port type is then to be described here).
inline std::string DataText(const Port& port)
{
    const void* data = port.GetDataPointer();
    if (!data)
        return "no data";
    using Describer = std::function<std::string(const void*)>;
    static const std::map<std::string, Describer> describers = {
        {"bool", [](const void* d) { return Text(*static_cast<const bool*>(d)); }},
        {"int", [](const void* d) { return Text(*static_cast<const int*>(d)); }},
        {"unsigned int", [](const void* d) { return Text(*static_cast<const unsigned int*>(d)); }},
        {"float", [](const void* d) { return Text(*static_cast<const float*>(d)); }},
        {"double", [](const void* d) { return Text(*static_cast<const double*>(d)); }},
        {"std::string", [](const void* d) { return *static_cast<const std::string*>(d); }},
        {"std::wstring", [](const void* d) { return Text(*static_cast<const std::wstring*>(d)); }},
        {"Ulvo::Vector2f", [](const void* d) { return Text(*static_cast<const Ulvo::Vector2f*>(d)); }},
        {"Ulvo::Vector3f", [](const void* d) { return Text(*static_cast<const Ulvo::Vector3f*>(d)); }},
        {"Ulvo::Vector4f", [](const void* d) { return Text(*static_cast<const Ulvo::Vector4f*>(d)); }},
        {"Ulvo::Vector2i", [](const void* d) { return Text(*static_cast<const Ulvo::Vector2i*>(d)); }},
        {"Ulvo::Vector3i", [](const void* d) { return Text(*static_cast<const Ulvo::Vector3i*>(d)); }},
        {"Ulvo::Matrix44f", [](const void* d) { return Text(*static_cast<const Ulvo::Matrix44f*>(d)); }},
        {"std::vector< float >", [](const void* d) { return Text(*static_cast<const std::vector<float>*>(d)); }},
        {"std::vector< Ulvo::Vector3f >",
         [](const void* d) { return Text(*static_cast<const std::vector<Ulvo::Vector3f>*>(d)); }},
        {"std::vector< Ulvo::Vector4f >",
         [](const void* d) { return Text(*static_cast<const std::vector<Ulvo::Vector4f>*>(d)); }},
        {"Ulvo::OpenGL::TextureObject2D",
         [](const void* d) { return TextureText(static_cast<const Ulvo::OpenGL::TextureObject2D*>(d)->m_uiID); }},
        {"Ulvo::OpenGL::TextureObject3D",
         [](const void* d) { return VolumeText(static_cast<const Ulvo::OpenGL::TextureObject3D*>(d)->m_uiID); }},
        {"Ulvo::OpenGL::TextureObjectCube",
         [](const void* d) { return VolumeText(static_cast<const Ulvo::OpenGL::TextureObjectCube*>(d)->m_uiID); }},
        {"GLuint", [](const void* d) { return NameText(*static_cast<const GLuint*>(d)); }},
        {"Ulvo::OpenGL::BufferObject",
         [](const void* d) { return BufferText(static_cast<const Ulvo::OpenGL::BufferObject*>(d)->m_uiID); }},
        {"std::vector<Ulvo::OpenGL::SimpleMaterial>",
         [](const void* d) {
             std::string text;
             for (const auto& material : *static_cast<const std::vector<Ulvo::OpenGL::SimpleMaterial>*>(d))
                 text += MaterialText(material) + "; ";
             return text;
         }},
        {"std::vector<Ulvo::OpenGL::SimpleMaterialGroup>",
         [](const void* d) {
             std::string text;
             for (const auto& group : *static_cast<const std::vector<Ulvo::OpenGL::SimpleMaterialGroup>*>(d))
                 text += GroupText(group) + "; ";
             return text;
         }},
        {"std::vector<Node*>", [](const void* d) { return ObjectListText(*static_cast<const std::vector<Node*>*>(d)); }},
        {"Node*", [](const void* d) { return ObjectText(*static_cast<Node* const*>(d)); }},
        {"std::vector<InversePerspectivewithTexture::KestruneObject*>",
         [](const void* d) {
             return ObjectListText(*static_cast<const std::vector<InversePerspectivewithTexture::KestruneObject*>*>(d));
         }},
        {"std::vector<InversePerspective::KestruneObject*>",
         [](const void* d) {
             return ObjectListText(*static_cast<const std::vector<InversePerspective::KestruneObject*>*>(d));
         }},
    };
    const auto found = describers.find(port.GetStoredType());
    if (found == describers.end())
        return "undescribed type " + port.GetStoredType();
    return found->second(data);
}

// A number as a blueprint file keeps it: a string stream with its default settings (six
// significant digits).
template <typename T>
std::string StoredText(T value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// What a parameter pane shows: every row's label with the value it edits (the types a pane
// widget edits; numbers as a blueprint file keeps them) or the option it shows.
inline std::map<std::string, std::string> PaneText(Ulvo::Instrumentable& item)
{
    using Describer = std::function<std::string(const void*)>;
    auto as = [](auto* type, auto text) -> Describer {
        using T = std::remove_pointer_t<decltype(type)>;
        return [text](const void* bound) { return text(*static_cast<const T*>(bound)); };
    };
    auto stored = [](auto value) { return StoredText(value); };
    auto text = [](const auto& value) { return Text(value); };
    static const std::map<std::type_index, Describer> describers = {
        {typeid(float), as(static_cast<float*>(nullptr), stored)},
        {typeid(double), as(static_cast<double*>(nullptr), stored)},
        {typeid(int), as(static_cast<int*>(nullptr), text)},
        {typeid(unsigned int), as(static_cast<unsigned int*>(nullptr), text)},
        {typeid(bool), as(static_cast<bool*>(nullptr), text)},
        {typeid(std::string), as(static_cast<std::string*>(nullptr), [](const std::string& v) { return v; })},
        {typeid(std::wstring), as(static_cast<std::wstring*>(nullptr), text)},
        {typeid(Ulvo::Vector2f), as(static_cast<Ulvo::Vector2f*>(nullptr), text)},
        {typeid(Ulvo::Vector3f), as(static_cast<Ulvo::Vector3f*>(nullptr), text)},
        {typeid(Ulvo::Vector4f), as(static_cast<Ulvo::Vector4f*>(nullptr), text)},
        {typeid(Ulvo::Vector2i), as(static_cast<Ulvo::Vector2i*>(nullptr), text)},
        {typeid(Ulvo::Vector3i), as(static_cast<Ulvo::Vector3i*>(nullptr), text)},
        {typeid(Ulvo::Vector4i), as(static_cast<Ulvo::Vector4i*>(nullptr), text)},
        {typeid(Ulvo::Matrix33f), as(static_cast<Ulvo::Matrix33f*>(nullptr), text)},
        {typeid(Ulvo::Matrix44f), as(static_cast<Ulvo::Matrix44f*>(nullptr), text)},
    };
    UlvoTest::RecordingInstrumenter pane;
    item.Instrument(pane);
    std::map<std::string, std::string> shown;
    for (const UlvoTest::InstrumentRow& row : pane.Rows())
    {
        if (row.m_bRemoved || row.m_sLabel.empty())
            continue;
        std::string value;
        if (!row.m_pBound || row.m_sKind == "AddWindow")
            value = row.m_iSelected >= 0 ? "option " + std::to_string(row.m_iSelected) : "";
        else if (const auto found = describers.find(row.m_BoundType); found != describers.end())
            value = found->second(row.m_pBound);
        else
            value = "bound " + std::string(row.m_BoundType.name());
        shown[row.m_sKind + " " + row.m_sLabel] = value;
    }
    return shown;
}

// A core with every staged plug-in (as the editor loads them), the built-in port types, an OpenGL
// device and current context, and one render window "Window" without a native part that filters
// following a window find first.
class FullCore
{
public:
    FullCore() : m_Context(m_Staged.AddGLDeviceAndContext())
    {
        Ulvo::DiveDedav::RegisterDefaultPorts(m_Staged.m_Core);
        m_Window = std::make_unique<UlvoTest::StubWindow>(m_WindowLog, UlvoTest::MakeDesc(L"Window"));
        m_Staged.Configuration().AddRenderWindow(m_Window.get());
    }
    // The same with a copy of a staged plug-in (the stem's library in another directory) whose
    // registrations take the place of the staged one's, as a plug-in with filters added would.
    FullCore(const std::wstring& copyStem, const std::wstring& copyDirectory) : FullCore()
    {
        m_Copy.emplace(copyStem, copyDirectory);
        m_Copy->Description()->m_InitCallback(m_Staged.m_Core);
    }

    Ulvo::Core& Core() { return m_Staged.m_Core; }
    Ulvo::DiveDedav::FilterRegistry& Registry()
    {
        return Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(m_Staged.m_Core);
    }
    Ulvo::GFX::RenderWindow& Window() { return *m_Window; }
    void MakeContextCurrent() { m_Context.Activate(); }

    // The listeners the window lists, mouse and keyboard together.
    long Listeners() const
    {
        long count = 0;
        for (const auto* listener : m_Window->GetMouseListeners())
            count += listener != nullptr;
        for (const auto* listener : m_Window->GetKeyboardListeners())
            count += listener != nullptr;
        return count;
    }

private:
    // The copy's code outlives the core, whose registry holds its factories.
    std::optional<UlvoTest::StagedPlugin> m_Copy;
    // The window outlives the core, whose configuration lets go of it when it goes.
    UlvoTest::EventLog m_WindowLog;
    std::unique_ptr<UlvoTest::StubWindow> m_Window;
    UlvoTest::StagedCore m_Staged;
    Ulvo::GFX::BaseContext& m_Context;
};
} // namespace RoundTrip
