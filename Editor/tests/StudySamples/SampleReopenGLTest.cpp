// Every sample while its graph runs: the same file opened again over it, its own configuration
// loaded over it (without clearing first), and another file of a configuration with the same names.
// Each time the filters bind again to new contexts and make their GL objects anew there: the graph
// goes on running without a row, and draws what the sample drew when it was first opened.
#include "StudySampleFixture.h"

#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerDefault.h"

#include <GL/glew.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_SampleReopenEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

// What a window shows: the texture its handler draws, read back whole as RGBA8 with its size; an
// empty picture when the handler has no texture (it then shows red).
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;
};

using Pictures = std::map<std::string, Picture>;

class SampleReopen : public StudySampleFixture
{
protected:
    // The load that the function makes, run at once while the pane's own runs wait, then, once its
    // windows are on the screen, run again; what each window shows after each run, and after as
    // many more as asked. The pane's runs go on afterwards.
    std::vector<Pictures> PicturesAfter(const std::function<void()>& load, int more = 0)
    {
        Controller().SetExecutionStopped(true);
        load();
        std::vector<Pictures> shown;
        Controller().PrepareAndRunOnce();
        shown.push_back(Shown());
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
            EXPECT_TRUE(UlvoTest::WaitUntilMapped(dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetParent()));
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        for (int run = 0; run <= more; ++run)
        {
            Controller().PrepareAndRunOnce();
            shown.push_back(Shown());
        }
        Controller().SetExecutionStopped(false);
        return shown;
    }

    Pictures Shown()
    {
        Pictures pictures;
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
            pictures[window->GetName()] = Shown(*window);
        return pictures;
    }

    // What the pictures of a step differ in from the nearest of the first open's; empty when they
    // equal one of those. A run of a filter that waits for data its window gives (a size, say) may
    // come one run later after a load, and some samples change with every run (an object turning
    // by a step, occlusion from seeds that step): the second picture of a step is the first open's
    // after one, two or three runs.
    static std::string DifferencesFromNearest(const std::vector<Pictures>& first, const std::vector<Pictures>& step)
    {
        std::string nearest;
        for (const Pictures& candidate : first)
        {
            std::string differences = Differences(candidate, step.back());
            if (differences.empty())
                return differences;
            if (nearest.empty() || differences.size() < nearest.size())
                nearest = differences;
        }
        return nearest;
    }

    // The handler's texture, read in its context: not what the X server shows, which a window
    // placed over another would hide in part.
    static Picture Shown(Ulvo::GFX::RenderWindow& window)
    {
        Picture picture;
        auto* handler = dynamic_cast<Ulvo::OpenGL::WindowHandlerDefault*>(window.GetWindowHandler());
        if (!handler || !handler->GetMainContext())
            return picture;
        handler->GetMainContext()->Activate();
        const GLuint texture = handler->GetTexture().m_uiID;
        if (texture == 0 || !glIsTexture(texture))
            return picture;
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &picture.width);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &picture.height);
        picture.texels.resize(size_t(picture.width) * size_t(picture.height) * 4);
        glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(picture.texels.size()), picture.texels.data());
        return picture;
    }

    // What differs between two sets of pictures, window by window; empty when nothing does.
    static std::string Differences(const Pictures& before, const Pictures& after)
    {
        std::string text;
        for (const auto& window : before)
        {
            const auto now = after.find(window.first);
            if (now == after.end())
            {
                text += window.first + ": gone\n";
                continue;
            }
            const Picture& was = window.second;
            const Picture& is = now->second;
            if (is.texels.empty() && !was.texels.empty())
                text += window.first + ": shows no texture\n";
            else if (was.width != is.width || was.height != is.height)
                text += window.first + ": " + std::to_string(is.width) + " by " + std::to_string(is.height) +
                        " texels, were " + std::to_string(was.width) + " by " + std::to_string(was.height) + "\n";
            else if (was.texels != is.texels)
            {
                size_t differing = 0;
                size_t first = was.texels.size();
                for (size_t i = 0; i < was.texels.size(); i += 4)
                    if (!std::equal(&was.texels[i], &was.texels[i] + 4, &is.texels[i]) && differing++ == 0)
                        first = i;
                const auto texel = [](const Picture& p, size_t i) {
                    return "(" + std::to_string(p.texels[i]) + ", " + std::to_string(p.texels[i + 1]) + ", " +
                           std::to_string(p.texels[i + 2]) + ", " + std::to_string(p.texels[i + 3]) + ")";
                };
                text += window.first + ": " + std::to_string(differing) + " texels differ, the first at (" +
                        std::to_string(first / 4 % size_t(is.width)) + ", " + std::to_string(first / 4 / size_t(is.width)) +
                        "): " + texel(is, first) + ", was " + texel(was, first) + "\n";
            }
        }
        for (const auto& window : after)
            if (!before.count(window.first))
                text += window.first + ": new\n";
        return text;
    }

    // The graph runs on its own, as the pane runs it, a few times; no run stops.
    void LetItRun()
    {
        const unsigned long runs = Controller().GetRunCount();
        EXPECT_TRUE(RunUntil([&] { return Controller().GetRunCount() >= runs + 3; })) << ErrorRowsText();
    }

    // The blueprint through the pane's "Load" tool, as a user opens it; a question whether to save
    // the graph first (a configuration loaded over it changed what a save writes) is answered No.
    void Open(const SampleFiles& sample)
    {
        const std::filesystem::path shown =
            std::filesystem::path(Ulvo::Platform::PathFromWide(UlvoTest::SamplePath(sample.blueprint))).lexically_normal();
        const std::shared_ptr<Filter> before = Controller().GetFilterMap().empty() ? nullptr : Filters().front();
        UlvoTest::FileDialogAnswers answers({wxString(shown.wstring())});
        answers.SetOtherAnswer(wxID_NO);
        ProcessTool(DivededavPanel::ID_LOAD);
        EXPECT_EQ(shown.wstring(), Panel().GetFileName().ToStdWstring());
        EXPECT_TRUE(before == nullptr || !Controller().GetFilterMap().count(before)) << "the graph was loaded anew";
    }
};

