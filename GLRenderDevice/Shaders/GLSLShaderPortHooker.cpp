// The shader port hooker: annotation tokens, active-variable queries, hook sets and their XML form.
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooks.h"
#include "GLRenderDevice/Shaders/ShaderParser.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <sstream>
#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
namespace Detail
{
namespace
{
// Line breaks are not trimmed, only blanks and tabs. An item made of nothing else becomes empty
// but still counts as an item.
std::string TrimSpacesAndTabs(const std::string& item)
{
    const std::size_t first = item.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // For " ab " the first kept character is at 1 and the last at 2, which gives a length of 2.
    return item.substr(first, item.find_last_not_of(" \t") - first + 1);
}

// The annotations that carry at least minItems items; shorter ones name nothing to hook.
PragmaTokens WithItems(PragmaTokens annotations, std::size_t minItems)
{
    // The parameter is a copy of its own, so the lists can be moved out of it; their order is
    // kept.
    PragmaTokens complete;
    for (std::vector<std::string>& items : annotations)
        if (items.size() >= minItems)
            complete.push_back(std::move(items));
    return complete;
}

} // namespace

// Walks through the text from one keyword to the next and splits the list in parentheses at its
// commas. The keyword followed by (u_Gain, "Gain"); yields the items u_Gain and "Gain", the latter
// with its quotes, which StripQuotes removes later. A comma inside quotes splits too.
PragmaTokens GetTokensFromPragma(const std::string& text, const std::string& keyword)
{
    PragmaTokens annotations;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t pos = text.find(keyword, start);
        if (pos == std::string::npos)
            return annotations;
        const std::size_t after = pos + keyword.size();
        // A keyword followed by an underscore is the start of a longer name and is passed over.
        if (after < text.size() && text[after] == '_')
        {
            start = pos + 1;
            continue;
        }
        // Unsigned arithmetic on purpose: without "(" the list starts at the text's start,
        // and a ")" missing or before "(" lets it run to the text's end.
        const std::size_t open = text.find('(', pos);
        // The last ")" before the semicolon ends the list, so parentheses inside an item stay part
        // of it. In "K(a, b);" open is 1 and close is 6, so four characters from position 2 are
        // taken: "a, b". Without a semicolon the search for ")" starts at the text's end.
        const std::size_t semi = text.find(';', pos + 1);
        const std::size_t close = text.rfind(')', semi);
        std::istringstream inner(text.substr(open + 1, close - open - 1));
        std::vector<std::string> items;
        std::string piece;
        // An empty list gives no item, and a trailing comma adds none: "a," is one item.
        while (std::getline(inner, piece, ','))
            items.push_back(TrimSpacesAndTabs(piece));
        annotations.push_back(std::move(items));
        // One character past the keyword's start is enough to keep the same occurrence from being
        // found again.
        start = pos + 1;
    }
}

// The two required items are the variable and the name of its receiving port. InsertUniformHook
// reads tokens[1] without checking the count, so it depends on this filter.
PragmaTokens GetUniformPragmaVariables(const std::string& text)
{
    return WithItems(GetTokensFromPragma(text, "#pragma ULVO_PORT_UNIFORM"), 2);
}

PragmaTokens GetAttributePragmaVariables(const std::string& text)
{
    return WithItems(GetTokensFromPragma(text, "#pragma ULVO_PORT_ATTRIBUTE"), 2);
}

// Three items are required because a surface has two ports: the variable, the receiving port's
// name and the source port's name, read unchecked as tokens[0] to tokens[2].
PragmaTokens GetSurfacePragmaVariables(const std::string& text)
{
    return WithItems(GetTokensFromPragma(text, "#pragma ULVO_PORT_SURFACE"), 3);
}

// Removes every quote at both ends, not just one pair; quotes further inside stay. An item of
// nothing but quotes becomes empty.
std::string StripQuotes(const std::string& item)
{
    const std::size_t first = item.find_first_not_of('"');
    if (first == std::string::npos)
        return std::string();
    return item.substr(first, item.find_last_not_of('"') - first + 1);
}

