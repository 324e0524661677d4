// The options of an OpenGL context.
#include "GLRenderDevice/Device/ContextDescription.h"

#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/StringConversion.h"
#include "DiveDedav/TemporaryInstrumentData.h"
#include "Engine/ConfigurationSerializer.h"

#include <sstream>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
template <typename T>
void ReadSetting(const Dictionary& settings, const std::string& key, T& value)
{
    // T is deduced from the field passed in, so changing a field's type also changes the type its
    // setting is read as. The keys are narrow strings and the dictionary takes wide ones, hence
    // the conversion.
    settings.GetValue(StringToWString(key), value);
}
} // namespace

ContextDescription::ContextDescription(const Dictionary& settings)
{
    ReadSetting(settings, ContextKeys::MajorVersion, m_iMajorVersion);
    ReadSetting(settings, ContextKeys::MinorVersion, m_iMinorVersion);
    ReadSetting(settings, ContextKeys::IsDoubleBuffered, m_bIsDoubleBuffered);
    ReadSetting(settings, ContextKeys::FrameBufferBits, m_iFrameBufferBits);
    ReadSetting(settings, ContextKeys::DepthBufferBits, m_iDepthBufferBits);
    ReadSetting(settings, ContextKeys::StencilBufferBits, m_iStencilBufferBits);
    ReadSetting(settings, ContextKeys::IsHardwareAccelerated, m_bIsHardwareAccelerated);
    ReadSetting(settings, ContextKeys::IsStereo, m_bIsStereo);
    std::wstring attributes;
    // The attributes are stored as one text, not as numbers; the parsed list replaces
    // m_vAttributes only when the dictionary yields that text.
    if (settings.GetValue(StringToWString(ContextKeys::Attributes), attributes))
        m_vAttributes = ParseAttributes(WStringToString(attributes));
}

// Hands out pointers to the fields and callbacks that hold this object, so the description must
// stay in place for as long as the instrumenter may use them. The call itself also edits
// m_vAttributes, before anyone touches a control.
void ContextDescription::Instrument(Instrumenter& instrumenter)
{
    instrumenter.AddValue("Major version", &m_iMajorVersion, nullptr);
    instrumenter.AddValue("Minor version", &m_iMinorVersion, nullptr);
    instrumenter.AddBool("Double buffered", &m_bIsDoubleBuffered, nullptr);
    instrumenter.AddValue("Framebuffer bits", &m_iFrameBufferBits, nullptr);
    instrumenter.AddValue("Depthbuffer bits", &m_iDepthBufferBits, nullptr);
    instrumenter.AddValue("Stencilbuffer bits", &m_iStencilBufferBits, nullptr);
    instrumenter.AddBool("Hardware acceleration", &m_bIsHardwareAccelerated, nullptr);
    instrumenter.AddBool("Stereo buffer", &m_bIsStereo, nullptr);

    // Each flag box edits a boolean the pane owns; its callback, run once now, writes the
    // flag into the attribute list.
    auto addFlagBox = [this, &instrumenter](const std::string& label, int bit) {
        auto flag = std::make_unique<TemporaryInstrumentDataT<bool>>(false);
        // Taken before the move below: moving the unique_ptr leaves the boolean at the same heap
        // address, so the pointer holds while m_TemporaryData keeps the entry.
        bool* value = &flag->m_Value;
        instrumenter.m_TemporaryData.push_back(std::move(flag));
        auto apply = [this, value, bit]() { ApplyAttributeBits(ContextFlags, bit, *value); };
        // The box starts unticked, so this first run clears the bit in an existing flags pair and
        // adds nothing to a list without one.
        apply();
        instrumenter.AddBool(label, value, apply);
    };
    addFlagBox("Debug Context", ContextDebugBit);
    addFlagBox("Forward Compatibility", ContextForwardCompatibleBit);

    // An index into the two labels below; their order must match ApplyProfile, which takes 0 as
    // core and anything else as compatibility.
    const int compatibilityProfile = 1;
    auto applyProfile = [this](int index) { ApplyProfile(index); };
    applyProfile(compatibilityProfile);
    instrumenter.AddOption("Context Profile", {"Core Profile", "Compatibility Profile"}, compatibilityProfile,
                           applyProfile);

    RemoveAttribute(0x2041);
    RemoveAttribute(0x2042);
}

