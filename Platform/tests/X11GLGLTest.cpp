// The window-system layer makes a working GL context under the X server.
#include "Platform/X11GL.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

TEST(X11GL, ClearedPixelReadsBack)
{
    UlvoTest::GLTestContext context;
    glViewport(0, 0, 16, 16);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST(X11GL, VersionedContextSharesObjects)
{
    UlvoTest::GLTestContext first;
    ASSERT_TRUE(Ulvo::Platform::HasContextAttributesEntryPoint());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    // GLX_CONTEXT_MAJOR_VERSION_ARB, GLX_CONTEXT_MINOR_VERSION_ARB
    const std::vector<int> attributes = {0x2091, 3, 0x2092, 3, 0};
    Ulvo::Platform::GLContextHandle second =
        Ulvo::Platform::CreateContextWithAttributes(first.ConfigIndex(), first.Context(), attributes);
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(Ulvo::Platform::MakeCurrent(first.Window(), second));
    EXPECT_EQ(GL_TRUE, glIsTexture(texture));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(nullptr, version);
    EXPECT_GE(version[0], '3');
    Ulvo::Platform::DestroyContext(second);
    EXPECT_EQ(nullptr, Ulvo::Platform::GetCurrentContext());
}

TEST(X11GL, ExtensionQueriesAndErrors)
{
    ASSERT_TRUE(Ulvo::Platform::HasDisplay());
    EXPECT_FALSE(Ulvo::Platform::HasGLXExtension("GLX_no_such_extension"));
    EXPECT_NE(nullptr, Ulvo::Platform::GetGLProcAddress("glXCreateContextAttribsARB"));
    Ulvo::Platform::TakeLastXError();
    // Destroying a window that does not exist is a protocol error, recorded, not fatal.
    Ulvo::Platform::DestroyNativeWindow(0x7ffffff);
    EXPECT_FALSE(Ulvo::Platform::TakeLastXError().empty());
    EXPECT_TRUE(Ulvo::Platform::TakeLastXError().empty());
}