// The values are resource indices, which glGetProgramResourceiv takes, and not locations. GL lists
// an array under its name followed by "[0]", so an annotation must spell it that way to be found.
std::map<std::string, int> GetMapOfNameToGenericIndex(unsigned int program, unsigned int programInterface)
{
    std::map<std::string, int> indices;
    GLint count = 0;
    glGetProgramInterfaceiv(program, programInterface, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char buffer[64] = {};
        glGetProgramResourceName(program, programInterface, i, sizeof(buffer), nullptr, buffer);
        // The string first takes in the whole buffer, and the erase cuts off the zeros behind the
        // name. If there is no other character, npos + 1 is 0 and the string becomes empty.
        std::string name(buffer, sizeof(buffer));
        name.erase(name.find_last_not_of('\0') + 1);
        indices[name] = i;
    }
    return indices;
}

// The hooks of one program, each map keyed by the GLSL variable name.
struct ProgramHookData
{
    // The unique_ptr values make a set movable but not copyable: it passes as a whole from the
    // live programs to the set-aside list, and single hooks move back.
    std::map<std::string, std::unique_ptr<BaseGLSLPortUniformHook>> ProgramHooksUniform;
    std::map<std::string, std::unique_ptr<GenericAttributeHook>> ProgramHooksAttributes;
    std::map<std::string, std::unique_ptr<GenericGLSLPortSurfaceHook>> ProgramHooksSurfaceVariables;
};
} // namespace Detail

using namespace Detail;

namespace
{
using DiveDedav::PortSettings;
using DiveDedav::PortType;

// Every hook of a set: uniforms, then attributes, then surfaces, each in name order.
template <typename F>
void ForEachHook(ProgramHookData& set, F function)
{
    // The entries are dereferenced without a test, so a map must not hold a null hook.
    // TakeSetAsideHook therefore erases the entry it has emptied.
    for (auto& entry : set.ProgramHooksUniform)
        function(*entry.second);
    for (auto& entry : set.ProgramHooksAttributes)
        function(*entry.second);
    for (auto& entry : set.ProgramHooksSurfaceVariables)
        function(*entry.second);
}

// Writes or reads one map of a hook set into the child element mapName of the current node.
template <typename Hook, typename Factory>
void SerializeHookMap(DiveDedav::Serialization::Serializer& serializer, const char* mapName, const char* itemName,
                      std::map<std::string, std::unique_ptr<Hook>>& hooks, Factory create)
{
    // The child element is looked up under the current node, so the caller must have made the hook
    // set's element current.
    TiXmlElement* mapElement =
        Serialization::GetOrCreateChildElement(serializer.GetCurrentNode(), mapName, serializer.IsWriter());
    Serialization::CurrentNodeGuard<DiveDedav::Serialization::Serializer> guard(serializer);
    if (serializer.IsWriter())
    {
        for (auto& entry : hooks)
        {
            // The new element is linked into the tree before it is filled; from then on the map's
            // element owns it.
            TiXmlNode* item = mapElement->LinkEndChild(new TiXmlElement(itemName));
            serializer.SetCurrentNode(item);
            std::string variableName = entry.first;
            serializer.Serialize("GLSLVariableName", variableName);
            HookType type = entry.second->GetHookType();
            Serialization::Serialize(serializer, "HookType", type);
            // The hook writes into an element of its own, so its names cannot clash with the
            // variable name and type beside it.
            serializer.SetCurrentNode(Serialization::GetOrCreateChildElement(item, "HookSpecificData", true));
            entry.second->Serialize(serializer);
        }
        return;
    }
    for (TiXmlElement* item = mapElement->FirstChildElement(itemName); item; item = item->NextSiblingElement(itemName))
    {
        serializer.SetCurrentNode(item);
        std::string variableName;
        serializer.Serialize("GLSLVariableName", variableName);
        // The type has to be read before the hook exists, because the factory chooses the hook's
        // class by it; only then can the hook read its own data.
        HookType type{};
        Serialization::Serialize(serializer, "HookType", type);
        std::unique_ptr<Hook> hook = create(type.iType);
        serializer.SetCurrentNode(Serialization::GetOrCreateChildElement(item, "HookSpecificData", false));
        hook->Serialize(serializer);
        // No program has claimed the hook yet, whatever state was saved. An Insert method
        // activates it once a program with this variable is added.
        hook->Deactivate();
        // If a variable name occurs twice in the file, the later hook replaces the earlier one.
        hooks[variableName] = std::move(hook);
    }
}

void SerializeHookSet(DiveDedav::Serialization::Serializer& serializer, ProgramHookData& set)
{
    // Reading needs the element to be there and writing needs it to be absent, so one comparison
    // covers both: a reader without it and a writer that finds it both throw.
    if (serializer.HasNodeElement("ProgramHookData") != serializer.IsReader())
        throw DescribedException<std::runtime_error>(
            "serializer.HasNodeElement( strName ) == serializer.IsReader()",
            serializer.IsReader() ? MissingElementText(serializer.GetCurrentNode(), "ProgramHookData")
                                  : std::string("<ProgramHookData> written twice."));
    Serialization::CurrentNodeGuard<DiveDedav::Serialization::Serializer> guard(serializer);
    serializer.SetCurrentNode(Serialization::GetOrCreateChildElement(serializer.GetCurrentNode(), "ProgramHookData",
                                                                     serializer.IsWriter()));
    // The three calls look for their elements under the same node, so each relies on the guard of
    // the one before having put the current node back.
    SerializeHookMap(serializer, "ProgramHooksUniform", "UniformHook", set.ProgramHooksUniform, CreateUniformHook);
    SerializeHookMap(serializer, "ProgramHooksAttributes", "AttributeHook", set.ProgramHooksAttributes,
                     CreateAttributeHook);
    SerializeHookMap(serializer, "ProgramHooksSurfaceVariables", "SurfaceHook", set.ProgramHooksSurfaceVariables,
                     CreateSurfaceHook);
}
} // namespace

