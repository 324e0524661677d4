// The colour filters: the held colour with its pane and its exact form in a file, what spoiled
// files do, and the colour made of three floats.
#include "support/MathFilterTables.h"

#include "support/XmlTestSupport.h"

namespace
{
using namespace MathFilterPackTest;

using ColorFiltersTest = MathFilterGraphTest;

// Differs from the constants of the value types, which flag their value only in the first run and
// after an edit. Here every run flags it, so an edit needs no mark to be noticed.
TEST_F(ColorFiltersTest, AHeldColourGoesOutValidInEveryRunAndThePaneSetsIt)
{
    Wire("Color.Const");
    // The second run is the telling one: a filter that flagged its colour just once would fail
    // there.
    for (int run = 0; run < 2; ++run)
    {
        Run();
        EXPECT_TRUE(Out("Const").m_bValid) << run;
        EXPECT_EQ(Value(Vec<float, 3>(0, 0, 0)), Out("Const").m_Value);
    }

    UlvoTest::RecordingInstrumenter& pane = Pane();
    ASSERT_EQ(std::vector<std::string>{"Output Color"}, pane.Labels());
    EXPECT_EQ("AddColor", pane.Row("Output Color").m_sKind);
    EXPECT_FALSE(pane.Row("Output Color").m_Callback) << "no change callback";
    // Writes straight into the held colour, as the widget would. The components 2 and -1 lie
    // outside 0 to 1 and must come out unchanged.
    pane.Bound<Ulvo::Vector3f>("Output Color") = Vec<float, 3>(0.25, 2, -1);
    Run();
    EXPECT_TRUE(Out("Const").m_bValid);
    EXPECT_EQ(Value(Vec<float, 3>(0.25, 2, -1)), Out("Const").m_Value);
}

TEST_F(ColorFiltersTest, AFileHoldsTheColourAsItsThreeComponents)
{
    Wire("Color.Const");
    // These components survive the trip through text exactly, so both the stored text and the
    // loaded floats can be compared for equality.
    Pane().Bound<Ulvo::Vector3f>("Output Color") = Vec<float, 3>(1, 0.5, 0);
    TiXmlDocument document;
    SaveLoadAndRewire(document);
    EXPECT_EQ((std::vector<std::string>{"Out0", "ColorValue"}), SavedKeys(document, "Color.Const"));
    EXPECT_EQ("<ColorValue><x value=\"1\" /><y value=\"0.5\" /><z value=\"0\" /></ColorValue>",
              UlvoTest::PrintXml(*SavedUserData(document, "Color.Const").FirstChildElement("ColorValue")));
    Run();
    EXPECT_TRUE(Out("Const").m_bValid);
    EXPECT_EQ(Value(Vec<float, 3>(1, 0.5, 0)), Out("Const").m_Value);
}

// A spoiled "ColorValue" is reported with what the file lacks, the filter is made anew (black)
// and the rest of the graph loads; a "w" too many is passed over.
TEST_F(ColorFiltersTest, ASpoiledColourIsReportedAndAnExtraComponentIsIgnored)
{
    // Each row names one change to the saved file, the error it must cause and the colour held
    // after loading.
    const struct
    {
        const char* spoil;
        const char* text; // "" when it loads
        Ulvo::Vector3f loaded;
    } cases[] = {
        {"missing", "expected an element <ColorValue> inside <UserData>; there is none.", Vec<float, 3>(0, 0, 0)},
        {"without y", "expected an element <y> inside <ColorValue>; there is none.", Vec<float, 3>(0, 0, 0)},
        {"y without value", "expected the attribute value=\"...\" on <y>; there is none.", Vec<float, 3>(0, 0, 0)},
        {"with w", "", Vec<float, 3>(1, 0.5, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spoil);
        m_pBlueprint = NewBlueprint();
        Wire("Color.Const");
        Pane().Bound<Ulvo::Vector3f>("Output Color") = Vec<float, 3>(1, 0.5, 0);
        Serialization::SaveInfo saveInfo;
        TiXmlDocument document;
        // Saved and loaded in separate steps, because the document has to be altered in between.
        m_pBlueprint->Save(saveInfo, &document);

        // A reference into the document itself, so the changes below are what Load reads.
        TiXmlElement& userData = SavedUserData(document, "Color.Const");
        TiXmlElement* color = userData.FirstChildElement("ColorValue");
        const std::string spoil = c.spoil;
        // RemoveChild also deletes the element, so color must not be used after this branch.
        if (spoil == "missing")
            userData.RemoveChild(color);
        else if (spoil == "without y")
            color->RemoveChild(color->FirstChildElement("y"));
        else if (spoil == "y without value")
            color->FirstChildElement("y")->RemoveAttribute("value");
        else
        {
            // The document receives a copy of this element, so the local one may go out of scope.
            TiXmlElement w("w");
            w.SetAttribute("value", "7");
            color->InsertEndChild(w);
        }

        // Leaves just the messages of the load to be counted.
        m_Logger.m_Errors.clear();
        Load(document);
        // An empty text marks the row that must load without any error.
        if (*c.text)
        {
            // The filter's error, then its edge's: the new filter has new ports.
            ASSERT_EQ(2u, m_Logger.m_Errors.size());
            EXPECT_EQ(std::string("Exception during serialization (load) of filter \"Color.Const\":\n") + c.text +
                          "\nI will try to create the filter with off-the-shelf settings.\n",
                      m_Logger.m_Errors.front());
            m_Logger.m_Errors.clear();
        }
        else
            EXPECT_TRUE(m_Logger.m_Errors.empty());
        // The probe at the other end of the edge was loaded, and only once, even though the colour
        // filter failed.
        EXPECT_EQ(1u, FiltersOfType("Test.Probe.Ulvo::Vector3fPort").size());
        // Loading made new filter objects, so the pane read next has to come from the loaded
        // filter.
        m_pFilter = FilterOfType("Color.Const");
        // In the rows without y or its value, x is still intact in the file as 1, yet black is
        // expected: a partly read colour does not survive. The row with w keeps 1, 0.5, 0.
        EXPECT_EQ(c.loaded, Pane().Bound<Ulvo::Vector3f>("Output Color"));
    }
}

// No clamping; the inputs' valid flags are not consulted; the colour goes out valid every run.
TEST_F(ColorFiltersTest, AMadeColourTakesItsThreeInputsAsTheyAre)
{
    Wire("Color.Make");
    // The middle run feeds all three inputs unflagged and still expects its own values, not those
    // of the run before. Its 1e30 and -1 would show any clamping.
    const struct
    {
        float x, y, z;
        bool valid;
    } runs[] = {{0.2f, 0.4f, 2.5f, true}, {-1.0f, 0.0f, 1e30f, false}, {0.5f, 0.5f, 0.5f, true}};
    for (const auto& run : runs)
    {
        // z differs from run to run (2.5, 1e30, 0.5), so it is enough to identify a failing one.
        SCOPED_TRACE(run.z);
        Feed("In0", run.x, run.valid);
        Feed("In1", run.y, run.valid);
        Feed("In2", run.z, run.valid);
        Run();
        EXPECT_TRUE(Out("Color").m_bValid);
        EXPECT_EQ(Value(Vec<float, 3>(run.x, run.y, run.z)), Out("Color").m_Value);
    }

    TiXmlDocument document;
    SaveLoadAndRewire(document);
    // "Out" is the edge and "Color" the value: unlike the operators, this filter stores its
    // result. The components are those of the last run, 0.5 each.
    EXPECT_EQ((std::vector<std::string>{"In0", "In1", "In2", "Out", "Color"}), SavedKeys(document, "Color.Make"));
    EXPECT_EQ("<Color><x value=\"0.5\" /><y value=\"0.5\" /><z value=\"0.5\" /></Color>",
              UlvoTest::PrintXml(*SavedUserData(document, "Color.Make").FirstChildElement("Color")));
}
} // namespace
