// Port, scope and port-pair references of the blueprint serializer through the save numbers.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/GlobalScopeOwner.h"
#include "DiveDedav/Serializer.h"
#include "support/FlowGraphTestSupport.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace FlowGraphTest;
using Ulvo::DiveDedav::Serialization::SaveInfo;
using Ulvo::DiveDedav::Serialization::Serializer;

// A filter with ports 0 (receiving) and 1 (source) numbered 10 and 11, and two scopes of a
// global scope owner numbered 0 and 1.
class SerializerTest : public ::testing::Test
{
protected:
    SerializerTest()
        : m_pFilter(std::make_shared<PlainFilter>(m_Core, "Test.Filter")),
          m_pScopes(std::make_shared<GlobalScopeOwner>(&m_Blueprint))
    {
        // AddPort fills the handle passed to it, so the ports and scopes have to be added before
        // their handles are given numbers below.
        m_pFilter->AddPort(m_hIn, MakeNumberPort(PortType::Receiving, "in"));
        m_pFilter->AddPort(m_hOut, MakeNumberPort(PortType::Source, "out"));
        m_hFirstScope = m_pScopes->AddScope(std::make_unique<Scope>("First"));
        m_hSecondScope = m_pScopes->AddScope(std::make_unique<Scope>("Second"));
        // The owner's number 3 differs from the port numbers 10 and 11 and the scope numbers 0 and
        // 1, so a mix-up between the three kinds would show.
        m_SaveInfo.MapPortOwner(3, m_pFilter.get());
        m_SaveInfo.MapPort(10, m_hIn);
        m_SaveInfo.MapPort(11, m_hOut);
        m_SaveInfo.MapScope(0, m_hFirstScope);
        m_SaveInfo.MapScope(1, m_hSecondScope);
        // The document takes ownership of this element. It is the node on which the writers and
        // readers start.
        m_Document.LinkEndChild(new TiXmlElement("UserData"));
    }

    Serializer Writer() { return Serializer(true, &m_Document, Node(), &m_SaveInfo); }
    Serializer Reader() { return Serializer(false, &m_Document, Node(), &m_SaveInfo); }
    // The node is looked up on each call because Parse deletes the old tree; a pointer kept from
    // before would dangle.
    TiXmlNode* Node() { return m_Document.FirstChild(); }
    void Parse(const char* text)
    {
        // Parsing adds to the nodes already there, so without clearing first the old UserData
        // element would remain the first child.
        m_Document.Clear();
        m_Document.Parse(text);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_FALSE(m_Document.Error()) << m_Document.ErrorDesc();
    }

    // Members are built in the order of declaration. The core and the blueprint stand before the
    // filter and the scope owner, whose constructors are given them.
    Ulvo::Core m_Core;
    Blueprint m_Blueprint{nullptr, nullptr};
    std::shared_ptr<PlainFilter> m_pFilter;
    std::shared_ptr<GlobalScopeOwner> m_pScopes;
    // One handle is untyped and the other typed, so the tests pass both kinds to the serializer.
    PortHandle<Port> m_hIn;
    PortHandle<NumberPort> m_hOut;
    ScopeHandle m_hFirstScope;
    ScopeHandle m_hSecondScope;
    SaveInfo m_SaveInfo;
    TiXmlDocument m_Document;
};