// Holds the hooks of the live programs and those set aside. Setting aside does not remove a hook's
// ports from the filter: they wait until a program with the same variable name takes the hook over
// or RemoveTemporaryPorts drops them.
struct GLSLShaderPortHooker::Impl
{
    explicit Impl(DiveDedav::Filter& filter) : m_Filter(filter) {}

    void AddPortsFromShaderMemoryTagged(unsigned int program, const std::string& source,
                                        const std::wstring& commandLine, const std::wstring& tag);
    // Hooks every annotation of one kind whose first item names an active variable of the
    // interface; a hook that cannot be made is skipped.
    template <typename Insert>
    void AddPortsOfKind(unsigned int program, const PragmaTokens& annotations, GLenum programInterface,
                        Insert insert);
    void InsertUniformHook(unsigned int program, const std::vector<std::string>& tokens, int type, int location);
    void InsertAttributeHook(unsigned int program, const std::vector<std::string>& tokens, int type, int location);
    void InsertSurfaceHook(unsigned int program, const std::vector<std::string>& tokens, int type, int location);
    // Takes the hook of that name out of the first set-aside set that holds it; null when none does.
    template <typename Hook>
    std::unique_ptr<Hook> TakeSetAsideHook(std::map<std::string, std::unique_ptr<Hook>> ProgramHookData::*map,
                                           const std::string& name);
    void SetAside(ProgramHookData& set);

    // The filter is referenced, not owned, and has to outlive the hooker.
    DiveDedav::Filter& m_Filter;
    // Declared before the set-aside sets so that those are destroyed first.
    std::map<GLuint, ProgramHookData> m_ProgramHooks;
    // Filled from two sides: by SetAside when a program's hooks are withdrawn, and by Serialize
    // when hooks are read from a file.
    std::vector<ProgramHookData> m_TemporaryHooks;
};

void GLSLShaderPortHooker::Impl::AddPortsFromShaderMemoryTagged(unsigned int program, const std::string& source,
                                                                const std::wstring& commandLine,
                                                                const std::wstring& tag)
{
    // Without a successful link there are no active variables to match the annotations against.
    // Returning here leaves the hooks set aside untouched, so a later working build can still
    // claim them.
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
        return;
    ShaderCommandLine options(commandLine);
    // The annotations are taken from the parser's output and not from the source as passed in.
    const ShaderParserOutput parsed = ShaderParser().ParseGeneric(options, source, tag);
    // Each kind is matched against its own GL interface: attributes against program inputs,
    // uniforms against uniforms, surfaces against program outputs. The order of the calls is also
    // the order in which new ports are added to the filter.
    AddPortsOfKind(program, GetAttributePragmaVariables(parsed.m_sText), GL_PROGRAM_INPUT,
                   [this](unsigned int p, const std::vector<std::string>& tokens, int type, int location) {
                       InsertAttributeHook(p, tokens, type, location);
                   });
    AddPortsOfKind(program, GetUniformPragmaVariables(parsed.m_sText), GL_UNIFORM,
                   [this](unsigned int p, const std::vector<std::string>& tokens, int type, int location) {
                       InsertUniformHook(p, tokens, type, location);
                   });
    AddPortsOfKind(program, GetSurfacePragmaVariables(parsed.m_sText), GL_PROGRAM_OUTPUT,
                   [this](unsigned int p, const std::vector<std::string>& tokens, int type, int location) {
                       InsertSurfaceHook(p, tokens, type, location);
                   });
}

