// The control-flow sample opened in the editor: a while-loop counts from 0 to 10 inside a timed
// scope; the count and the time the scope took go to the debug log in every run of the graph.
#include "StudySampleFixture.h"

#include <cstdlib>
#include <sstream>

namespace
{
::testing::Environment* const g_ControlFlowSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

// The log's lines, in pairs of one run each: the count, then the time.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class ControlFlowSample : public StudySampleFixture
{
protected:
    // Runs until the log holds two runs, then checks every complete run: "10", then a time of at
    // least 0 and below a second.
    void ExpectCountAndTimeLogged()
    {
        ClearLog();
        EXPECT_TRUE(RunUntil([&] { return Lines(LogText()).size() >= 4; })) << LogText();
        std::vector<std::string> lines = Lines(LogText());
        lines.resize(lines.size() / 2 * 2);
        ASSERT_GE(lines.size(), 4u);
        for (size_t i = 0; i < lines.size(); i += 2)
        {
            EXPECT_EQ("10", lines[i]) << "run " << i / 2;
            char* end = nullptr;
            const double seconds = std::strtod(lines[i + 1].c_str(), &end);
            EXPECT_TRUE(end && *end == '\0' && end != lines[i + 1].c_str()) << lines[i + 1];
            EXPECT_GE(seconds, 0.0) << lines[i + 1];
            EXPECT_LT(seconds, 1.0) << lines[i + 1];
        }
    }
};
} // namespace

TEST_F(ControlFlowSample, TheLoopCountsToTenAndTheTimedScopeLogsItsTime)
{
    OpenSample(L"ControlFlow");
    EXPECT_EQ(2u, Controller().GetControlFlowFilterMap().size());
    ExpectCountAndTimeLogged();
    KeepScreenshot("ControlFlowSample");
}

TEST_F(ControlFlowSample, ASavedCopyOpensAndLogsTheSame)
{
    OpenSample(L"ControlFlow");
    SaveAndOpenCopy();
    EXPECT_EQ(2u, Controller().GetControlFlowFilterMap().size());
    ExpectCountAndTimeLogged();
}
