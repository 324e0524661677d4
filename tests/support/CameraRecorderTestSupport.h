// Test support of the camera recorders: a recorder between a view-matrix source and a probe, with
// a time source, its pane, and view matrices turned about y, computed in double.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/MatrixT.h"
#include "support/PluginTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace UlvoTest
{
// One recorder: where it comes from, its port names and button labels.
struct CameraRecorderKind
{
    const wchar_t* pluginStem;
    const char* type;
    const char* viewIn;
    const char* timeIn;
    const char* viewOut;
    const char* capture;
    const char* playback;
    const char* clear;
};

// A view matrix whose rotation turns the given degrees about y, with the translation in elements
// 12 to 14: R = [[c, 0, s], [0, 1, 0], [-s, 0, c]], from sine and cosine in double.
inline Ulvo::Matrix44f TurnedAboutY(double degrees, float tx = 0.0f, float ty = 0.0f, float tz = 0.0f)
{
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(radians));
    const float s = float(std::sin(radians));
    Ulvo::Matrix44f m = Ulvo::Matrix44f::Identity();
    m(0, 0) = c;
    m(0, 2) = s;
    m(2, 0) = -s;
    m(2, 2) = c;
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
    return m;
}

// Element by element within the tolerance (single-precision interpolation of unit rotations).
inline void ExpectPose(const Ulvo::Matrix44f& expected, const Ulvo::Matrix44f& actual, const std::string& what,
                       float tolerance = 2e-6f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << what << ", element " << i;
}

// A saved pose, as CameraRecorderTest::SavedRecords gives it: "m0".."m15" holding the matrix (as
// the stream writes floats, six digits), then the time under its name.
inline void ExpectSavedPose(const Ulvo::Matrix44f& matrix, const std::string& timeName, float time,
                            const std::vector<std::string>& record)
{
    ASSERT_EQ(17u, record.size());
    for (int i = 0; i < 17; ++i)
    {
        const std::string name = i < 16 ? "m" + std::to_string(i) : timeName;
        const float expected = i < 16 ? matrix[i] : time;
        const std::string::size_type equals = record[size_t(i)].find('=');
        ASSERT_NE(std::string::npos, equals) << record[size_t(i)];
        EXPECT_EQ(name, record[size_t(i)].substr(0, equals));
        EXPECT_NEAR(expected, std::stof(record[size_t(i)].substr(equals + 1)), 1e-5f * std::max(1.0f, std::fabs(expected)))
            << name;
    }
}

// The recorder in a blueprint of its own: "Test.Source.Matrix44f" on the view input,
// "Test.Source.Float" on the time input, "Test.Probe.Matrix44f" on the output, and its pane.
class CameraRecorderTest : public PluginGraphTest
{
protected:
    using MatrixSource = SourceFilterT<Ulvo::Matrix44f>;
    using TimeSource = SourceFilterT<float>;
    using MatrixProbe = ProbeFilterT<Ulvo::Matrix44f>;

    explicit CameraRecorderTest(CameraRecorderKind kind) : PluginGraphTest(kind.pluginStem), m_Kind(kind) {}

    void SetUp() override
    {
        PluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Source.Matrix44f", FactoryOf<MatrixSource>());
        Registry().RegisterFilter("Test.Source.Float", FactoryOf<TimeSource>());
        Registry().RegisterFilter("Test.Probe.Matrix44f", FactoryOf<MatrixProbe>());
        NewRecorder();
    }

    void NewRecorder()
    {
        m_pBlueprint = NewBlueprint();
        m_pRecorder = Add(m_Kind.type);
        m_pView = Add<MatrixSource>("Test.Source.Matrix44f");
        m_pTime = Add<TimeSource>("Test.Source.Float");
        Connect(*m_pView, "Out", *m_pRecorder, m_Kind.viewIn);
        Connect(*m_pTime, "Out", *m_pRecorder, m_Kind.timeIn);
        m_pProbe = ProbeOn<MatrixProbe>(*m_pRecorder, m_Kind.viewOut, "Matrix44f");
        OpenPane();
    }

    // After a load: the loaded recorder, its sources, its probe (seeing only what the recorder
    // flags) and a new pane.
    void TakeLoadedRecorder()
    {
        m_pRecorder = FilterOfType(m_Kind.type);
        m_pView = Neighbour<MatrixSource>(*m_pRecorder, m_Kind.viewIn, false);
        m_pTime = Neighbour<TimeSource>(*m_pRecorder, m_Kind.timeIn, false);
        m_pProbe = Neighbour<MatrixProbe>(*m_pRecorder, m_Kind.viewOut, true);
        FindPort(*m_pProbe, "In")->SetValid(false);
        OpenPane();
    }