template <typename Insert>
void GLSLShaderPortHooker::Impl::AddPortsOfKind(unsigned int program, const PragmaTokens& annotations,
                                                GLenum programInterface, Insert insert)
{
    if (annotations.empty())
        return;
    const std::map<std::string, int> indices = GetMapOfNameToGenericIndex(program, programInterface);
    for (const std::vector<std::string>& tokens : annotations)
    {
        // A variable that is declared but not used by the linked program is not active, so its
        // annotation gets no port.
        const auto found = indices.find(tokens[0]);
        if (found == indices.end())
            continue;
        // The results arrive in the order of the properties: values[0] is the GLSL type, values[1]
        // the location. The location starts at -1, which GL also uses for a variable without one.
        const GLenum properties[] = {GL_TYPE, GL_LOCATION};
        GLint values[2] = {0, -1};
        glGetProgramResourceiv(program, programInterface, found->second, 2, properties, 2, nullptr, values);
        // An annotation that cannot be hooked is skipped like one that names no variable.
        try
        {
            insert(program, tokens, values[0], values[1]);
        }
        catch (...)
        {
        }
    }
}

// The pointer to member lets one search serve the three hook maps. Sets are searched in the order
// they were set aside, so the oldest hook of that name is taken.
template <typename Hook>
std::unique_ptr<Hook> GLSLShaderPortHooker::Impl::TakeSetAsideHook(
    std::map<std::string, std::unique_ptr<Hook>> ProgramHookData::*map, const std::string& name)
{
    for (ProgramHookData& set : m_TemporaryHooks)
    {
        auto found = (set.*map).find(name);
        if (found != (set.*map).end())
        {
            // The hook is moved out before the erase, which would otherwise destroy it together
            // with its map entry.
            std::unique_ptr<Hook> hook = std::move(found->second);
            (set.*map).erase(found);
            return hook;
        }
    }
    return nullptr;
}

void GLSLShaderPortHooker::Impl::InsertUniformHook(unsigned int program, const std::vector<std::string>& tokens,
                                                   int type, int location)
{
    const std::string& name = tokens[0];
    // The first annotation found for a program creates its empty hook set here.
    auto& hooks = m_ProgramHooks[program].ProgramHooksUniform;
    // Reusing a hook that was set aside keeps its port, and with it the port's connections, when a
    // program is rebuilt. The location is refreshed because another link may assign a different
    // one.
    if (std::unique_ptr<BaseGLSLPortUniformHook> hook = TakeSetAsideHook(&ProgramHookData::ProgramHooksUniform, name))
    {
        if (hook->GetHookType().iType == type)
        {
            hook->iLocation = location;
            hook->Activate();
            hooks[name] = std::move(hook);
            return;
        }
        // Another type needs another port: the old one goes with its edges.
        hook->RemovePorts(m_Filter);
    }
    // A variable annotated twice, perhaps in two shaders of one program, keeps its first hook and
    // gets no second port.
    if (hooks.count(name))
        return;
    // The hook enters the map last, so if creating it or its port throws, no half-made hook is
    // left there; AddPortsOfKind then goes on to the next annotation.
    std::unique_ptr<BaseGLSLPortUniformHook> hook = CreateUniformHook(type);
    hook->iLocation = location;
    hook->CreatePort(m_Filter, PortSettings(PortType::Receiving, StripQuotes(tokens[1]), false));
    hook->Activate();
    hooks[name] = std::move(hook);
}

void GLSLShaderPortHooker::Impl::InsertAttributeHook(unsigned int program, const std::vector<std::string>& tokens,
                                                     int type, int location)
{
    const std::string& name = tokens[0];
    auto& hooks = m_ProgramHooks[program].ProgramHooksAttributes;
    // Unlike a uniform hook, this one is reused whatever its former type: attribute ports share
    // one class, so storing the new type below is enough.
    std::unique_ptr<GenericAttributeHook> hook = TakeSetAsideHook(&ProgramHookData::ProgramHooksAttributes, name);
    if (!hook)
    {
        if (hooks.count(name))
            return;
        hook = CreateAttributeHook(type);
        hook->iLocation = location;
        m_Filter.AddPort(hook->hPort, std::unique_ptr<DiveDedav::Port>(new GenericAttributeHook::PortClass(
                                          PortSettings(PortType::Receiving, StripQuotes(tokens[1]), false))));
    }
    hook->iLocation = location;
    hook->Activate();
    hook->eType = type;
    hooks[name] = std::move(hook);
}

