// Shared checks of a flow-graph plug-in that registers records: its description record, and the
// records and classes it registers, against a table of rows kept in the plug-in's own test.
#pragma once

#include "support/PluginTestSupport.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/PluginDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace UlvoTest
{
// One filter registered with its record: its id, its class (without the plug-in's namespace), the
// record's texts and, for a filter whose name is not its id, its name.
struct RecordRow
{
    const char* id;
    const char* className;
    const char* tags;
    const char* description;
    const char* sourceFile;
    const char* filterName = nullptr; // null: the id
};

// One control-flow filter registered by name: {id, class}.
using ControlFlowRow = std::pair<std::string, std::string>;

// One port as a filter's CreatePorts makes it: its name, its class name, an output or not, and
// whether it may stay unconnected.
struct PortRow
{
    const char* name;
    const char* className;
    bool source;
    bool optional = false;
};

// The filter's ports are the rows, in creation order, each optional as its row says.
inline void ExpectPorts(const Ulvo::DiveDedav::Filter& filter, const std::vector<PortRow>& rows)
{
    const std::vector<Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>> ports = filter.GetPortHandles();
    ASSERT_EQ(rows.size(), ports.size());
    for (size_t i = 0; i < ports.size(); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].name, ports[i]->GetName());
        EXPECT_EQ(rows[i].className, ports[i]->GetNameOfClass());
        EXPECT_EQ(rows[i].source, ports[i]->IsSourcePort());
        EXPECT_EQ(rows[i].optional, ports[i]->IsOptional());
    }
}

// The filter's ports are the rows, in creation order, and every one is required.
inline void ExpectRequiredPorts(const Ulvo::DiveDedav::Filter& filter, const std::vector<PortRow>& rows)
{
    for (const PortRow& row : rows)
        ASSERT_FALSE(row.optional) << row.name << ": a required port";
    ExpectPorts(filter, rows);
}

// A description record: its name, first integer and description, an init callback, no second
// callback, a shut-down callback or none, and 0 last.
struct RecordFields
{
    std::string name;
    int first;
    std::string description;
    bool shutdown;
};

// The record holds the fields; its shut-down callback, where it has one, is called.
inline void ExpectRecordFields(const Ulvo::PluginDescription& description, const RecordFields& fields)
{
    EXPECT_EQ(fields.name, description.m_sName);
    EXPECT_EQ(fields.first, description.m_iFirst);
    EXPECT_EQ(fields.description, description.m_sDescription);
    EXPECT_TRUE(description.m_InitCallback);
    EXPECT_FALSE(description.m_SecondCallback);
    EXPECT_EQ(fields.shutdown, bool(description.m_ShutdownCallback));
    EXPECT_EQ(0, description.m_iSecond);
    if (description.m_ShutdownCallback)
        description.m_ShutdownCallback();
}

// The fields most plug-ins' records share (16, a shut-down callback) and its own name and
// description. Calls the shut-down callback.
inline void ExpectDescriptionRecord(const Ulvo::PluginDescription& description, const std::string& name,
                                    const std::string& text)
{
    ExpectRecordFields(description, {name, 16, text, true});
}

// The registry's filter names beyond the ids, sorted: filters a developer added to a shipped
// plug-in beside its own ones, as "Writing a filter" (docs/writing-a-filter.md) places them.
inline std::vector<std::string> FurtherFilterNames(const Ulvo::DiveDedav::FilterRegistry& registry,
                                                   const std::vector<std::string>& ids)
{
    const std::set<std::string> shipped(ids.begin(), ids.end());
    std::vector<std::string> further;
    for (const std::string& name : Sorted(registry.GetFilterNames()))
        if (shipped.count(name) == 0)
            further.push_back(name);
    return further;
}

