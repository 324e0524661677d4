// Test support of the GL filter plug-in: its graph helpers as a test fixture.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackGraph.h"

#include <gtest/gtest.h>

namespace GLFilterPackTest
{
// A GLFilterPackGraph per test; no GL error may be left pending at the test's end.
class GLFilterPackGLTest : public ::testing::Test, public GLFilterPackGraph
{
protected:
    // The graph's run, not the test framework's.
    using GLFilterPackGraph::Run;

    void SetUp() override { glGetError(); }
    void TearDown() override { EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()); }
};
} // namespace GLFilterPackTest
