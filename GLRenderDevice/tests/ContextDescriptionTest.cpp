// Tests of the context options: defaults, settings dictionary, parameter widgets.
#include "GLRenderDevice/Device/ContextDescription.h"

#include "support/RecordingInstrumenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Ulvo::OpenGL::ContextDescription;
using UlvoTest::RecordingInstrumenter;

namespace
{
// Collects the pairs in a dictionary with a single insert, so that a test can write its options
// inline as the constructor argument of ContextDescription.
Ulvo::Dictionary Settings(std::initializer_list<std::pair<const std::wstring, std::wstring>> entries)
{
    Ulvo::Dictionary settings;
    settings.insert(entries);
    return settings;
}
} // namespace

// Pins what an options object holds before anything is set. The dictionary test below builds on
// it: a key that is not read leaves the minor version at -1, and a number that cannot be read
// leaves the stencil bits at 8.
TEST(ContextDescription, DefaultsAreMinusOneDoubleBuffered32_24_8HardwareMonoWithoutAttributes)
{
    const ContextDescription description;
    EXPECT_EQ(-1, description.m_iMajorVersion);
    EXPECT_EQ(-1, description.m_iMinorVersion);
    EXPECT_TRUE(description.m_bIsDoubleBuffered);
    EXPECT_EQ(32, description.m_iFrameBufferBits);
    EXPECT_EQ(24, description.m_iDepthBufferBits);
    EXPECT_EQ(8, description.m_iStencilBufferBits);
    EXPECT_TRUE(description.m_bIsHardwareAccelerated);
    EXPECT_FALSE(description.m_bIsStereo);
    EXPECT_TRUE(description.m_vAttributes.empty());
}

// The text is split at semicolons and turned into a flat list of key and value pairs. Names match
// by exact case, unknown names and empty parts add nothing, and the flag pair comes before the
// profile pair whatever the order in the text.
TEST(ContextDescription, AttributeTextParsesToFlagsThenProfile)
{
    struct Case
    {
        std::wstring text;
        std::vector<int> expected;
    };
    // Bits under one key are combined: debug is 1 and forward compatible is 2, so both give
    // {0x2094, 3}, and the core and compatibility profiles together give {0x9126, 3}. A key
    // without any bit is left out of the list, so the lower-case name gives an empty one.
    const Case cases[] = {
        {L";;WGL_CONTEXT_DEBUG_BIT_ARB;;WGL_CONTEXT_CORE_PROFILE_BIT_ARB;", {0x2094, 1, 0x9126, 1}},
        {L"wgl_context_debug_bit_arb", {}},
        {L"WGL_CONTEXT_CORE_PROFILE_BIT_ARB;WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB", {0x2094, 2, 0x9126, 1}},
        {L"WGL_CONTEXT_CORE_PROFILE_BIT_ARB;WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB", {0x9126, 3}},
        {L"WGL_CONTEXT_DEBUG_BIT_ARB;WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB;Other", {0x2094, 3}},
        {L";;;", {}},
    };
    for (const Case& c : cases)
    {
        const ContextDescription description(Settings({{L"attributes", c.text}}));
        EXPECT_EQ(c.expected, description.m_vAttributes) << std::string(c.text.begin(), c.text.end());
    }
}

// The keys are matched letter by letter, so the minor version is read from "MinoVersion", the same
// spelling as the element in the XML form. Changing a key here would make stored settings fall
// back to the defaults.
TEST(ContextDescription, DictionaryReadsTheKeysAsSpelledAndOnlyOneAndZeroAsTruth)
{
    const ContextDescription description(Settings({{L"MajorVersion", L"4"},
                                                   {L"MinoVersion", L"3"},
                                                   {L"IsStereo", L"true"},
                                                   {L"IsDoubleBuffered", L"0"},
                                                   {L"FrameBufferBits", L"16"},
                                                   {L"DepthBufferBits", L"32"},
                                                   {L"StencilBufferBits", L"abc"},
                                                   {L"IsHardwareAccelerated", L"0"}}));
    EXPECT_EQ(4, description.m_iMajorVersion);
    EXPECT_EQ(3, description.m_iMinorVersion);
    EXPECT_FALSE(description.m_bIsStereo);
    EXPECT_FALSE(description.m_bIsDoubleBuffered);
    EXPECT_EQ(16, description.m_iFrameBufferBits);
    EXPECT_EQ(32, description.m_iDepthBufferBits);
    // "abc" is not a number, so the default of 8 bits stays.
    EXPECT_EQ(8, description.m_iStencilBufferBits);
    EXPECT_FALSE(description.m_bIsHardwareAccelerated);

    // With the key spelled in full nothing is read, and the minor version keeps its default of -1.
    const ContextDescription misspelt(Settings({{L"MinorVersion", L"3"}}));
    EXPECT_EQ(-1, misspelt.m_iMinorVersion);
}

