// The GPU timer of a frame owns its two timestamp queries: it deletes them when it is read, and when
// it goes unread (a frame that failed between), in the context it made them in.
#define GL_GLEXT_PROTOTYPES
#include "Render/Timings.h"

#include "Platform/EGL.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using Ulvo::Platform::EGLPlatformChoice;

class FrameTimer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Display = Ulvo::Platform::GetEGLDisplayCandidates(EGLPlatformChoice::Surfaceless).front().display;
        ASSERT_NE(nullptr, m_Display);
        std::string failure;
        m_Context = Ulvo::Platform::CreateEGLContext(m_Display, nullptr, Ulvo::Platform::EGLContextRequest(), failure);
        ASSERT_NE(nullptr, m_Context) << failure;
        ASSERT_TRUE(Ulvo::Platform::MakeEGLContextCurrent(m_Display, m_Context, failure)) << failure;
    }

    void TearDown() override { Ulvo::Platform::DestroyEGLContext(m_Display, m_Context); }

    // A fresh context names its first two queries 1 and 2.
    static bool QueriesLive() { return glIsQuery(1) && glIsQuery(2); }
    static bool QueriesGone() { return !glIsQuery(1) && !glIsQuery(2); }

    Ulvo::Platform::EGLDisplayHandle m_Display = nullptr;
    Ulvo::Platform::EGLContextHandle m_Context = nullptr;
};

TEST_F(FrameTimer, ReadGivesTheFramesTimeAndDeletesTheQueries)
{
    UlvoRender::GpuFrameTimer timer;
    timer.Begin();
    glClear(GL_COLOR_BUFFER_BIT);
    timer.End();
    EXPECT_TRUE(QueriesLive());
    const std::optional<double> milliseconds = timer.Read();
    ASSERT_TRUE(milliseconds.has_value());
    EXPECT_LE(0.0, *milliseconds);
    EXPECT_TRUE(QueriesGone());
    EXPECT_FALSE(timer.Read().has_value());
}

TEST_F(FrameTimer, AnUnreadTimerDeletesItsQueriesWhenItGoes)
{
    {
        UlvoRender::GpuFrameTimer timer;
        timer.Begin();
        timer.End();
        EXPECT_TRUE(QueriesLive());
    }
    EXPECT_TRUE(QueriesGone());
}

TEST(FrameTimerWithoutContext, TimesNothing)
{
    Ulvo::Platform::ReleaseCurrentEGLContext();
    UlvoRender::GpuFrameTimer timer;
    timer.Begin();
    timer.End();
    EXPECT_FALSE(timer.Read().has_value());
}
} // namespace