TEST_F(SerializerTest, ReferencesAreWrittenAsSaveNumbers)
{
    // The filter has ports 0 and 1 only, and index 7 was never given a number. It is written as
    // -1, the same as an empty handle, so the two cannot be told apart in the file.
    PortHandle<Port> hUnnumbered(m_pFilter.get(), 7);
    PortHandle<Port> hEmpty;
    std::pair<PortHandle<Port>, PortHandle<Port>> pair(m_hOut, m_hIn);
    Serializer writer = Writer();
    writer.Serialize("hIn", m_hIn);
    writer.Serialize("hOut", m_hOut);
    writer.Serialize("hUnnumbered", hUnnumbered);
    writer.Serialize("hEmpty", hEmpty);
    writer.Serialize("InScope", m_hSecondScope);
    writer.Serialize("Pair", pair);
    EXPECT_EQ(Node(), writer.GetCurrentNode());
    EXPECT_EQ("<UserData><hIn PortID=\"10\" /><hOut PortID=\"11\" /><hUnnumbered PortID=\"-1\" />"
              "<hEmpty PortID=\"-1\" /><InScope ScopeID=\"1\" /><Pair><STL_Pair_First><Key PortID=\"11\" />"
              "</STL_Pair_First><STL_Pair_Second><Value PortID=\"10\" /></STL_Pair_Second></Pair></UserData>",
              UlvoTest::PrintXml(*Node()));
    EXPECT_EQ(SaveInfo::ms_uiNoNumber, m_SaveInfo.GetPortID(hUnnumbered));
    // The lookup above must not leave an entry behind, as indexing the map with a missing key
    // would.
    EXPECT_EQ(0u, m_SaveInfo.m_PortToID.count(hUnnumbered)) << "a lookup adds nothing";
}

TEST_F(SerializerTest, ReferencesAreReadThroughSaveNumbers)
{
    // Numbers 99, 42 and 77 are not mapped. The space in " 0" is deliberate: it must still read as
    // scope 0.
    Parse("<UserData><hIn PortID=\"11\" /><hMinus PortID=\"-1\" /><hUnknown PortID=\"99\" />"
          "<hTyped PortID=\"10\" /><hTypedUnknown PortID=\"42\" /><InScope ScopeID=\"1\" />"
          "<Global ScopeID=\" 0\" /><Pair><STL_Pair_First><Key PortID=\"10\" /></STL_Pair_First>"
          "<STL_Pair_Second><Value PortID=\"77\" /></STL_Pair_Second></Pair></UserData>");
    // These handles start out filled, so finding them empty afterwards proves that reading
    // overwrote them.
    PortHandle<Port> hIn, hMinus = m_hIn, hUnknown = m_hIn;
    PortHandle<NumberPort> hTyped, hTypedUnknown = m_hOut;
    ScopeHandle hScope, hGlobal;
    std::pair<PortHandle<Port>, PortHandle<Port>> pair;
    Serializer reader = Reader();
    reader.Serialize("hIn", hIn);
    reader.Serialize("hMinus", hMinus);
    reader.Serialize("hUnknown", hUnknown);
    // Number 10 was mapped from an untyped handle and is read into a typed one here.
    reader.Serialize("hTyped", hTyped);
    reader.Serialize("hTypedUnknown", hTypedUnknown);
    reader.Serialize("InScope", hScope);
    reader.Serialize("Global", hGlobal);
    reader.Serialize("Pair", pair);
    EXPECT_EQ(PortHandle<Port>(m_hOut), hIn);
    EXPECT_TRUE(hMinus.IsEmpty());
    EXPECT_TRUE(hUnknown.IsEmpty()) << "an unknown number reads as the empty index, silently";
    EXPECT_EQ(m_hIn, PortHandle<Port>(hTyped));
    // For the typed handle an unknown number resets only the index, so the check looks at index
    // and owner separately.
    EXPECT_EQ(PortHandle<Port>::ms_EmptyIndex, hTypedUnknown.GetIndex());
    EXPECT_EQ(m_pFilter.get(), hTypedUnknown.GetOwner()) << "the typed handle keeps its owner";
    EXPECT_EQ(m_hSecondScope, hScope);
    EXPECT_EQ(m_hFirstScope, hGlobal);
    EXPECT_EQ(m_hIn, pair.first);
    EXPECT_TRUE(pair.second.IsEmpty());
    EXPECT_EQ(Node(), reader.GetCurrentNode());
}