// A further filter needs no row: its record is its own, with its name and a source file
// "src\<File>.cpp" that no shipped row names (so a shipped source that registers one more name
// fails), and it is made under its name with ports of its own (createFlags as for the rows).
inline void ExpectFurtherFilter(Ulvo::DiveDedav::FilterRegistry& registry, const std::string& name,
                                const std::set<std::string>& shippedSourceFiles, unsigned int createFlags)
{
    SCOPED_TRACE("the further filter " + name);
    const Ulvo::DiveDedav::FilterDesc desc = registry.GetFilterDesc(name);
    EXPECT_EQ(name, desc.m_sName);
    const std::string& file = desc.m_sSourceFile;
    const bool named = file.size() > 8 && file.compare(0, 4, "src\\") == 0 && file.compare(file.size() - 4, 4, ".cpp") == 0;
    EXPECT_TRUE(named) << "its record names its source file, \"src\\<File>.cpp\", not \"" << file << "\"";
    EXPECT_EQ(0u, shippedSourceFiles.count(file)) << "a shipped source file registers it, and it has no row";

    std::shared_ptr<Ulvo::DiveDedav::Filter> filter = registry.CreateFilter(name, createFlags);
    ASSERT_TRUE(filter);
    EXPECT_EQ(name, filter->GetTypeName());
    EXPECT_FALSE(filter->GetPortHandles().empty()) << "it makes no ports";
}

// A filter of a plug-in whose filters start without a device comes back alike from a blueprint
// file: made in a blueprint of a core with the built-in port types and the plug-in, saved and
// loaded again without a report, it has the same name and ports.
inline void ExpectSavedAndLoadedAlike(const Ulvo::PluginDescription& description, const std::string& name)
{
    SCOPED_TRACE("a save and load of " + name);
    Ulvo::Core core;
    RegisterDefaultPorts(core);
    description.m_InitCallback(core);
    {
        auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
        FlowGraphTest::RecordingLogger logger;
        auto saved = std::make_shared<Ulvo::DiveDedav::Blueprint>(&registry, &logger);
        saved->CreateGlobalScope();
        const std::shared_ptr<Ulvo::DiveDedav::Filter> made = saved->CreateFilter(name, saved->GetGlobalScope());
        ASSERT_TRUE(made);
        TiXmlDocument document;
        Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        saved->Save(saveInfo, &document);

        auto loaded = std::make_shared<Ulvo::DiveDedav::Blueprint>(&registry, &logger);
        loaded->CreateGlobalScope();
        Ulvo::DiveDedav::Serialization::SaveInfo loadInfo;
        loaded->Load(loadInfo, &document);
        EXPECT_EQ(std::vector<std::string>{}, logger.m_Errors);
        Ulvo::DiveDedav::Blueprint::FilterMap filters;
        Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap controlFlowFilters;
        loaded->GetFilterSets(filters, controlFlowFilters);
        ASSERT_EQ(1u, filters.size());
        const Ulvo::DiveDedav::Filter& back = *filters.begin()->first;
        EXPECT_EQ(made->GetTypeName(), back.GetTypeName());
        EXPECT_EQ(made->GetName(), back.GetName());
        const auto before = made->GetPortHandles();
        const auto after = back.GetPortHandles();
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i)
        {
            EXPECT_EQ(before[i]->GetName(), after[i]->GetName());
            EXPECT_EQ(before[i]->GetNameOfClass(), after[i]->GetNameOfClass());
            EXPECT_EQ(before[i]->IsSourcePort(), after[i]->IsSourcePort());
            EXPECT_EQ(before[i]->IsOptional(), after[i]->IsOptional());
        }
    }
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}

// The registry holds the rows' filters, each record as its row says, and each id makes an object
// of classNamespace::className whose type name is the id and whose name is the row's filter name
// (the id unless the row gives one); every further name passes ExpectFurtherFilter. createFlags
// are the registry's creation flags (a GL filter without a device skips Initialize).
inline void ExpectRegisteredRows(Ulvo::DiveDedav::FilterRegistry& registry, const std::vector<RecordRow>& rows,
                                 const std::string& classNamespace, unsigned int createFlags)
{
    std::vector<std::string> ids;
    std::set<std::string> sourceFiles;
    for (const RecordRow& row : rows)
    {
        ids.push_back(row.id);
        sourceFiles.insert(row.sourceFile);
    }
    const std::vector<std::string> names = Sorted(registry.GetFilterNames());
    for (const std::string& id : Sorted(ids))
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), id)) << id << " is not registered";
    for (const std::string& name : FurtherFilterNames(registry, ids))
        ExpectFurtherFilter(registry, name, sourceFiles, createFlags);

    for (const RecordRow& row : rows)
    {
        SCOPED_TRACE(row.id);
        const Ulvo::DiveDedav::FilterDesc desc = registry.GetFilterDesc(row.id);
        EXPECT_EQ(row.id, desc.m_sName);
        EXPECT_EQ(row.tags, desc.m_sTags);
        EXPECT_EQ(row.description, desc.m_sDescription);
        EXPECT_EQ(row.sourceFile, desc.m_sSourceFile);

        std::shared_ptr<Ulvo::DiveDedav::Filter> filter = registry.CreateFilter(row.id, createFlags);
        ASSERT_TRUE(filter);
        EXPECT_EQ(row.filterName ? row.filterName : row.id, filter->GetName());
        EXPECT_EQ(row.id, filter->GetTypeName());
        EXPECT_EQ(classNamespace + "::" + row.className, ClassOf(*filter));
    }
}

