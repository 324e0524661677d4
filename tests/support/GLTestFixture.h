// Test fixture: a current OpenGL context with GLEW's entry points loaded, no GL error pending.
#pragma once

#include "support/GLTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

namespace UlvoTest
{
class GLTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLTestContext>();
        glewExperimental = GL_TRUE;
        ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
        glGetError();
    }
    void TearDown() override { m_Context.reset(); }

    std::unique_ptr<GLTestContext> m_Context;
};
} // namespace UlvoTest