void ContextDescription::Serialize(GFX::ConfigurationSerializer& serializer)
{
    SerializeFields(serializer);
}

// Turns names separated by semicolons into a flat list of key, value pairs. Names are compared
// exactly, so one with a space around it is skipped like an unknown one. The debug and core names
// together, in either order, give {ContextFlags, ContextDebugBit, ContextProfileMask,
// ContextCoreProfileBit}; an empty text gives an empty list.
std::vector<int> ContextDescription::ParseAttributes(const std::string& text)
{
    int flags = 0;
    int profile = 0;
    std::istringstream stream(text);
    std::string token;
    while (std::getline(stream, token, ';'))
    {
        if (token == "WGL_CONTEXT_DEBUG_BIT_ARB")
            flags |= ContextDebugBit;
        else if (token == "WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB")
            flags |= ContextForwardCompatibleBit;
        else if (token == "WGL_CONTEXT_CORE_PROFILE_BIT_ARB")
            profile |= ContextCoreProfileBit;
        else if (token == "WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB")
            profile |= ContextCompatibilityProfileBit;
    }
    std::vector<int> attributes;
    if (flags != 0)
        attributes.insert(attributes.end(), {ContextFlags, flags});
    if (profile != 0)
        attributes.insert(attributes.end(), {ContextProfileMask, profile});
    return attributes;
}

void ContextDescription::ApplyAttributeBits(int key, int bits, bool on)
{
    // Written as i + 1 < size because size - 1 would wrap around on an empty list; it also passes
    // over a lone key at the end.
    for (size_t i = 0; i + 1 < m_vAttributes.size(); i += 2)
    {
        if (m_vAttributes[i] != key)
            continue;
        if (on)
            m_vAttributes[i + 1] |= bits;
        else
            m_vAttributes[i + 1] &= ~bits;
        return;
    }
    // Without a pair the bits already count as off, so only switching on adds one. Switching off
    // above keeps the pair, even when its value drops to 0.
    if (on)
        m_vAttributes.insert(m_vAttributes.end(), {key, bits});
}

void ContextDescription::ApplyProfile(int index)
{
    const int set = index == 0 ? ContextCoreProfileBit : ContextCompatibilityProfileBit;
    const int clear = index == 0 ? ContextCompatibilityProfileBit : ContextCoreProfileBit;
    for (size_t i = 0; i + 1 < m_vAttributes.size(); i += 2)
    {
        if (m_vAttributes[i] != ContextProfileMask)
            continue;
        // Leaves exactly one of the two profile bits set and any other bit as it was: core with
        // index 1 becomes core | compatibility, then loses core.
        m_vAttributes[i + 1] = (m_vAttributes[i + 1] | set) & ~clear;
        return;
    }
    m_vAttributes.insert(m_vAttributes.end(), {ContextProfileMask, set});
}

// Drops every pair with the key, where ApplyAttributeBits stops at the first, and keeps the order
// of the rest: removing 7 from {7, 1, 8, 2, 7, 3} leaves {8, 2}. Only keys are compared, so a
// value equal to the key is not mistaken for one.
void ContextDescription::RemoveAttribute(int key)
{
    std::vector<int> kept;
    kept.reserve(m_vAttributes.size());
    for (size_t i = 0; i + 1 < m_vAttributes.size(); i += 2)
        if (m_vAttributes[i] != key)
            kept.insert(kept.end(), {m_vAttributes[i], m_vAttributes[i + 1]});
    // A list read from a file may end in a lone key; it stays.
    if (m_vAttributes.size() % 2 != 0)
        kept.push_back(m_vAttributes.back());
    m_vAttributes.swap(kept);
}
} // namespace OpenGL
} // namespace Ulvo