TEST_F(SerializerTest, ReferenceFailures)
{
    Parse("<UserData><hNoID /><InScope ScopeID=\"5\" /><NoScopeID /><Unnumbered ScopeID=\"-1\" /><Pair><STL_Pair_First>"
          "<Key PortID=\"10\" /></STL_Pair_First></Pair></UserData>");
    PortHandle<Port> hPort;
    PortHandle<NumberPort> hTyped;
    ScopeHandle hScope;
    std::pair<PortHandle<Port>, PortHandle<Port>> pair;
    Serializer reader = Reader();
    // The cases run one after another on the same reader. An unknown port number is no error, but
    // an unknown scope number throws, and so does scope -1: there is no silent empty scope. A
    // missing element fails because the presence check yields false while IsReader() is true.
    const UlvoTest::ErrorCase cases[] = {
        {"missing port", [&] { reader.Serialize("hMissing", hPort); }, "HasNodeElement( strName ) == IsReader()"},
        {"missing typed port", [&] { reader.Serialize("hMissing", hTyped); },
         "HasNodeElement( strName ) == IsReader()"},
        {"no PortID", [&] { reader.Serialize("hNoID", hPort); }, "Could not find matching value xml node."},
        {"no ScopeID", [&] { reader.Serialize("NoScopeID", hScope); }, "Could not find matching value xml node."},
        {"unknown scope", [&] { reader.Serialize("InScope", hScope); }, "hMap != m_pSaveInfo->m_IDToScope.end()"},
        {"scope -1", [&] { reader.Serialize("Unnumbered", hScope); }, "hMap != m_pSaveInfo->m_IDToScope.end()"},
        {"missing pair", [&] { reader.Serialize("NoPair", pair); },
         "HasNodeElement( GetCurrentNode(), strName ) == IsReader()"},
        {"half a pair", [&] { reader.Serialize("Pair", pair); }, "XML Element does not exist"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.text, ErrorText<std::exception>(c.action)) << c.what;
        // The position must be restored even when the call throws. In the half pair the first part
        // is read before the second is found missing, so the reader has already gone down into the
        // pair by then. A position left there would make the following cases search in the wrong
        // element.
        EXPECT_EQ(Node(), reader.GetCurrentNode()) << c.what;
    }
    EXPECT_THROW(reader.Serialize("hNoID", hPort), Ulvo::ExceptionParsing);

    Serializer writer = Writer();
    // The first write succeeds because the parsed document has no hIn. The second finds the
    // element present while IsReader() is false, so the same comparison now fails the other way
    // round.
    writer.Serialize("hIn", m_hIn);
    EXPECT_EQ("HasNodeElement( strName ) == IsReader()",
              ErrorText<std::runtime_error>([&] { writer.Serialize("hIn", m_hOut); }));
    // The name is already taken by a port reference, and a pair may not reuse it either.
    EXPECT_EQ("HasNodeElement( GetCurrentNode(), strName ) == IsReader()",
              ErrorText<std::runtime_error>([&] { writer.Serialize("hIn", pair); }));
}

TEST_F(SerializerTest, VectorsOfTypedHandlesAndChainMapsRoundTrip)
{
    // The second entry is an untyped handle converted to a typed one, and the third is empty, to
    // show that an empty entry keeps its place in the vector.
    std::vector<PortHandle<NumberPort>> handles = {m_hOut, m_hIn, PortHandle<NumberPort>()};
    using Pair = std::pair<PortHandle<Port>, PortHandle<Port>>;
    std::map<ScopeHandle, std::map<Pair, Pair>> chains;
    // Scope 1 maps the pair (10, 11) to the pair (11, empty), so the text below holds those
    // numbers and one -1.
    chains[m_hSecondScope][Pair(m_hIn, m_hOut)] = Pair(m_hOut, PortHandle<Port>());
    {
        Serializer writer = Writer();
        writer.SerializeVector("vTextures", handles, "Item");
        // The two names apply to the outer map only. The inner map falls back to STL_Key and
        // STL_Value, and the handles within a pair are named Key and Value.
        writer.Serialize("Chains", chains, "ScopeHandle", "ScopeMap");
    }
    EXPECT_EQ("<UserData><vTextures><STL_Item><Item PortID=\"11\" /></STL_Item><STL_Item><Item PortID=\"10\" />"
              "</STL_Item><STL_Item><Item PortID=\"-1\" /></STL_Item></vTextures>"
              "<Chains><STL_Item><STL_Pair_First><ScopeHandle ScopeID=\"1\" /></STL_Pair_First>"
              "<STL_Pair_Second><ScopeMap><STL_Item><STL_Pair_First><STL_Key><STL_Pair_First><Key PortID=\"10\" />"
              "</STL_Pair_First><STL_Pair_Second><Value PortID=\"11\" /></STL_Pair_Second></STL_Key></STL_Pair_First>"
              "<STL_Pair_Second><STL_Value><STL_Pair_First><Key PortID=\"11\" /></STL_Pair_First><STL_Pair_Second>"
              "<Value PortID=\"-1\" /></STL_Pair_Second></STL_Value></STL_Pair_Second></STL_Item></ScopeMap>"
              "</STL_Pair_Second></STL_Item></Chains></UserData>",
              UlvoTest::PrintXml(*Node()));
    std::vector<PortHandle<NumberPort>> readHandles;
    std::map<ScopeHandle, std::map<Pair, Pair>> readChains;
    Serializer reader = Reader();
    reader.SerializeVector("vTextures", readHandles, "Item");
    reader.Serialize("Chains", readChains, "ScopeHandle", "ScopeMap");
    // The size is asserted because the lines below index the vector.
    ASSERT_EQ(3u, readHandles.size());
    EXPECT_EQ(handles[0], readHandles[0]);
    EXPECT_EQ(handles[1], readHandles[1]);
    EXPECT_TRUE(readHandles[2].IsEmpty());
    // Comparing the whole maps also covers the empty handle inside the chain.
    EXPECT_EQ(chains, readChains);
}

