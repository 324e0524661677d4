// The options of an OpenGL context: version, buffers, and the context-creation attributes.
#pragma once

#include "DiveDedav/Dictionary.h"
#include "Engine/ContextOptions.h"

#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// The names under which the options are read from a settings dictionary and written to
// XML; one definition for both.
namespace ContextKeys
{
inline const std::string MajorVersion = "MajorVersion";
inline const std::string MinorVersion = "MinoVersion"; // spelled so in every saved file
inline const std::string IsDoubleBuffered = "IsDoubleBuffered";
inline const std::string FrameBufferBits = "FrameBufferBits";
inline const std::string DepthBufferBits = "DepthBufferBits";
inline const std::string StencilBufferBits = "StencilBufferBits";
inline const std::string IsHardwareAccelerated = "IsHardwareAccelerated";
inline const std::string IsStereo = "IsStereo";
inline const std::string MultiSampleLevel = "MultiSampleLevel";
inline const std::string Attributes = "attributes";
inline const std::string ContextAttributes = "ContextAttributes";
} // namespace ContextKeys

// Context-creation attribute keys and bits (the GLX numbers equal the WGL ones).
enum ContextAttribute : int
{
    ContextMajorVersion = 0x2091,
    ContextMinorVersion = 0x2092,
    ContextFlags = 0x2094,
    ContextProfileMask = 0x9126,
    ContextDebugBit = 0x1,
    ContextForwardCompatibleBit = 0x2,
    ContextCoreProfileBit = 0x1,
    ContextCompatibilityProfileBit = 0x2,
};

class ContextDescription : public GFX::ContextOptions
{
public:
    // The defaults: version not set (-1, -1), double buffered, 32 colour, 24 depth and
    // 8 stencil bits, hardware accelerated, not stereo, no attributes.
    ContextDescription() = default;
    // The defaults, overwritten by every key the dictionary holds in a readable form;
    // "attributes" is a ';'-separated list of the four bit names.
    explicit ContextDescription(const Dictionary& settings);
    ContextDescription(const ContextDescription&) = default;
    ContextDescription& operator=(const ContextDescription&) = default;
    ~ContextDescription() override {}

    void Instrument(Instrumenter& instrumenter) override;
    void Serialize(GFX::ConfigurationSerializer& serializer) override;
    // The fields as named values in the order of the members, then the attribute list as
    // "ContextAttributes" with one "Item" per entry.
    template <typename S>
    void SerializeFields(S& serializer)
    {
        serializer.Serialize(ContextKeys::MajorVersion, m_iMajorVersion);
        serializer.Serialize(ContextKeys::MinorVersion, m_iMinorVersion);
        serializer.Serialize(ContextKeys::IsDoubleBuffered, m_bIsDoubleBuffered);
        serializer.Serialize(ContextKeys::FrameBufferBits, m_iFrameBufferBits);
        serializer.Serialize(ContextKeys::DepthBufferBits, m_iDepthBufferBits);
        serializer.Serialize(ContextKeys::StencilBufferBits, m_iStencilBufferBits);
        serializer.Serialize(ContextKeys::IsHardwareAccelerated, m_bIsHardwareAccelerated);
        serializer.Serialize(ContextKeys::IsStereo, m_bIsStereo);
        serializer.SerializeVector(ContextKeys::ContextAttributes, m_vAttributes, "Item");
    }

    // The attribute pairs that the names in the text ask for: (0x2094, flags) when any
    // flag is named, then (0x9126, profile) when any profile is named.
    static std::vector<int> ParseAttributes(const std::string& text);

    // Sets (on) or clears (off) the bits in the value of the first pair with the key;
    // without such a pair and with on, appends (key, bits).
    void ApplyAttributeBits(int key, int bits, bool on);
    // Makes the profile pair ask for the core profile (index 0) or the compatibility
    // profile (any other index), appending the pair when there is none.
    void ApplyProfile(int index);
    // Removes every pair with the key.
    void RemoveAttribute(int key);

    int m_iMajorVersion = -1;
    int m_iMinorVersion = -1;
    bool m_bIsDoubleBuffered = true;
    int m_iFrameBufferBits = 32;
    int m_iDepthBufferBits = 24;
    int m_iStencilBufferBits = 8;
    bool m_bIsHardwareAccelerated = true;
    bool m_bIsStereo = false;
    // Flat key, value pairs without the terminating zero; placed in front of the version
    // pairs when the context is made.
    std::vector<int> m_vAttributes;
};
} // namespace OpenGL
} // namespace Ulvo
