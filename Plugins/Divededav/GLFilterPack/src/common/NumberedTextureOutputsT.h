// The numbered texture outputs of the texture sources: one output per texture, "0", "1" ...
#pragma once

#include "DiveDedav/Filter.h"
#include "DiveDedav/SimplePortT.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/FilterKit/OwnedHolder.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
// The outputs hold the highest port ids of their filter: they are always added after the fixed
// ports, so removing and adding them again gives output i its id back, which lets the edges of a
// saved graph (connected after every filter's state was read) find the recreated outputs. Output i
// hands on a pointer to the holder of texture i. An entry owns its texture (it goes with the
// filter that holds this object); a new one is taken over by m_Texture.Reset(name).
template <typename Texture>
class NumberedTextureOutputsT
{
public:
    using OutputPort = Ulvo::DiveDedav::SimplePortT<Texture>;
    using OutputHandle = Ulvo::DiveDedav::PortHandle<OutputPort>;

    // A texture with the internal format it was made with.
    struct Entry
    {
        Ulvo::OpenGL::OwnedHolder<Texture> m_Texture;
        GLenum m_Format = GL_NONE;
    };

    // Removes every output of the list from the filter (the blueprint drops their edges), then
    // adds count new outputs named "0" to count - 1. The textures stay as they are.
    void Recreate(Ulvo::DiveDedav::Filter& filter, unsigned int count)
    {
        for (const OutputHandle& handle : m_Ports)
            filter.RemovePort(handle);
        m_Ports.clear();
        for (unsigned int i = 0; i < count; ++i)
        {
            OutputHandle handle;
            filter.AddPort(handle, std::make_unique<OutputPort>(Ulvo::DiveDedav::PortSettings(
                                       Ulvo::DiveDedav::Source, std::to_string(i), false)));
            m_Ports.push_back(handle);
        }
    }

    // Deletes every texture; the names become 0 and the list keeps its length.
    void DeleteTextures()
    {
        for (Entry& entry : m_Entries)
            entry.m_Texture.Reset();
    }

    // The start of making the textures anew: the old ones deleted, the list fitted to count
    // entries without textures.
    std::vector<Entry>& Renew(std::size_t count)
    {
        DeleteTextures();
        m_Entries.resize(count);
        return m_Entries;
    }

    // Output i hands on texture i, flagged valid when valid is true (a false flag leaves the
    // port's flag as the executer reset it).
    void HandOn(bool valid)
    {
        const std::size_t count = std::min(m_Ports.size(), m_Entries.size());
        for (std::size_t i = 0; i < count; ++i)
            m_Ports[i]->SetData(&m_Entries[i].m_Texture.Holder(), valid);
    }

    // Stored as "DynamicPorts".
    std::vector<OutputHandle>& Ports() { return m_Ports; }
    const std::vector<Entry>& Entries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;
    std::vector<OutputHandle> m_Ports;
};

// GL_UNPACK_ALIGNMENT 1 while the textures are made; the alignments as found again afterwards (also
// when making one fails).
class UnpackAlignmentOne
{
public:
    UnpackAlignmentOne() { glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }

private:
    Ulvo::OpenGL::GLStateScope m_State{Ulvo::OpenGL::GLState::PixelStore};
};
} // namespace DivededavGLFilterPack
