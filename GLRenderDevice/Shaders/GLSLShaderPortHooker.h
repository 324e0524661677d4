// Turns port annotations in GLSL sources into filter ports and keeps them bound to the programs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
namespace Serialization
{
class Serializer;
}
} // namespace DiveDedav

namespace OpenGL
{
class BaseFilter;

// A shader author writes, next to a uniform, a vertex input or a fragment output,
//     #pragma ULVO_PORT_UNIFORM(InColor,"Color In");
//     #pragma ULVO_PORT_ATTRIBUTE(Position,"Positions");
//     #pragma ULVO_PORT_SURFACE(FragColor,"Target In","Target Out");
// and the filter gains the named ports once it has linked the program and handed its
// sources to the hooker. On a reload the old hooks are set aside instead of destroyed,
// so a variable that comes back keeps its port and the port keeps its edges.
//
// The owner, with its context current, builds its program as a HookedProgram
// (HookedProgram.h), which links it, calls RemoveAllShaderPorts and adds each source, and sets
// the program's hooks aside (RemoveHooks) when the program goes; optionally it then calls
// RemoveTemporaryPorts. Each run: UpdateUniformVariables, bind its frame buffer,
// BindSurfaces and glDrawBuffers with the list, BindAttributes, draw, UnbindAttributes,
// UnbindSurfaces, unbind the frame buffer, SetOutputs.
class GLSLShaderPortHooker
{
public:
    explicit GLSLShaderPortHooker(BaseFilter& filter);
    // Destroys the hooks; the ports stay on the filter.
    ~GLSLShaderPortHooker();
    GLSLShaderPortHooker(const GLSLShaderPortHooker&) = delete;
    GLSLShaderPortHooker& operator=(const GLSLShaderPortHooker&) = delete;

    // Reads the whole file; the path is the parser's name for the source.
    void AddPortsFromShaderFile(unsigned int program, const std::wstring& path, const std::wstring& commandLine);
    void AddPortsFromShaderMemory(unsigned int program, const std::string& source, const std::wstring& commandLine);

    // Set the hooks aside: their ports become optional and wait for a program that links.
    void RemoveAllShaderPorts();
    void RemoveHooks(unsigned int program);
    // Removes the ports of every set-aside hook from the filter and destroys those hooks.
    void RemoveTemporaryPorts();
    // Destroys every hook, current or set aside, as the destructor does; the ports stay on the
    // filter. A filter whose stored form is read back while it exists clears its hooker first, so
    // that the hooks read are the only ones set aside, as after a load.
    void Clear();

    // Returns the next free texture unit; samplers take units in the byte order of their names.
    int UpdateUniformVariables(unsigned int program, int textureUnit);
    void BindAttributes(unsigned int program);
    void UnbindAttributes(unsigned int program);
    // Eight entries for glDrawBuffers (empty for a program without hooks). The caller keeps
    // its frame buffer bound to GL_FRAMEBUFFER from before BindSurfaces until after UnbindSurfaces.
    std::vector<unsigned int> BindSurfaces(unsigned int program, unsigned int framebuffer);
    void UnbindSurfaces(unsigned int program, unsigned int framebuffer);
    // Hands each surface's target texture on to its output port.
    void SetOutputs();

    void Serialize(DiveDedav::Serialization::Serializer& serializer);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

// The content of the object form, so an owner can write
//     Ulvo::Serialization::Serialize(serializer, "ShaderHooks", m_Hooker);
inline void SerializeContent(DiveDedav::Serialization::Serializer& serializer, GLSLShaderPortHooker& hooker)
{
    hooker.Serialize(serializer);
}

namespace Detail
{
using PragmaTokens = std::vector<std::vector<std::string>>;

// One item list per occurrence of keyword, in text order: the text between the first "("
// after the keyword and the last ")" before the next ";", split at every "," and trimmed
// of spaces and tabs. A keyword followed by "_" is another keyword and is passed over.
PragmaTokens GetTokensFromPragma(const std::string& text, const std::string& keyword);
// The annotations of one kind that have the items their kind needs (GLSL name and port
// name; a surface's two port names); shorter ones are dropped.
PragmaTokens GetUniformPragmaVariables(const std::string& text);
PragmaTokens GetAttributePragmaVariables(const std::string& text);
PragmaTokens GetSurfacePragmaVariables(const std::string& text);
// The item with every leading and trailing double quote removed.
std::string StripQuotes(const std::string& item);

// Active resource name to resource index for a program interface (GL_UNIFORM,
// GL_PROGRAM_INPUT, GL_PROGRAM_OUTPUT); names are read into 64-character buffers.
std::map<std::string, int> GetMapOfNameToGenericIndex(unsigned int program, unsigned int programInterface);
} // namespace Detail
} // namespace OpenGL
} // namespace Ulvo
