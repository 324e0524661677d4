// Test support of the matrix filters: settings that go to an input or to a pane widget alike, the
// one output of a matrix filter, and the check that an input describing no matrix leaves the
// previous one in place, unflagged, until a good input follows.
#pragma once

#include "MathFilterTables.h"

#include "support/MatrixTestSupport.h"

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace MathFilterPackTest
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A value for an input port or, where the filter has no input of that name, for the pane widget
// with that label.
struct Setting
{
    std::string m_sWhere;
    Value m_Value;
};

// A filter given a good setting, then a setting that describes no matrix, then a good one again.
struct DegenerateCase
{
    std::string m_sWhat;
    std::string m_sFilter;
    std::vector<Setting> m_Good;
    std::vector<Setting> m_Degenerate;
    std::vector<Setting> m_Recovery;
};

inline const FilterRow& RowOf(const std::string& filter)
{
    static const std::vector<FilterRow> rows = AllFilterRows();
    for (const FilterRow& row : rows)
        if (row.m_sName == filter)
            return row;
    throw std::logic_error("no row for " + filter);
}

// The name of the filter's only output.
inline std::string OutputOf(const std::string& filter)
{
    for (const PortRow& port : RowOf(filter).m_Ports)
        if (port.m_Direction == Source)
            return port.m_sName;
    throw std::logic_error(filter + " has no output");
}

// A 4x4 matrix from its 16 elements, column by column.
inline Ulvo::Matrix44f Matrix44(std::initializer_list<float> elements)
{
    Ulvo::Matrix44f m;
    int i = 0;
    for (float e : elements)
        m[i++] = e;
    return m;
}

// The identity with the translation in elements 12 to 14.
inline Ulvo::Matrix44f Translation(float x, float y, float z)
{
    return Matrix44({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

// The diagonal (x, y, z, 1).
inline Ulvo::Matrix44f Diagonal(float x, float y, float z)
{
    return Matrix44({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
}

// Connecting flags the probes' inputs, so that the first run would show every output flagged:
// these tests clear the probes' flags after wiring and loading, and so see from the first run on
// which outputs the filter flags.
class MatrixFilterTest : public MathFilterGraphTest
{
protected:
    // The filter with a source at each input that a setting names (the others left open).
    void WireFor(const std::string& filter, const std::vector<Setting>& settings)
    {
        std::set<std::string> open;
        for (const PortRow& port : RowOf(filter).m_Ports)
            if (port.m_Direction == Receiving)
                open.insert(port.m_sName);
        for (const Setting& setting : settings)
            open.erase(setting.m_sWhere);
        m_pBlueprint = NewBlueprint();
        Wire(filter, open);
        ClearProbeFlags();
    }

    // Saves, edits the file if asked, loads, rewires.
    void SaveAndReload(TiXmlDocument& document, const std::function<void(TiXmlDocument&)>& editFile = {})
    {
        SaveLoadAndRewire(document, editFile);
        ClearProbeFlags();
    }

    void ClearProbeFlags()
    {
        for (const auto& probe : m_Probes)
            (*FindPort(*probe.second, "In")).Invalidate();
    }

    // Feeds inputs (flagged valid) and edits pane widgets.
    void Apply(const std::vector<Setting>& settings)
    {
        for (const Setting& setting : settings)
        {
            if (m_Sources.count(setting.m_sWhere))
                Feed(setting.m_sWhere, setting.m_Value);
            else
                SetInPane(Pane(), setting.m_sWhere, setting.m_Value);
        }
    }

    // What the filter's output delivered in the last run.
    Seen Delivered() { return Out(OutputOf(m_pFilter->GetTypeName())); }

    Ulvo::Matrix44f Matrix44Out() { return std::get<Ulvo::Matrix44f>(Delivered().m_Value); }

    // Good, degenerate (twice), good again: the degenerate runs throw nothing and leave the
    // matrix and its address as the good run made them, unflagged; the good one after them
    // computes a new matrix and flags it.
    void ExpectDegenerateCasesKeepTheMatrix(const std::vector<DegenerateCase>& cases)
    {
        for (const DegenerateCase& c : cases)
        {
            SCOPED_TRACE(c.m_sFilter + ": " + c.m_sWhat);
            std::vector<Setting> all = c.m_Good;
            all.insert(all.end(), c.m_Degenerate.begin(), c.m_Degenerate.end());
            all.insert(all.end(), c.m_Recovery.begin(), c.m_Recovery.end());
            WireFor(c.m_sFilter, all);
            Apply(c.m_Good);
            Run();
            const Seen good = Delivered();
            ASSERT_TRUE(good.m_bValid);
            ASSERT_NE(nullptr, good.m_pData);

            Apply(c.m_Degenerate);
            for (int run = 0; run < 2; ++run)
            {
                ASSERT_NO_THROW(Run());
                const Seen kept = Delivered();
                EXPECT_FALSE(kept.m_bValid);
                EXPECT_EQ(good.m_pData, kept.m_pData);
                EXPECT_EQ(good.m_Value, kept.m_Value);
            }

            Apply(c.m_Recovery);
            Run();
            const Seen recovered = Delivered();
            EXPECT_TRUE(recovered.m_bValid);
            EXPECT_EQ(good.m_pData, recovered.m_pData);
            EXPECT_NE(good.m_Value, recovered.m_Value);
        }
    }
};
} // namespace MathFilterPackTest