TEST_F(SampleReopen, EverySampleDrawsTheSameAfterItIsOpenedAgainAndConfigurationsAreLoadedOverIt)
{
    // The time filters see one time throughout: what a run draws depends only on the runs before.
    SteppedClock clock(1.0);
    CreatePanel();
    // It waits for runs between its steps: every frame runs, also of a still sample.
    Controller().SetRunEveryFrame(true);
    UlvoTest::TestFiles files("ulvo-sample-reopen");
    const std::wstring other = files.Path("Other.xml");
    for (const SampleFiles& sample : EverySample())
    {
        SCOPED_TRACE(Ulvo::Platform::PathFromWide(sample.blueprint).string());
        CloseGraphAndConfiguration();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        const int rows = ErrorRows();
        const std::vector<Pictures> first = PicturesAfter(
            [&] {
                if (!sample.configuration.empty())
                    Configuration().LoadFromFile(UlvoTest::SamplePath(sample.configuration));
                Open(sample);
            },
            1);
        for (const auto& window : first.back())
            EXPECT_FALSE(window.second.texels.empty()) << window.first << " shows nothing";
        Configuration().SaveToFile(other);

        LetItRun();
        EXPECT_EQ("", DifferencesFromNearest(first, PicturesAfter([&] { Open(sample); })))
            << "opened again while it runs";

        const struct
        {
            const char* name;
            std::wstring file;
        } configurations[] = {
            {"its own configuration",
             UlvoTest::SamplePath(sample.configuration.empty() ? sample.blueprint : sample.configuration)},
            {"another configuration of the same names", other}};
        for (const auto& configuration : configurations)
        {
            SCOPED_TRACE(configuration.name);
            LetItRun();
            EXPECT_EQ("", DifferencesFromNearest(first, PicturesAfter([&] {
                                                     Open(sample);
                                                     UlvoEditor::DiveDedavEditor::LoadConfigurationFile(Configuration(), configuration.file);
                                                 })))
                << "loaded over the graph opened again";
            // Over the graph as it runs, whose filters have changed since it was opened (an object
            // turned further, say): each window still shows a texture of the first open's size.
            LetItRun();
            const Pictures over = PicturesAfter([&] { UlvoEditor::DiveDedavEditor::LoadConfigurationFile(Configuration(), configuration.file); }).back();
            for (const auto& window : first.back())
            {
                const auto now = over.find(window.first);
                ASSERT_NE(over.end(), now) << window.first;
                EXPECT_EQ(window.second.width, now->second.width) << window.first << " loaded over the running graph";
                EXPECT_EQ(window.second.height, now->second.height) << window.first << " loaded over the running graph";
            }
            LetItRun();
        }
        EXPECT_FALSE(Controller().IsExecutionStopped());
        EXPECT_EQ(rows, ErrorRows()) << ErrorRowsText();
    }
    CloseGraphAndConfiguration();
}
} // namespace
