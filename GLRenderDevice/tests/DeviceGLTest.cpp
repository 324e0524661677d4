// Tests of the OpenGL device, the entry points and the context factory.
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"

#include "GLRenderDevice/Device/Device.h"
#include "GLRenderDevice/Device/EntryPoints.h"
#include "Singleton/DependentSingleton.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace UlvoTest;

namespace
{
// The destroying entry point travels with the pointer as its deleter, so a device made by
// CreateRenderDevice is always given back through its counterpart, even when an assertion leaves
// the test early.
Ulvo::GFX::RenderDevicePtr MakeDevice(Ulvo::Core& core, const std::string& name,
                                      const Ulvo::Dictionary& settings = Ulvo::Dictionary())
{
    return Ulvo::GFX::RenderDevicePtr(CreateRenderDevice(core, name, settings), &DestroyRenderDevice);
}

// A context of another render-device library: not an Ulvo::OpenGL::Context.
class ForeignContext : public Ulvo::GFX::BaseContext
{
public:
    // The window calls are empty because the refusal is decided from what the context is; they are
    // here to make the class instantiable.
    void RegisterWindow(Ulvo::GFX::RenderWindow&) override {}
    void UnregisterWindow(Ulvo::GFX::RenderWindow&) override {}
    void Activate(Ulvo::GFX::RenderWindow&) override {}
    void SwapBuffers(Ulvo::GFX::RenderWindow&) override {}
};

// One that merely answers the name.
class ImpostorContext : public ForeignContext
{
public:
    // The factory's check asks for this very name, so a test by name alone would let the object
    // pass although it is no Ulvo::OpenGL::Context.
    std::string GetNameOfClass() const override { return "Ulvo::OpenGL::Context"; }
};

// Returns the text of the runtime_error that CreateContext throws for the given shared context.
// Catching it here lets the factory be deleted on both paths; an exception of another type would
// leave the function before that.
std::string CreateContextError(Ulvo::GFX::BaseContext* shared)
{
    Ulvo::GFX::BaseContextFactory* factory = CreateContextFactory();
    // If nothing is thrown this text stays, so the caller's comparison fails with a readable
    // reason.
    std::string text = "<nothing thrown>";
    try
    {
        factory->CreateContext("Refused", "GLRenderDevice", shared);
    }
    catch (const std::runtime_error& error)
    {
        text = error.what();
    }
    DeleteContextFactory(factory);
    return text;
}
} // namespace

TEST(Device, AnswersItsClassNamesAndOneDescriptionRow)
{
    Ulvo::Core core;
    auto device = MakeDevice(core, "Device0");
    EXPECT_EQ("Device0", device->GetName());
    EXPECT_EQ("Ulvo::OpenGL::Device", device->GetNameOfClass());
    EXPECT_EQ("Ulvo::GFX::RenderDevice", device->GetNameOfBaseClass());
    // The accepted names reach one step beyond the reported base class, to Ulvo::Device; the names
    // in the next loop are refused.
    for (const char* name : {"Ulvo::OpenGL::Device", "Ulvo::GFX::RenderDevice", "Ulvo::Device"})
        EXPECT_TRUE(device->IsClassDerivedFromOrSame(name)) << name;
    for (const char* name : {"Ulvo::IClass", "Ulvo::NamedResource", "Ulvo::OpenGL::Context"})
        EXPECT_FALSE(device->IsClassDerivedFromOrSame(name)) << name;
    const auto rows = device->GetDescription();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(L"Class Name", rows[0].first);
    EXPECT_EQ(L"Ulvo::OpenGL::Device", rows[0].second);
}

TEST(Device, TwoDevicesOnOneCoreAndAnySettingsAreFine)
{
    Ulvo::Core core;
    Ulvo::Dictionary settings;
    // A setting that is no number must not keep the device from being made.
    settings[L"MajorVersion"] = L"garbage";
    auto first = MakeDevice(core, "First", settings);
    auto second = MakeDevice(core, "Second");
    EXPECT_NE(nullptr, first);
    EXPECT_NE(nullptr, second);
    // The names differ but the descriptions agree, since the only row holds the class name.
    EXPECT_EQ(first->GetDescription(), second->GetDescription());
    // Both entry points accept null and do nothing that the test could notice.
    DestroyRenderDevice(nullptr);
    DeleteContextFactory(nullptr);
    // The devices are still alive here and go only at the end of the scope, so their destruction
    // has to work after the core's singletons have been released.
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}