TEST_F(SerializerTest, ForgettingAnOwnerRemovesItsNumbersBothWays)
{
    // Both numbered ports belong to the filter, so forgetting it empties the port maps in both
    // directions along with the owner map. The two scopes belong to another owner and stay until
    // Clear.
    m_SaveInfo.ForgetPortOwner(m_pFilter.get());
    EXPECT_TRUE(m_SaveInfo.m_IDToPort.empty());
    EXPECT_TRUE(m_SaveInfo.m_PortToID.empty());
    EXPECT_TRUE(m_SaveInfo.m_IDToPortOwner.empty());
    EXPECT_EQ(SaveInfo::ms_uiNoNumber, m_SaveInfo.GetPortOwnerID(m_pFilter.get()));
    EXPECT_EQ(2u, m_SaveInfo.m_IDToScope.size());
    m_SaveInfo.Clear();
    EXPECT_TRUE(m_SaveInfo.m_IDToScope.empty());
    EXPECT_TRUE(m_SaveInfo.m_ScopeToID.empty());
}

// A copy, made or assigned, keeps every number when the original is cleared and filled anew.
TEST_F(SerializerTest, ACopyKeepsItsNumbersWhenTheOriginalIsCleared)
{
    const SaveInfo copy(m_SaveInfo);
    SaveInfo assigned;
    // Number 99 is mapped first to show that assignment replaces the old content instead of
    // merging with it; the last check looks for it.
    assigned.MapPort(99, m_hIn);
    assigned = m_SaveInfo;
    m_SaveInfo.Clear();
    // The refill reuses numbers 10, 11 and 99 for other ports: number 10 now means port index 12.
    // A copy that shared its maps with the original would show these entries and not the two it
    // was made with.
    for (unsigned int uiNumber = 0; uiNumber < 100; ++uiNumber)
        m_SaveInfo.MapPort(uiNumber, PortHandle<Port>(m_pFilter.get(), uiNumber + 2));
    // The cast gives both list entries the same pointer type, which the loop's braced list needs
    // to deduce its element type.
    for (const SaveInfo* pNumbers : {&copy, static_cast<const SaveInfo*>(&assigned)})
    {
        EXPECT_EQ(10u, pNumbers->GetPortID(m_hIn));
        EXPECT_EQ(11u, pNumbers->GetPortID(m_hOut));
        EXPECT_EQ(3u, pNumbers->GetPortOwnerID(m_pFilter.get()));
        EXPECT_EQ(1u, pNumbers->GetScopeID(m_hSecondScope));
        ASSERT_EQ(2u, pNumbers->m_IDToPort.size());
        EXPECT_EQ(m_hIn, pNumbers->m_IDToPort.at(10));
        EXPECT_EQ(0u, pNumbers->m_IDToPort.count(99));
    }
}
} // namespace
