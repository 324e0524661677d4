// A device's factory of window handlers.
#include "GLRenderDevice/WindowHandlers/WindowHandlerFactory.h"

#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
// Maps names to creator functions and calls the matching one with the core and device given here,
// which the factory does not own.
WindowHandlerFactory::WindowHandlerFactory(Core& core, Device& device) : m_pDevice(&device), m_pCore(&core) {}

void WindowHandlerFactory::Register(const std::string& name, Creator creator)
{
    m_Creators[name] = std::move(creator);
}

std::unique_ptr<GFX::RenderWindowHandler> WindowHandlerFactory::Create(const std::string& name)
{
    const auto it = m_Creators.find(name);
    // A name registered with an empty function counts as unknown, since calling it would throw
    // std::bad_function_call instead.
    if (it == m_Creators.end() || !it->second)
        throw std::runtime_error("Could not find matching creator for WindowHandler.");
    return it->second(*m_pCore, *m_pDevice);
}

std::vector<std::string> WindowHandlerFactory::GetAllCreators() const
{
    // The map iterates in key order, which gives the ascending names.
    std::vector<std::string> names;
    names.reserve(m_Creators.size());
    for (const auto& entry : m_Creators)
        names.push_back(entry.first);
    return names;
}
} // namespace OpenGL
} // namespace Ulvo