TEST(Device, KeepsOneWindowHandlerFactory)
{
    Ulvo::Core core;
    auto device = MakeDevice(core, "Handlers");
    Ulvo::GFX::BaseWindowHandlerFactory* factory = device->GetWindowHandlerFactory();
    ASSERT_NE(nullptr, factory);
    // The same address twice shows that the device keeps the factory instead of making one for
    // each call, so a caller must not delete it.
    EXPECT_EQ(factory, device->GetWindowHandlerFactory());
    try
    {
        // No creator matches "x" on a new device, and the factory answers that with an exception,
        // not with a null handler.
        factory->Create("x");
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ("Could not find matching creator for WindowHandler.", error.what());
    }
}

TEST(Device, GLQueriesReportTheCurrentContext)
{
    Ulvo::Core core;
    auto device = MakeDevice(core, "Queries");
    auto& glDevice = dynamic_cast<Ulvo::OpenGL::Device&>(*device);
    // The direct GL calls below need a current context, so this one has to live and stay current
    // until it is released near the end.
    auto context = MakeCreatedGLContext("Current");
    EXPECT_EQ(reinterpret_cast<const char*>(glGetString(GL_VERSION)), glDevice.GetGLVersion());
    EXPECT_EQ(reinterpret_cast<const char*>(glGetString(GL_VENDOR)), glDevice.GetGLVendor());
    EXPECT_EQ(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), glDevice.GetGLRenderer());
    EXPECT_EQ(reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)),
              glDevice.GetGLShadingLanguage());
    EXPECT_EQ(0u, glDevice.GetGlewVersion().find("2."));

    const std::string listed = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, 0));
    EXPECT_TRUE(glDevice.HasExtension(listed));
    // One character short of a listed name: a search for the text within the extension list would
    // find it, a comparison of whole names does not.
    EXPECT_FALSE(glDevice.HasExtension(listed.substr(0, listed.size() - 1)));
    // Swaps the case of each letter, so that "GL_ARB" would become "gl_arb"; the lookup has to
    // tell them apart.
    std::string otherCase = listed;
    for (char& c : otherCase)
        c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
    EXPECT_FALSE(glDevice.HasExtension(otherCase));

    // Without a current context the texts are empty and no extension is listed.
    Ulvo::Platform::MakeCurrent(0, nullptr);
    EXPECT_EQ("", glDevice.GetGLVersion());
    EXPECT_FALSE(glDevice.HasExtension(listed));
}

TEST(ContextFactory, MakesContextsWithoutGLStateThatOutliveTheFactory)
{
    Ulvo::GFX::BaseContextFactory* factory = CreateContextFactory();
    Ulvo::GFX::BaseContextPtr context = factory->CreateContext("Made", "", nullptr);
    // The second argument may be empty or arbitrary text; neither keeps the factory from making a
    // context.
    Ulvo::GFX::BaseContextPtr other = factory->CreateContext("Other", "any text at all", nullptr);
    // The factory goes first on purpose: everything below, Create included, must work without it.
    DeleteContextFactory(factory);
    ASSERT_NE(nullptr, context);
    EXPECT_EQ("Made", context->GetName());
    EXPECT_EQ("Ulvo::OpenGL::Context", context->GetNameOfClass());
    EXPECT_EQ("Ulvo::GFX::BaseContext", context->GetNameOfBaseClass());
    EXPECT_TRUE(context->IsClassDerivedFrom("Ulvo::GFX::BaseContext"));
    const Ulvo::GFX::BaseContext& constContext = *context;
    EXPECT_EQ(nullptr, constContext.GetSharedContext());
    EXPECT_EQ(nullptr, context->GetSharedContext());
    // The factory makes only the object. The GL context appears with Create, so before it both
    // handles are still empty.
    EXPECT_EQ(nullptr, AsGLX(context).GetGLContext());
    EXPECT_EQ(0ul, AsGLX(context).GetHiddenWindow());
    context->Create(nullptr);
    EXPECT_NE(nullptr, AsGLX(context).GetGLContext());
}

TEST(ContextFactory, RefusesSharedContextsOfOtherLibraries)
{
    // The message is the source text of the failed condition, spaces inside the parentheses
    // included, so rewording that condition changes what is expected here.
    const std::string expected = "pSharedContext->IsClassDerivedFromOrSame( \"Ulvo::OpenGL::Context\" )";
    ForeignContext foreign;
    EXPECT_EQ(expected, CreateContextError(&foreign));
    ImpostorContext impostor;
    EXPECT_EQ(expected, CreateContextError(&impostor));

    auto ours = MakeGLContext("Ours");
    // The sharing context is declared second and so destroyed first, while the one it points to
    // still exists.
    auto sharing = MakeGLContext("Sharing", ours.get());
    EXPECT_EQ(ours.get(), sharing->GetSharedContext());
}