    void OpenPane()
    {
        m_pPane = std::make_unique<RecordingInstrumenter>();
        m_pPane->InstrumentObject(*m_pRecorder);
    }

    // The ports in order: the view-matrix and time inputs, the view-matrix output, none optional.
    void ExpectPorts() const
    {
        const std::vector<std::string> names = {m_Kind.viewIn, m_Kind.timeIn, m_Kind.viewOut};
        const std::vector<std::string> classes = {"Ulvo::Matrix44fPort", "Ulvo::FloatPort", "Ulvo::Matrix44fPort"};
        const auto handles = m_pRecorder->GetPortHandles();
        ASSERT_EQ(3u, handles.size());
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(names[i], handles[i]->GetName()) << i;
            EXPECT_EQ(i == 2, handles[i]->IsSourcePort()) << i;
            EXPECT_EQ(classes[i], handles[i]->GetNameOfClass()) << i;
            EXPECT_FALSE(handles[i]->IsOptional()) << i;
        }
    }

    // A run whose view matrix carries no value hands nothing new on.
    void ExpectNothingWithoutAViewMatrix()
    {
        m_pView->m_pHandOn = nullptr;
        const size_t seen = m_pProbe->m_vSeen.size();
        RunAt(1.0f);
        ASSERT_EQ(seen + 1, m_pProbe->m_vSeen.size());
        EXPECT_FALSE(Last().m_bValid);
        m_pView->m_pHandOn = &m_pView->m_Value;
    }

    // One run with the view matrix and the time on the inputs.
    void RunAt(float time, const Ulvo::Matrix44f& view)
    {
        m_pView->m_Value = view;
        m_pTime->m_Value = time;
        Run();
    }
    void RunAt(float time) { RunAt(time, m_Input); }

    // A run that hands the view matrix on, then the capture button.
    void CaptureAt(float time, const Ulvo::Matrix44f& view)
    {
        RunAt(time, view);
        m_pPane->Press(m_Kind.capture);
    }

    // What the probe saw in the last run.
    const MatrixProbe::Seen& Last() const { return m_pProbe->m_vSeen.back(); }

    // The last run handed the matrix on, flagged valid.
    void ExpectOutput(const Ulvo::Matrix44f& expected, const std::string& what, float tolerance = 2e-6f)
    {
        ASSERT_FALSE(m_pProbe->m_vSeen.empty()) << what;
        ASSERT_NE(nullptr, Last().m_pData) << what;
        EXPECT_TRUE(Last().m_bValid) << what;
        ExpectPose(expected, Last().m_Value, what, tolerance);
    }

    // The last run handed the input on unchanged, flagged valid.
    void ExpectInputPassedThrough(const std::string& what)
    {
        ASSERT_FALSE(m_pProbe->m_vSeen.empty()) << what;
        EXPECT_TRUE(Last().m_bValid) << what;
        EXPECT_EQ(m_pView->m_Value, Last().m_Value) << what;
    }

    // The values saved under the list element: per "STL_Item", the value of each of its children.
    static std::vector<std::vector<std::string>> SavedRecords(const TiXmlElement& userData, const std::string& list)
    {
        std::vector<std::vector<std::string>> records;
        const TiXmlElement* element = userData.FirstChildElement(list.c_str());
        if (!element)
            return records;
        for (const TiXmlElement* item = element->FirstChildElement("STL_Item"); item;
             item = item->NextSiblingElement("STL_Item"))
        {
            records.emplace_back();
            for (const TiXmlElement* value = item->FirstChildElement(); value; value = value->NextSiblingElement())
                records.back().push_back(std::string(value->Value()) + "=" +
                                         (value->Attribute("value") ? value->Attribute("value") : "?"));
        }
        return records;
    }

    const CameraRecorderKind m_Kind;
    // What RunAt hands on when no matrix is given: a pose no recorded one equals.
    const Ulvo::Matrix44f m_Input = TurnedAboutY(-15.0, 7.0f, 8.0f, 9.0f);
    std::shared_ptr<Filter> m_pRecorder;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<TimeSource> m_pTime;
    std::shared_ptr<MatrixProbe> m_pProbe;
    std::unique_ptr<RecordingInstrumenter> m_pPane;
};
} // namespace UlvoTest