void GLSLShaderPortHooker::Impl::InsertSurfaceHook(unsigned int program, const std::vector<std::string>& tokens,
                                                   int type, int location)
{
    using PortClass = GenericGLSLPortSurfaceHook::PortClass;
    const std::string& name = tokens[0];
    auto& hooks = m_ProgramHooks[program].ProgramHooksSurfaceVariables;
    std::unique_ptr<GenericGLSLPortSurfaceHook> hook =
        TakeSetAsideHook(&ProgramHookData::ProgramHooksSurfaceVariables, name);
    // Only a new hook gets ports: a receiving one named by the second item and a source one named
    // by the third. A reused hook keeps the pair it has.
    if (!hook)
    {
        if (hooks.count(name))
            return;
        hook = CreateSurfaceHook(type);
        m_Filter.AddPort(hook->hPortIn, std::unique_ptr<DiveDedav::Port>(new PortClass(
                                            PortSettings(PortType::Receiving, StripQuotes(tokens[1]), false))));
        m_Filter.AddPort(hook->hPortOut, std::unique_ptr<DiveDedav::Port>(new PortClass(
                                             PortSettings(PortType::Source, StripQuotes(tokens[2]), false))));
    }
    // Reached by new and reused hooks alike, so a reused one drops the location and type of the
    // former program.
    hook->iLocation = location;
    hook->Activate();
    hook->eType = type;
    hooks[name] = std::move(hook);
}

// Moves the content out and leaves an emptied set behind, so the caller has to remove the
// program's entry from m_ProgramHooks afterwards.
void GLSLShaderPortHooker::Impl::SetAside(ProgramHookData& set)
{
    ForEachHook(set, [](BaseGLSLPortHook& hook) { hook.Deactivate(); });
    m_TemporaryHooks.push_back(std::move(set));
}

GLSLShaderPortHooker::GLSLShaderPortHooker(BaseFilter& filter) : m_pImpl(std::make_unique<Impl>(filter)) {}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
GLSLShaderPortHooker::~GLSLShaderPortHooker() {}

// The bytes are passed on without any conversion, and the path doubles as the tag that names the
// source for the parser.
void GLSLShaderPortHooker::AddPortsFromShaderFile(unsigned int program, const std::wstring& path,
                                                  const std::wstring& commandLine)
{
    const std::vector<char> bytes = ReadWholeFile(path);
    m_pImpl->AddPortsFromShaderMemoryTagged(program, std::string(bytes.begin(), bytes.end()), commandLine, path);
}

void GLSLShaderPortHooker::AddPortsFromShaderMemory(unsigned int program, const std::string& source,
                                                    const std::wstring& commandLine)
{
    m_pImpl->AddPortsFromShaderMemoryTagged(program, source, commandLine, L"<From Memory>");
}

// No port leaves the filter here. To rebuild, call this first, then add the ports of the new
// programs, then call RemoveTemporaryPorts; variables that still exist keep their ports and
// connections.
void GLSLShaderPortHooker::RemoveAllShaderPorts()
{
    for (auto& entry : m_pImpl->m_ProgramHooks)
        m_pImpl->SetAside(entry.second);
    m_pImpl->m_ProgramHooks.clear();
}

// The same for a single program: its hooks can be claimed by a successor under another GL name,
// since they are matched by variable name. A program without hooks is ignored.
void GLSLShaderPortHooker::RemoveHooks(unsigned int program)
{
    const auto found = m_pImpl->m_ProgramHooks.find(program);
    if (found == m_pImpl->m_ProgramHooks.end())
        return;
    m_pImpl->SetAside(found->second);
    m_pImpl->m_ProgramHooks.erase(found);
}

// Removes the ports of the hooks no program has claimed, including those read from a file. Called
// before the new programs are added, it would also drop the ports they were about to take over.
void GLSLShaderPortHooker::RemoveTemporaryPorts()
{
    DiveDedav::Filter& filter = m_pImpl->m_Filter;
    for (ProgramHookData& set : m_pImpl->m_TemporaryHooks)
        ForEachHook(set, [&filter](BaseGLSLPortHook& hook) { hook.RemovePorts(filter); });
    m_pImpl->m_TemporaryHooks.clear();
}