TEST(ContextDescription, InstrumentAddsTheWidgetsInOrderAndAppliesTheirCallbacksOnce)
{
    ContextDescription description;
    // Starts with both flags set and no profile pair. Adding the widgets applies their starting
    // states at once: the flags go from 3 to 0 in place, and a profile pair with the value 2 is
    // appended for the selected entry 1.
    description.m_vAttributes = {0x2094, 3};
    RecordingInstrumenter instrumenter;
    description.Instrument(instrumenter);

    const std::vector<std::string> labels = {"Major version", "Minor version", "Double buffered",
                                             "Framebuffer bits", "Depthbuffer bits", "Stencilbuffer bits",
                                             "Hardware acceleration", "Stereo buffer", "Debug Context",
                                             "Forward Compatibility", "Context Profile"};
    EXPECT_EQ(labels, instrumenter.Labels());
    EXPECT_EQ((std::vector<std::string>{"Core Profile", "Compatibility Profile"}),
              instrumenter.Row("Context Profile").m_Options);
    EXPECT_EQ(1, instrumenter.Row("Context Profile").m_iSelected);
    EXPECT_EQ((std::vector<int>{0x2094, 0, 0x9126, 2}), description.m_vAttributes);
    // The two flag booleans belong to the pane.
    EXPECT_EQ(2u, instrumenter.m_TemporaryData.size());
    const std::pair<const char*, int*> numbers[] = {{"Major version", &description.m_iMajorVersion},
                                                    {"Minor version", &description.m_iMinorVersion},
                                                    {"Framebuffer bits", &description.m_iFrameBufferBits},
                                                    {"Depthbuffer bits", &description.m_iDepthBufferBits},
                                                    {"Stencilbuffer bits", &description.m_iStencilBufferBits}};
    for (const auto& number : numbers)
    {
        EXPECT_EQ("AddValue", instrumenter.Row(number.first).m_sKind) << number.first;
        // Comparing addresses shows that the widget edits the field of the description itself and
        // not a copy, so the description must outlive the pane.
        EXPECT_EQ(number.second, &instrumenter.Bound<int>(number.first)) << number.first;
    }
    EXPECT_EQ(&description.m_bIsStereo, &instrumenter.Bound<bool>("Stereo buffer"));

    // The profile value is the chosen index plus one: entry 0 stores 1 and entry 1 stores 2. The
    // pair is changed in place, so the list keeps its length and order.
    instrumenter.Choose("Context Profile", 0);
    EXPECT_EQ((std::vector<int>{0x2094, 0, 0x9126, 1}), description.m_vAttributes);
    instrumenter.Choose("Context Profile", 1);
    EXPECT_EQ((std::vector<int>{0x2094, 0, 0x9126, 2}), description.m_vAttributes);
    // Each flag changes only its own bit: debug 1 and forward compatible 2 make 3, and clearing
    // debug afterwards leaves 2.
    instrumenter.Set("Debug Context", true);
    instrumenter.Set("Forward Compatibility", true);
    EXPECT_EQ((std::vector<int>{0x2094, 3, 0x9126, 2}), description.m_vAttributes);
    instrumenter.Set("Debug Context", false);
    EXPECT_EQ((std::vector<int>{0x2094, 2, 0x9126, 2}), description.m_vAttributes);
}

TEST(ContextDescription, InstrumentAppendsMissingPairsAndRemovesPixelFormatKeys)
{
    ContextDescription empty;
    RecordingInstrumenter first;
    empty.Instrument(first);
    // An empty list gets the profile pair alone. The flag pair is appended only once a flag is
    // set, and so stands behind the profile here; code that reads the list must search by key and
    // not by position.
    EXPECT_EQ((std::vector<int>{0x9126, 2}), empty.m_vAttributes);
    first.Set("Forward Compatibility", true);
    EXPECT_EQ((std::vector<int>{0x9126, 2, 0x2094, 2}), empty.m_vAttributes);

    ContextDescription withKeys;
    // The pairs of 0x2041 and 0x2042 are removed together with their values, the pair of the
    // unknown key 0x1234 is kept, and the profile value 1 is overwritten with 2 where it stands.
    withKeys.m_vAttributes = {0x2041, 1, 0x1234, 5, 0x2042, 4, 0x9126, 1};
    RecordingInstrumenter second;
    withKeys.Instrument(second);
    EXPECT_EQ((std::vector<int>{0x1234, 5, 0x9126, 2}), withKeys.m_vAttributes);
}

// Assigns over an object that already exists, whose own list is empty, and expects both a plain
// number and the list to arrive.
TEST(ContextDescription, CopyAssignmentCopiesTheAttributeList)
{
    ContextDescription source;
    source.m_iMajorVersion = 4;
    source.m_vAttributes = {0x2094, 1};
    ContextDescription target;
    target = source;
    EXPECT_EQ(4, target.m_iMajorVersion);
    EXPECT_EQ(source.m_vAttributes, target.m_vAttributes);
}