// The registry holds exactly the rows' control-flow filters, by name and without a record, and
// each makes an object of its class.
inline void ExpectRegisteredControlFlowRows(Ulvo::DiveDedav::FilterRegistry& registry,
                                            const std::vector<ControlFlowRow>& rows,
                                            const std::string& classNamespace)
{
    std::vector<std::string> ids;
    for (const ControlFlowRow& row : rows)
    {
        SCOPED_TRACE(row.first);
        ids.push_back(row.first);
        EXPECT_THROW(registry.GetFilterDesc(row.first), std::runtime_error) << "registered by name only";
        std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter =
            registry.CreateControlFlowFilter(row.first, nullptr, 0);
        ASSERT_TRUE(filter);
        EXPECT_EQ(row.first, filter->GetTypeName());
        EXPECT_EQ(classNamespace + "::" + row.second, ClassOf(*filter));
    }
    EXPECT_EQ(Sorted(ids), Sorted(registry.GetControlFlowFilterNames()));
}

// A port made by class name, and what it must answer: its class name and the settings given, its
// transported (and stored) type.
struct PortTypeCase
{
    const char* className;
    Ulvo::DiveDedav::PortType direction;
    const char* name;
    bool optional;
    const char* transported;
};

// Each port the registry makes for a case is empty (no value, not valid), of the class, with the
// settings and types of the case, and derives from "Ulvo::DiveDedav::Port".
inline void ExpectPortsMadeByClassName(const Ulvo::DiveDedav::FilterRegistry& registry,
                                       const std::vector<PortTypeCase>& cases)
{
    for (const PortTypeCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + c.name);
        std::unique_ptr<Ulvo::DiveDedav::Port> port =
            registry.CreatePort(c.className, Ulvo::DiveDedav::PortSettings(c.direction, c.name, c.optional));
        ASSERT_TRUE(port);
        EXPECT_EQ(c.className, port->GetNameOfClass());
        EXPECT_EQ("Ulvo::DiveDedav::Port", port->GetNameOfBaseClass());
        EXPECT_EQ(c.transported, port->GetTransportedType());
        EXPECT_EQ(c.transported, port->GetStoredType());
        EXPECT_EQ(c.name, port->GetName());
        EXPECT_EQ(c.direction == Ulvo::DiveDedav::Source, port->IsSourcePort());
        EXPECT_EQ(c.optional, port->IsOptional());
        EXPECT_EQ(nullptr, port->GetDataPointer());
        EXPECT_FALSE(port->IsValid());
    }
}

// After a first init, records of the rows' names are replaced by others; a second init gives the
// same set of names back, one record per name, each equal to its row again.
inline void ExpectSecondInitRestoresRows(const std::function<void()>& init,
                                         Ulvo::DiveDedav::FilterRegistry& registry,
                                         const std::vector<RecordRow>& rows)
{
    init();
    const std::vector<std::string> names = Sorted(registry.GetFilterNames());
    const std::vector<std::string> controlFlowNames = Sorted(registry.GetControlFlowFilterNames());
    for (const RecordRow& row : rows)
        registry.RegisterFilter(Ulvo::DiveDedav::FilterDesc(row.id, "", "Replaced meanwhile.", "", nullptr));

    init();
    EXPECT_EQ(names, Sorted(registry.GetFilterNames()));
    EXPECT_EQ(controlFlowNames, Sorted(registry.GetControlFlowFilterNames()));
    for (const RecordRow& row : rows)
    {
        const Ulvo::DiveDedav::FilterDesc desc = registry.GetFilterDesc(row.id);
        EXPECT_EQ(row.description, desc.m_sDescription) << row.id;
        EXPECT_EQ(row.sourceFile, desc.m_sSourceFile) << row.id;
        EXPECT_EQ(row.tags, desc.m_sTags) << row.id;
        EXPECT_TRUE(desc.m_Factory) << row.id;
    }
}
} // namespace UlvoTest