// Forgets the hooks without calling RemovePorts. The set-aside ones go first, the same order in
// which the members are destroyed.
void GLSLShaderPortHooker::Clear()
{
    m_pImpl->m_TemporaryHooks.clear();
    m_pImpl->m_ProgramHooks.clear();
}

int GLSLShaderPortHooker::UpdateUniformVariables(unsigned int program, int textureUnit)
{
    const auto found = m_pImpl->m_ProgramHooks.find(program);
    if (found == m_pImpl->m_ProgramHooks.end())
        return textureUnit;
    int unit = textureUnit;
    // The unit returned by one hook is handed to the next, in name order. Starting at 2, two hooks
    // that each return one more than they were given lead to 4, the first unit free for the
    // caller. Inactive hooks are skipped and use up none.
    for (auto& entry : found->second.ProgramHooksUniform)
        if (entry.second->bActive)
            unit = entry.second->Update(program, unit);
    return unit;
}

void GLSLShaderPortHooker::BindAttributes(unsigned int program)
{
    const auto found = m_pImpl->m_ProgramHooks.find(program);
    if (found == m_pImpl->m_ProgramHooks.end())
        return;
    for (auto& entry : found->second.ProgramHooksAttributes)
        if (entry.second->bActive)
            entry.second->Bind();
}

// Visits the hooks by the same test as BindAttributes, so a hook's active flag should not change
// between the two calls.
void GLSLShaderPortHooker::UnbindAttributes(unsigned int program)
{
    const auto found = m_pImpl->m_ProgramHooks.find(program);
    if (found == m_pImpl->m_ProgramHooks.end())
        return;
    for (auto& entry : found->second.ProgramHooksAttributes)
        if (entry.second->bActive)
            entry.second->Unbind();
}

// The second parameter is not read. A program without hooks gives an empty list.
std::vector<unsigned int> GLSLShaderPortHooker::BindSurfaces(unsigned int program, unsigned int)
{
    const auto found = m_pImpl->m_ProgramHooks.find(program);
    if (found == m_pImpl->m_ProgramHooks.end())
        return {};
    return AttachSurfaceHooks(found->second.ProgramHooksSurfaceVariables);
}

void GLSLShaderPortHooker::UnbindSurfaces(unsigned int program, unsigned int)
{
    const auto found = m_pImpl->m_ProgramHooks.find(program);
    if (found == m_pImpl->m_ProgramHooks.end())
        return;
    DetachSurfaceHooks(found->second.ProgramHooksSurfaceVariables);
}

// Covers the surfaces of all live programs, while binding and unbinding work on one program at a
// time.
void GLSLShaderPortHooker::SetOutputs()
{
    for (auto& program : m_pImpl->m_ProgramHooks)
        for (auto& entry : program.second.ProgramHooksSurfaceVariables)
            if (entry.second->bActive)
                entry.second->Forward();
}

void GLSLShaderPortHooker::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    TiXmlElement* hookerElement = serializer.GetCurrentElement();
    Serialization::CurrentNodeGuard<DiveDedav::Serialization::Serializer> guard(serializer);
    if (serializer.IsWriter())
    {
        // Only the hooks of live programs are written; those set aside at this moment are not
        // saved.
        for (auto& entry : m_pImpl->m_ProgramHooks)
        {
            serializer.SetCurrentNode(hookerElement->LinkEndChild(new TiXmlElement("ProgramHook")));
            unsigned int programID = entry.first;
            serializer.Serialize("GLSLProgramID", programID);
            SerializeHookSet(serializer, entry.second);
        }
        return;
    }
    for (TiXmlElement* programHook = hookerElement->FirstChildElement("ProgramHook"); programHook;
         programHook = programHook->NextSiblingElement("ProgramHook"))
    {
        serializer.SetCurrentNode(programHook);
        // The saved program name plays no part: GL names differ from run to run.
        unsigned int programID = 0;
        serializer.Serialize("GLSLProgramID", programID);
        ProgramHookData set;
        SerializeHookSet(serializer, set);
        // Hooks read from a file join the set-aside ones, so the next program added claims them by
        // variable name just as after a rebuild.
        m_pImpl->m_TemporaryHooks.push_back(std::move(set));
    }
}
} // namespace OpenGL
} // namespace Ulvo
