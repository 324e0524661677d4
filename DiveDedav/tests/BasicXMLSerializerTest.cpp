// The XML serializer's element forms, value texts, mode checks and error texts.
#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Dictionary.h"
#include "support/FlowGraphTestSupport.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include <functional>

namespace
{
// The serializer base takes the derived class as its template argument, so the smallest usable
// serializer is a class that passes itself and inherits the constructors.
class TestSerializer : public Ulvo::Serialization::BasicXMLSerializer<TestSerializer>
{
public:
    using BasicXMLSerializer::BasicXMLSerializer;
};

// A record with one member of each kind that nests differently: an object, a plain value and a
// vector. It is used both as a named object and as an entry of a record list.
struct Material
{
    Ulvo::Vector3f vColor;
    float fShininess = 0.0f;
    std::vector<unsigned int> vIndices;
};
} // namespace

namespace Ulvo
{
namespace Serialization
{
// One function serves both directions: the serializer's mode decides whether the members are
// written or read. The order of the calls is the order of the elements in the written file, which
// the expected texts below rely on. It stands in the serializer's namespace, so that the lookup by
// the serializer's base class finds it.
template <typename S>
void SerializeContent(S& serializer, Material& material)
{
    // Objects go through the free function, which wraps their members in an element of the given
    // name; plain values and vectors are members of the serializer.
    Serialize(serializer, "vColor", material.vColor);
    serializer.Serialize("fShininess", material.fShininess);
    serializer.SerializeVector("vIndices", material.vIndices, "Item");
}
} // namespace Serialization
} // namespace Ulvo

namespace
{
using FlowGraphTest::ErrorText;
using Ulvo::Serialization::Serialize;

// A document "<root>...</root>" with the root as the serializer's current node.
class SerializerFixture : public ::testing::Test
{
protected:
    // The first argument picks the mode, true for writing. Every call makes a new serializer on
    // the same document, starting at the root, so a test can write with one and read the result
    // with another.
    TestSerializer Writer() { return TestSerializer(true, &m_Document, Root()); }
    TestSerializer Reader() { return TestSerializer(false, &m_Document, Root()); }
    // Replaces the whole document, so node pointers taken before the call are dead afterwards. A
    // failed assertion leaves only this function; the calling test runs on.
    void Parse(const std::string& text)
    {
        m_Document.Clear();
        m_Document.Parse(text.c_str());
        ASSERT_FALSE(m_Document.Error()) << m_Document.ErrorDesc();
    }
    // Makes the root on first use, so a test can start writing without parsing anything. The
    // document owns the linked element and deletes it in Clear; the next call then makes a new
    // one.
    TiXmlNode* Root()
    {
        if (!m_Document.FirstChildElement("root"))
            m_Document.LinkEndChild(new TiXmlElement("root"));
        return m_Document.FirstChildElement("root");
    }
    std::string RootText() { return UlvoTest::PrintXml(*Root()); }

    // The only state the helpers share: writers fill it, readers and RootText look at what is
    // there.
    TiXmlDocument m_Document;
};

TEST_F(SerializerFixture, ScalarsAreWrittenAsStreamTextAndReadBack)
{
    bool b = true;
    int i = -42;
    // Larger than the largest 32-bit int, so a detour through a signed conversion would show.
    unsigned int u = 4000000000u;
    // The values are chosen around the stream's default of six significant digits: 3.1415926
    // becomes 3.14159 and 1234.567 becomes 1234.57, while 1e10 and 0.00001 switch to the exponent
    // form.
    float f1 = 0.1f, f2 = 3.1415926f, f3 = 1e10f, f4 = 1234.567f, f5 = 0.00001f;
    double d = 2.5;
    std::string s = "a \"quoted\" <text> & more";
    {
        TestSerializer writer = Writer();
        writer.Serialize("b", b);
        writer.Serialize("i", i);
        writer.Serialize("u", u);
        writer.Serialize("f1", f1);
        writer.Serialize("f2", f2);
        writer.Serialize("f3", f3);
        writer.Serialize("f4", f4);
        writer.Serialize("f5", f5);
        writer.Serialize("d", d);
        writer.Serialize("s", s);
    }
    // TinyXML puts an attribute in single quotes when its value holds a double quote, hence the
    // different quotes around s.
    EXPECT_EQ("<root><b value=\"1\" /><i value=\"-42\" /><u value=\"4000000000\" /><f1 value=\"0.1\" />"
              "<f2 value=\"3.14159\" /><f3 value=\"1e+10\" /><f4 value=\"1234.57\" /><f5 value=\"1e-05\" />"
              "<d value=\"2.5\" /><s value='a &quot;quoted&quot; &lt;text&gt; &amp; more' /></root>",
              RootText());

    bool rb = false;
    int ri = 0;
    unsigned int ru = 0;
    float rf1 = 0, rf2 = 0, rf3 = 0, rf4 = 0, rf5 = 0;
    double rd = 0;
    std::string rs;
    TestSerializer reader = Reader();
    reader.Serialize("s", rs); // the order of reading does not matter
    reader.Serialize("b", rb);
    reader.Serialize("i", ri);
    reader.Serialize("u", ru);
    reader.Serialize("f1", rf1);
    reader.Serialize("f2", rf2);
    reader.Serialize("f3", rf3);
    reader.Serialize("f4", rf4);
    reader.Serialize("f5", rf5);
    reader.Serialize("d", rd);
    EXPECT_TRUE(rb);
    EXPECT_EQ(i, ri);
    EXPECT_EQ(u, ru);
    // 0.1f is no exact decimal, but its short text converts to the same float again, so an exact
    // comparison holds.
    EXPECT_EQ(0.1f, rf1);
    EXPECT_EQ(3.14159f, rf2); // the rounded value comes back
    EXPECT_EQ(1e10f, rf3);
    EXPECT_EQ(1234.57f, rf4);
    EXPECT_EQ(0.00001f, rf5);
    EXPECT_EQ(2.5, rd);
    EXPECT_EQ(s, rs);
}

TEST_F(SerializerFixture, ReadingTextsAsTheStreamConvertsThem)
{
    // The texts include three-digit exponents, a unit behind a number and a sign on an unsigned
    // value, none of which the writer test above produces.
    Parse("<root><e1 value=\"1e+010\" /><e2 value=\"-3.5E-002\" /><t value=\"true\" /><z value=\"0\" />"
          "<n value=\"  17px\" /><m value=\"-1\" /><x value=\"2.5e+010\" /></root>");
    TestSerializer reader = Reader();
    float e1 = 0;
    double e2 = 0, x = 0;
    // Both start as true, so a false afterwards proves that the read has stored something.
    bool t = true, z = true;
    int n = 0;
    unsigned int m = 0;
    reader.Serialize("e1", e1);
    reader.Serialize("e2", e2);
    reader.Serialize("t", t);
    reader.Serialize("z", z);
    reader.Serialize("n", n);
    reader.Serialize("m", m);
    reader.Serialize("x", x);
    EXPECT_EQ(1e10f, e1);
    EXPECT_EQ(-3.5e-2, e2);
    EXPECT_FALSE(t) << "\"true\" is no number";
    EXPECT_FALSE(z);
    // Leading blanks are skipped and the conversion stops at the first character that cannot
    // belong to the number.
    EXPECT_EQ(17, n);
    // A minus sign is accepted for an unsigned value and wraps around: -1 becomes 4294967295.
    EXPECT_EQ(0xFFFFFFFFu, m);
    EXPECT_EQ(2.5e10, x);
}

// Every text converts to exactly what a string stream with its default settings makes of it
// (bit for bit, so that -0 stays -0), whether it is a plain number as a save writes it or
// something the stream treats in its own way.
template <typename V>
void ExpectStreamConversion(const std::vector<const char*>& texts)
{
    for (const char* text : texts)
    {
        // Both sides start from zero, because a stream that finds no characters at all, as with
        // the empty text, leaves its target untouched.
        V expected{};
        std::istringstream stream(text);
        stream >> expected;
        V value{};
        Ulvo::Serialization::FromString(text, value);
        // Comparing bytes needs a type without padding, which holds for the bool, integer, float
        // and double used here.
        EXPECT_EQ(0, std::memcmp(&expected, &value, sizeof(V))) << '"' << text << "\" gives " << value
                                                                << ", the stream " << expected;
    }
}

TEST(ValueTextTest, EveryTextConvertsAsTheStreamConvertsIt)
{
    // A stream reads a bool as a number: 0 is false and 1 is true, while 2 or -1 gives true and
    // sets the fail bit.
    ExpectStreamConversion<bool>({"0", "1", "2", "-1", "01", " 1", "1 ", "true", "", "10"});
    // Numbers out of range give the nearest limit: 2147483648 reads as 2147483647 and -2147483649
    // as -2147483648. The list has values on both sides of each limit.
    ExpectStreamConversion<int>({"0", "-0", "7", "-42", "2147483647", "-2147483648", "2147483648", "-2147483649",
                                 "99999999999", "+5", " 8", "9 ", "12abc", "007", "-", "", "x"});
    ExpectStreamConversion<unsigned int>({"0", "3", "4294967295", "4294967296", "-1", "-7", "+9", " 6", "6x", ""});
    // One list serves both types because they part ways on it: 16777217 is exact as a double but
    // rounds to 16777216 as a float, and 1e39 is too large only for the float.
    const std::vector<const char*> floatingTexts = {
        "0", "-0", "0.0", "-0.0", "1", "0.1", "3.14159", "1234.57", "-2", "1e+10", "1e+010", "1E5", "-3.5E-002",
        "1.", ".5", "+3", "16777217", "0.333333", "1e-05", "1e-38", "1e-45", "1e-50", "3.40282e+38", "3.5e+38",
        "1e39", "1.7976931348623157e308", "1e309", "2.2250738585072014e-308", "4.9e-324", "1e", "1e+", ".", "-", "",
        " 1", "1 ", "1.5abc", "0x10", "1,5", "123456789012345678901234567890"};
    ExpectStreamConversion<float>(floatingTexts);
    ExpectStreamConversion<double>(floatingTexts);
}

TEST_F(SerializerFixture, InfinitiesAndNaNComeBackAsWritten)
{
    const float inf = std::numeric_limits<float>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    float fPlus = inf, fMinus = -inf;
    // Negating a NaN flips its sign bit, which is what the text shows as the leading minus.
    double dNan = nan, dMinusNan = -nan;
    {
        TestSerializer writer = Writer();
        writer.Serialize("fPlus", fPlus);
        writer.Serialize("fMinus", fMinus);
        writer.Serialize("dNan", dNan);
        writer.Serialize("dMinusNan", dMinusNan);
    }
    EXPECT_EQ("<root><fPlus value=\"inf\" /><fMinus value=\"-inf\" /><dNan value=\"nan\" />"
              "<dMinusNan value=\"-nan\" /></root>",
              RootText());

    float rPlus = 0, rMinus = 0;
    double rNan = 0, rMinusNan = 0;
    TestSerializer reader = Reader();
    reader.Serialize("fPlus", rPlus);
    reader.Serialize("fMinus", rMinus);
    reader.Serialize("dNan", rNan);
    reader.Serialize("dMinusNan", rMinusNan);
    EXPECT_EQ(inf, rPlus);
    EXPECT_EQ(-inf, rMinus);
    // A NaN is unequal to everything, itself included, so the kind and the sign are checked one by
    // one instead of with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(rNan));
    EXPECT_FALSE(std::signbit(rNan));
    EXPECT_TRUE(std::isnan(rMinusNan));
    EXPECT_TRUE(std::signbit(rMinusNan));
}

TEST_F(SerializerFixture, ErrorTextsOfTheNamedValueForms)
{
    // The comment and the text node carry the names c and text on purpose: TinyXML gives their
    // content as the node's value, so a search that compared values without checking the node type
    // would find them.
    Parse("<root><x /><w /><k value=\"1\" /><!--c-->text</root>");
    TestSerializer reader = Reader();
    int i = 0;
    float f = 0;
    std::string s;
    std::wstring ws;
    // The expected texts depend on the type. Numbers report the null element, a narrow string
    // names the missing node, and a wide string fails the check that the name's presence matches
    // the mode. An element without its value attribute gives the same text for all three.
    const UlvoTest::ErrorCase cases[] = {
        {"missing int", [&] { reader.Serialize("missing", i); }, "pElem != nullptr"},
        {"missing float", [&] { reader.Serialize("missing", f); }, "pElem != nullptr"},
        {"int without value", [&] { reader.Serialize("x", i); }, "pStr != nullptr"},
        {"missing string", [&] { reader.Serialize("missing", s); }, "Could not find matching xml node: missing\n"},
        {"string without value", [&] { reader.Serialize("x", s); }, "pStr != nullptr"},
        {"missing wide string", [&] { reader.Serialize("missing", ws); }, "HasNodeElement( strName ) == IsReader()"},
        {"wide string without value", [&] { reader.Serialize("w", ws); }, "pStr != nullptr"},
        {"comment is no element", [&] { reader.Serialize("c", i); }, "pElem != nullptr"},
        {"text is no element", [&] { reader.Serialize("text", s); }, "Could not find matching xml node: text\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, ErrorText<std::exception>(c.action)) << c.what;
    // The missing narrow string also has an exception type of its own, which the table does not
    // check because it catches std::exception.
    EXPECT_THROW(reader.Serialize("missing", s), Ulvo::ExceptionParsing);
    EXPECT_EQ("", s) << "a failed read leaves the member alone";
}

// Every form of writing must refuse a name the current node already has, since a reader looks
// elements up by name and would find only the first of two.
TEST_F(SerializerFixture, WritingANameTwiceFails)
{
    TestSerializer writer = Writer();
    bool b = true;
    int i = 1;
    unsigned int u = 2;
    float f = 3;
    double d = 4;
    std::string s = "5";
    std::wstring ws = L"6";
    std::vector<int> v;
    std::vector<Ulvo::Vector2f> points;
    Ulvo::Dictionary dictionary;
    Ulvo::Vector2f vector2;
    // Plain values and narrow strings check that the name is absent. The others compare its
    // presence with the mode: here the name exists, true, and IsReader is false, so the check
    // fails. The same comparison fails for a reader whose element is missing.
    const UlvoTest::ErrorCase cases[] = {
        {"bool", [&] { writer.Serialize("n", b); }, "!HasNodeElement( strName )"},
        {"int", [&] { writer.Serialize("n", i); }, "!HasNodeElement( strName )"},
        {"unsigned", [&] { writer.Serialize("n", u); }, "!HasNodeElement( strName )"},
        {"float", [&] { writer.Serialize("n", f); }, "!HasNodeElement( strName )"},
        {"double", [&] { writer.Serialize("n", d); }, "!HasNodeElement( strName )"},
        {"string", [&] { writer.Serialize("n", s); }, "!HasNodeElement( strName )"},
        {"wide string", [&] { writer.Serialize("n", ws); }, "HasNodeElement( strName ) == IsReader()"},
        {"vector", [&] { writer.SerializeVector("n", v, "Item"); },
         "HasNodeElement( GetCurrentNode(), strName ) == IsReader()"},
        {"records", [&] { writer.SerializeRecords("n", points); },
         "HasNodeElement( GetCurrentNode(), strName ) == IsReader()"},
        {"map", [&] { writer.Serialize("n", dictionary); }, "HasNodeElement( strName ) == IsReader()"},
        {"object", [&] { Serialize(writer, "n", vector2); },
         "serializer.HasNodeElement( strName ) == serializer.IsReader()"},
    };
    int first = 0;
    // The lambdas only refer to the writer, so this write, made before they run, is the one that
    // occupies the name.
    writer.Serialize("n", first);
    for (const auto& c : cases)
        EXPECT_EQ(c.text, ErrorText<std::exception>(c.action)) << c.what;
    EXPECT_EQ("<root><n value=\"0\" /></root>", RootText()) << "a refused write adds nothing";
}

// The mirror image of writing a name twice: the element is absent, false, while IsReader is true,
// so the shared comparison fails in each composite form before any content is read.
TEST_F(SerializerFixture, ReadingAMissingCompositeFailsTheModeCheck)
{
    TestSerializer reader = Reader();
    std::vector<float> v;
    std::map<int, std::string> map;
    Material material;
    std::vector<Material> materials;
    EXPECT_EQ("HasNodeElement( GetCurrentNode(), strName ) == IsReader()",
              ErrorText<std::exception>([&] { reader.SerializeVector("v", v, "Item"); }));
    EXPECT_EQ("HasNodeElement( GetCurrentNode(), strName ) == IsReader()",
              ErrorText<std::exception>([&] { reader.SerializeRecords("v", materials); }));
    EXPECT_EQ("HasNodeElement( strName ) == IsReader()", ErrorText<std::exception>([&] { reader.Serialize("m", map, "K", "V"); }));
    EXPECT_EQ("serializer.HasNodeElement( strName ) == serializer.IsReader()",
              ErrorText<std::exception>([&] { Serialize(reader, "material", material); }));
}

TEST_F(SerializerFixture, TheCurrentNodeIsUnchangedAfterEveryCall)
{
    // Items that break inside a composite: a vector item without its value, a record whose
    // nested vector item is missing, a map item without its second half.
    Parse("<root><v><STL_Item><Item value=\"1\" /></STL_Item><STL_Item /></v>"
          "<material><vColor><x value=\"1\" /><y value=\"2\" /><z value=\"3\" /></vColor>"
          "<fShininess value=\"4\" /><vIndices><STL_Item /></vIndices></material>"
          "<map><STL_Item><STL_Pair_First><STL_Key value=\"1\" /></STL_Pair_First></STL_Item></map>"
          "<ok value=\"2\" /></root>");
    TestSerializer reader = Reader();
    // Taken once, since the readers only move their own current node and leave the document as it
    // is.
    TiXmlNode* const pRoot = Root();
    std::vector<int> v;
    Material material;
    std::map<int, int> map;
    int ok = 0;
    std::wstring ws;
    // Each failure happens at least one level below the root, except for the missing wide string,
    // so the reader must climb back while the exception passes through. The last case succeeds;
    // its text is what ErrorText returns when nothing is thrown, which lets it share the table.
    const UlvoTest::ErrorCase cases[] = {
        {"vector item", [&] { reader.SerializeVector("v", v, "Item"); }, "pElem != nullptr"},
        {"record", [&] { Serialize(reader, "material", material); }, "pElem != nullptr"},
        {"map item", [&] { reader.Serialize("map", map); }, "XML Element does not exist"},
        {"missing wide string", [&] { reader.Serialize("nothing", ws); }, "HasNodeElement( strName ) == IsReader()"},
        {"good value", [&] { reader.Serialize("ok", ok); }, "no exception of the expected type"},
    };
    // One reader runs all the cases in turn, so a node left behind by one case would also spoil
    // the next.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.text, ErrorText<std::exception>(c.action)) << c.what;
        EXPECT_EQ(pRoot, reader.GetCurrentNode()) << c.what;
    }
    EXPECT_EQ(std::vector<int>{1}, v) << "entries read before the failure stay";
    // The record's members are read in order, so the shininess was already stored when the index
    // list behind it failed.
    EXPECT_EQ(4.0f, material.fShininess);
}

TEST_F(SerializerFixture, VectorsHoldOneItemPerEntryInOrder)
{
    std::vector<unsigned int> three = {7, 3, 5};
    std::vector<float> empty;
    // A std::vector<bool> hands out proxy objects instead of references to bool, so its entries
    // cannot be passed by reference as those of other vectors can.
    std::vector<bool> flags = {true, false};
    std::vector<Ulvo::Vector2i> points(2);
    points[0][0] = 1;
    points[0][1] = 2;
    points[1][0] = 3;
    points[1][1] = 4;
    {
        TestSerializer writer = Writer();
        writer.SerializeVector("three", three, "Item");
        // Serialize with an item name writes the same form as SerializeVector; the reader below
        // reads this element with SerializeVector.
        writer.Serialize("empty", empty, "Item");
        writer.SerializeVector("flags", flags, "Item");
        writer.SerializeVector("points", points, "Point");
        EXPECT_EQ(Root(), writer.GetCurrentNode());
    }
    // The item name wraps the value inside each STL_Item. For a point it becomes an element
    // holding the components, and an empty vector still leaves its own element, which a reader
    // needs to find.
    EXPECT_EQ("<root><three><STL_Item><Item value=\"7\" /></STL_Item><STL_Item><Item value=\"3\" /></STL_Item>"
              "<STL_Item><Item value=\"5\" /></STL_Item></three><empty />"
              "<flags><STL_Item><Item value=\"1\" /></STL_Item><STL_Item><Item value=\"0\" /></STL_Item></flags>"
              "<points><STL_Item><Point><x value=\"1\" /><y value=\"2\" /></Point></STL_Item>"
              "<STL_Item><Point><x value=\"3\" /><y value=\"4\" /></Point></STL_Item></points></root>",
              RootText());

    // The targets start with other content to show that reading replaces the entries instead of
    // appending to them.
    std::vector<unsigned int> readThree = {99};
    std::vector<float> readEmpty = {1.0f};
    std::vector<bool> readFlags;
    std::vector<Ulvo::Vector2i> readPoints;
    TestSerializer reader = Reader();
    reader.SerializeVector("three", readThree, "Item");
    reader.SerializeVector("empty", readEmpty, "Item");
    reader.SerializeVector("flags", readFlags, "Item");
    reader.SerializeVector("points", readPoints, "Point");
    EXPECT_EQ(three, readThree);
    EXPECT_TRUE(readEmpty.empty());
    EXPECT_EQ(flags, readFlags);
    EXPECT_EQ(points, readPoints);
}

TEST_F(SerializerFixture, RecordListsHoldEachRecordsContentInItsItem)
{
    std::vector<Material> materials(2);
    materials[0].vColor = Ulvo::Vector3f{{1.0f, 2.0f, 3.0f}};
    materials[0].fShininess = 0.5f;
    // Each record leaves some members at their defaults, so the expected text also shows that
    // defaults are written out and not left away.
    materials[1].vIndices = {4};
    std::vector<Material> none;
    {
        TestSerializer writer = Writer();
        writer.SerializeRecords("materials", materials);
        writer.SerializeRecords("none", none);
        EXPECT_EQ(Root(), writer.GetCurrentNode());
    }
    // Unlike the entries of SerializeVector, a record has no element of its own inside STL_Item;
    // its members stand there directly.
    EXPECT_EQ("<root><materials><STL_Item><vColor><x value=\"1\" /><y value=\"2\" /><z value=\"3\" /></vColor>"
              "<fShininess value=\"0.5\" /><vIndices /></STL_Item>"
              "<STL_Item><vColor><x value=\"0\" /><y value=\"0\" /><z value=\"0\" /></vColor>"
              "<fShininess value=\"0\" /><vIndices><STL_Item><Item value=\"4\" /></STL_Item></vIndices></STL_Item>"
              "</materials><none /></root>",
              RootText());

    // Five records against two in the file: the read has to shrink the list, and the single entry
    // of readNone has to go.
    std::vector<Material> read(5);
    std::vector<Material> readNone(1);
    TestSerializer reader = Reader();
    reader.SerializeRecords("materials", read);
    reader.SerializeRecords("none", readNone);
    EXPECT_EQ(Root(), reader.GetCurrentNode());
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(materials[0].vColor, read[0].vColor);
    EXPECT_EQ(0.5f, read[0].fShininess);
    EXPECT_EQ(std::vector<unsigned int>{4}, read[1].vIndices);
    EXPECT_TRUE(readNone.empty());

    // A record without one of its members fails the read, and the current node comes back.
    Root()->FirstChildElement("materials")->FirstChildElement("STL_Item")->RemoveChild(Root()->FirstChildElement("materials")->FirstChildElement("STL_Item")->FirstChildElement("fShininess"));
    EXPECT_EQ("pElem != nullptr", ErrorText<std::exception>([&] { reader.SerializeRecords("materials", read); }));
    EXPECT_EQ(Root(), reader.GetCurrentNode());
}

TEST_F(SerializerFixture, DictionaryWritesKeysInOrderAndReadsTheLaterOfTwoEqualKeys)
{
    Ulvo::Dictionary dictionary;
    // Inserted against the key order, so that the sorted output cannot come from the order of
    // insertion.
    dictionary[L"b"] = L"2";
    dictionary[L"a"] = L"1";
    Writer().Serialize("InternalMap", dictionary);
    // Without names given for the halves, the key and value elements are called STL_Key and
    // STL_Value.
    EXPECT_EQ("<root><InternalMap>"
              "<STL_Item><STL_Pair_First><STL_Key value=\"a\" /></STL_Pair_First>"
              "<STL_Pair_Second><STL_Value value=\"1\" /></STL_Pair_Second></STL_Item>"
              "<STL_Item><STL_Pair_First><STL_Key value=\"b\" /></STL_Pair_First>"
              "<STL_Pair_Second><STL_Value value=\"2\" /></STL_Pair_Second></STL_Item>"
              "</InternalMap></root>",
              RootText());

    // Two items with the same key, which a map cannot write itself. The items are taken in file
    // order, so the second value wins.
    Parse("<root><InternalMap>"
          "<STL_Item><STL_Pair_First><STL_Key value=\"k\" /></STL_Pair_First>"
          "<STL_Pair_Second><STL_Value value=\"first\" /></STL_Pair_Second></STL_Item>"
          "<STL_Item><STL_Pair_First><STL_Key value=\"k\" /></STL_Pair_First>"
          "<STL_Pair_Second><STL_Value value=\"later\" /></STL_Pair_Second></STL_Item>"
          "</InternalMap><Empty /></root>");
    Ulvo::Dictionary read;
    // An entry that is not in the file must be gone after the read, also when the map's element is
    // empty.
    read[L"stale"] = L"x";
    Ulvo::Dictionary empty;
    empty[L"stale"] = L"x";
    TestSerializer reader = Reader();
    reader.Serialize("InternalMap", read);
    reader.Serialize("Empty", empty);
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"k", L"later"}}), read);
    EXPECT_TRUE(empty.empty());
}

TEST_F(SerializerFixture, MapsWithItemNamesRoundTrip)
{
    Ulvo::Vector2f half;
    half[0] = 0.5f;
    half[1] = 1.5f;
    std::map<int, Ulvo::Vector2f> map = {{2, half}, {-1, Ulvo::Vector2f()}};
    // A map as the value of another map, to show how the naming works across two levels.
    std::map<std::string, std::map<int, float>> nested = {{"outer", {{1, 0.25f}}}};
    {
        TestSerializer writer = Writer();
        writer.Serialize("map", map, "K", "V");
        // The given names hold for the outer map only: its value element is called Inner, while
        // the items inside it fall back to STL_Key and STL_Value.
        writer.Serialize("nested", nested, "Name", "Inner");
    }
    // The keys come out in the map's order, so -1 stands before 2 although it was listed second.
    EXPECT_EQ("<root><map><STL_Item><STL_Pair_First><K value=\"-1\" /></STL_Pair_First>"
              "<STL_Pair_Second><V><x value=\"0\" /><y value=\"0\" /></V></STL_Pair_Second></STL_Item>"
              "<STL_Item><STL_Pair_First><K value=\"2\" /></STL_Pair_First>"
              "<STL_Pair_Second><V><x value=\"0.5\" /><y value=\"1.5\" /></V></STL_Pair_Second></STL_Item></map>"
              "<nested><STL_Item><STL_Pair_First><Name value=\"outer\" /></STL_Pair_First>"
              "<STL_Pair_Second><Inner><STL_Item><STL_Pair_First><STL_Key value=\"1\" /></STL_Pair_First>"
              "<STL_Pair_Second><STL_Value value=\"0.25\" /></STL_Pair_Second></STL_Item></Inner>"
              "</STL_Pair_Second></STL_Item></nested></root>",
              RootText());
    std::map<int, Ulvo::Vector2f> readMap = {{5, half}};
    std::map<std::string, std::map<int, float>> readNested;
    TestSerializer reader = Reader();
    reader.Serialize("map", readMap, "K", "V");
    reader.Serialize("nested", readNested, "Name", "Inner");
    EXPECT_EQ(map, readMap);
    EXPECT_EQ(nested, readNested);
}

TEST_F(SerializerFixture, ObjectFormsOfVectorsMatricesAndRecords)
{
    Ulvo::Vector4d v4;
    v4[0] = 1;
    v4[1] = 2;
    v4[2] = 3;
    v4[3] = 4;
    Ulvo::Matrix33f m3;
    // The values run from 0.5 to 8.5, all different and exact in six digits, so a swapped element
    // would show and the comparison after reading can be exact.
    for (int i = 0; i < 9; ++i)
        m3[i] = float(i) + 0.5f;
    Ulvo::Matrix44f m4 = Ulvo::Matrix44f::Identity();
    // A single element off the diagonal tells index 12 from its transposed place, index 3, which
    // the identity alone could not.
    m4[12] = 7;
    Material material;
    material.vColor[0] = 0.25f;
    material.fShininess = 8;
    material.vIndices = {1, 2};
    {
        TestSerializer writer = Writer();
        Serialize(writer, "v4", v4);
        Serialize(writer, "m3", m3);
        Serialize(writer, "m4", m4);
        Serialize(writer, "material", material);
    }
    TiXmlElement* pV4 = Root()->FirstChildElement("v4");
    ASSERT_NE(nullptr, pV4);
    EXPECT_EQ("<v4><x value=\"1\" /><y value=\"2\" /><z value=\"3\" /><w value=\"4\" /></v4>", UlvoTest::PrintXml(*pV4));
    TiXmlElement* pM4 = Root()->FirstChildElement("m4");
    ASSERT_NE(nullptr, pM4);
    int count = 0;
    // The elements must be named m0 to m15 in this order; the count is checked afterwards because
    // a short list would also pass the loop.
    for (TiXmlElement* e = pM4->FirstChildElement(); e; e = e->NextSiblingElement(), ++count)
        EXPECT_EQ("m" + std::to_string(count), e->Value());
    EXPECT_EQ(16, count);
    EXPECT_STREQ("7", pM4->FirstChildElement("m12")->Attribute("value"));
    // As a named object the record has its own element around the same members that a record list
    // puts straight into STL_Item.
    EXPECT_EQ("<material><vColor><x value=\"0.25\" /><y value=\"0\" /><z value=\"0\" /></vColor>"
              "<fShininess value=\"8\" /><vIndices><STL_Item><Item value=\"1\" /></STL_Item>"
              "<STL_Item><Item value=\"2\" /></STL_Item></vIndices></material>",
              UlvoTest::PrintXml(*Root()->FirstChildElement("material")));

    Ulvo::Vector4d readV4;
    Ulvo::Matrix33f readM3;
    Ulvo::Matrix44f readM4;
    Material readMaterial;
    TestSerializer reader = Reader();
    Serialize(reader, "v4", readV4);
    Serialize(reader, "m3", readM3);
    Serialize(reader, "m4", readM4);
    Serialize(reader, "material", readMaterial);
    EXPECT_EQ(v4, readV4);
    EXPECT_EQ(m3, readM3);
    EXPECT_EQ(m4, readM4);
    EXPECT_EQ(material.vColor, readMaterial.vColor);
    EXPECT_EQ(material.fShininess, readMaterial.fShininess);
    EXPECT_EQ(material.vIndices, readMaterial.vIndices);
}

// Each vector type writes its first N of "x", "y", "z", "w" as stream text and reads them back;
// a reader passes over children it does not need.
TEST_F(SerializerFixture, VectorMembersHoldTheirComponentsOnly)
{
    Ulvo::Vector2f v2f;
    v2f[0] = 1.0f / 3.0f;
    v2f[1] = -2;
    Ulvo::Vector3d v3d;
    // Seven digits, one more than the text keeps: it is written as 1.23457e+06 and comes back as
    // 1234570.
    v3d[0] = 1234567;
    Ulvo::Vector2i v2i;
    v2i[0] = -12;
    v2i[1] = 2147483647;
    Ulvo::Vector3i v3i;
    // Written as a difference because 2147483648 does not fit in an int and the minus sign would
    // be applied only after that.
    v3i[2] = -2147483647 - 1;
    Ulvo::Vector4f v4f;
    v4f[3] = 1;
    {
        TestSerializer writer = Writer();
        Serialize(writer, "v2f", v2f);
        Serialize(writer, "v3d", v3d);
        Serialize(writer, "v2i", v2i);
        Serialize(writer, "v3i", v3i);
        Serialize(writer, "v4f", v4f);
    }
    // Components not set above are written as 0, so the vectors start out zeroed.
    EXPECT_EQ("<root><v2f><x value=\"0.333333\" /><y value=\"-2\" /></v2f>"
              "<v3d><x value=\"1.23457e+06\" /><y value=\"0\" /><z value=\"0\" /></v3d>"
              "<v2i><x value=\"-12\" /><y value=\"2147483647\" /></v2i>"
              "<v3i><x value=\"0\" /><y value=\"0\" /><z value=\"-2147483648\" /></v3i>"
              "<v4f><x value=\"0\" /><y value=\"0\" /><z value=\"0\" /><w value=\"1\" /></v4f></root>",
              RootText());

    // Gives the three-component vector a fourth child. Reading v3i must still succeed and return
    // the written value.
    Root()->FirstChildElement("v3i")->LinkEndChild(new TiXmlElement("w"))->ToElement()->SetAttribute("value", "9");
    Ulvo::Vector2f readV2f;
    Ulvo::Vector3d readV3d;
    Ulvo::Vector2i readV2i;
    Ulvo::Vector3i readV3i;
    TestSerializer reader = Reader();
    Serialize(reader, "v2f", readV2f);
    Serialize(reader, "v3d", readV3d);
    Serialize(reader, "v2i", readV2i);
    Serialize(reader, "v3i", readV3i);
    EXPECT_EQ(0.333333f, readV2f[0]) << "six significant digits";
    EXPECT_EQ(-2.0f, readV2f[1]);
    EXPECT_EQ(1234570.0, readV3d[0]);
    EXPECT_EQ(v2i, readV2i);
    EXPECT_EQ(v3i, readV3i);
    EXPECT_EQ("1", Ulvo::Serialization::ToString(true));
    int parsed = 0;
    // The conversion function behaves alone as it does inside the reader: the blank is skipped and
    // the x ends the number.
    Ulvo::Serialization::FromString(" -42x", parsed);
    EXPECT_EQ(-42, parsed);
}

TEST_F(SerializerFixture, NonAsciiWideTextSurvivesAPrintedDocument)
{
    // The characters take two, three and four bytes in UTF-8. The last lies outside the basic
    // plane, so where wchar_t has 16 bits it is a surrogate pair that must be joined into one
    // sequence.
    std::wstring name = L"Content/caf\u00e9/\u6587\U0001F600.obj";
    Writer().Serialize("sFileName", name);
    EXPECT_STREQ("Content/caf\xC3\xA9/\xE6\x96\x87\xF0\x9F\x98\x80.obj",
                 Root()->FirstChildElement("sFileName")->Attribute("value"));

    // The text goes through printing and parsing, because reading from the document in memory
    // would skip the escaping and decoding of a real file.
    TiXmlPrinter printer;
    m_Document.Accept(&printer);
    // Copied before Parse clears the document that the reader will use.
    const std::string text = printer.Str();
    Parse(text);
    std::wstring read;
    Reader().Serialize("sFileName", read);
    EXPECT_EQ(name, read);
}

// Narrow text is written as UTF-8 whatever it holds: a byte that is no valid UTF-8 (text read
// from a broken or hostile file) is written as the character of its value, so the printed
// document reads back instead of ending the attribute inside a sequence.
TEST_F(SerializerFixture, NarrowTextIsWrittenAsValidUtf8)
{
    // A stray byte turns into the two-byte form of the character with its value: EB becomes C3 AB
    // and 80 becomes C2 80. In the last case E6 announces three bytes, but C3 cannot continue it,
    // so E6 and 96 are converted one by one and the valid C3 A9 is kept. The literals are split
    // before b, which would otherwise count as a hex digit of the escape.
    const struct
    {
        const char* what;
        std::string text;
        std::string written;
    } cases[] = {
        {"valid UTF-8 stays", "caf\xC3\xA9 \xE6\x96\x87", "caf\xC3\xA9 \xE6\x96\x87"},
        {"a lead byte at the end", "1v\x06\xEB", "1v\x06\xC3\xAB"},
        {"a lone continuation byte", "a\x80"
                                     "b",
         "a\xC2\x80"
         "b"},
        {"a cut sequence before a valid one", "\xE6\x96\xC3\xA9", "\xC3\xA6\xC2\x96\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        // Every case writes the same name, which the writer would refuse if the root of the case
        // before were still there.
        m_Document.Clear();
        // The table is const and Serialize takes a reference it can also read into, so the text is
        // copied.
        std::string value = c.text;
        Writer().Serialize("sName", value);
        EXPECT_EQ(c.written, Root()->FirstChildElement("sName")->Attribute("value")) << c.what;

        TiXmlPrinter printer;
        m_Document.Accept(&printer);
        Parse(printer.Str());
        std::string read;
        Reader().Serialize("sName", read);
        // What comes back is the converted text and not the original bytes; for the valid first
        // case the two are equal.
        EXPECT_EQ(c.written, read) << c.what;
    }
}

TEST_F(SerializerFixture, ChildElementsOnDemand)
{
    Parse("<root>x<a n=\"1\" /><a n=\"2\" /></root>");
    // With two elements of the name, the first one is returned.
    TiXmlElement* pFirst = Ulvo::Serialization::GetOrCreateChildElement(Root(), "a", false);
    EXPECT_STREQ("1", pFirst->Attribute("n"));
    // Permission to create does not matter while a matching element exists, so nothing is added.
    EXPECT_EQ(pFirst, Ulvo::Serialization::GetOrCreateChildElement(Root(), "a", true));
    // The x in the document is a text node, so it does not count as an element of that name.
    EXPECT_THROW(Ulvo::Serialization::GetOrCreateChildElement(Root(), "x", false), std::invalid_argument);
    EXPECT_EQ("XML Element does not exist",
              ErrorText<std::exception>([&] { Ulvo::Serialization::GetOrCreateChildElement(Root(), "b", false); }));
    TiXmlElement* pMade = Ulvo::Serialization::GetOrCreateChildElement(Root(), "b", true);
    // A new element goes behind the last child, leaving the order of the existing ones alone.
    EXPECT_EQ(Root()->LastChild(), pMade);
    EXPECT_EQ("<root>x<a n=\"1\" /><a n=\"2\" /><b /></root>", RootText());
}

// The look-ups by name find what TinyXML's own find: the first element of exactly that name,
// past text, comments and elements whose names share a beginning or a length with it.
TEST_F(SerializerFixture, LookUpsByNameFindWhatTinyXmlFinds)
{
    // The names are prefixes of one another or equally long, and the same strings return as text,
    // comments and attribute names, so a comparison of only the length, only the beginning or only
    // the value would find a wrong node.
    Parse("<root>ab<!--ab--><abc n=\"1\" /><b n=\"2\" /><a ab=\"x\" a=\"3\" /><ab n=\"4\" b=\"y\" />"
          "a<!--a--><ba n=\"5\" /><!--ab--><ab n=\"6\" /><a n=\"7\" /></root>");
    // Includes names that match nothing: one of the right length, the empty one and one longer
    // than any in the document.
    for (const char* pName : {"a", "ab", "abc", "b", "ba", "bb", "", "abcd"})
    {
        const std::string name = pName;
        TiXmlElement* pFound = Ulvo::Serialization::FindChildElement(Root(), name);
        EXPECT_EQ(Root()->FirstChildElement(pName), pFound) << name;
        // Walks both searches in step, TinyXML's as the reference, so that each further match must
        // be the very same node.
        for (TiXmlElement* pExpected = Root()->FirstChildElement(pName); pExpected;
             pExpected = pExpected->NextSiblingElement(pName))
        {
            ASSERT_EQ(pExpected, pFound) << name;
            pFound = Ulvo::Serialization::NextSiblingElementNamed(pFound, name.data(), name.size());
        }
        // Once the reference has run out, the other search must have too; for a name without any
        // match the loop above does not run and this checks the first result.
        EXPECT_EQ(nullptr, pFound) << name;
        // The attributes are compared on every element, for names it has and names it lacks.
        for (TiXmlElement* pElement = Root()->FirstChildElement(); pElement; pElement = pElement->NextSiblingElement())
        {
            const char* pExpected = pElement->Attribute(pName);
            const char* pText = Ulvo::Serialization::FindAttribute(pElement, name.data(), name.size());
            // The placeholder text makes a missing attribute comparable, since a std::string must
            // not be built from a null pointer.
            EXPECT_EQ(pExpected ? std::string(pExpected) : "(none)", pText ? std::string(pText) : "(none)")
                << name << " of <" << pElement->ValueStr() << ">";
        }
    }
    // The overloads that take just the name: from the first a, past the elements between, to the
    // second one with n equal to 7.
    EXPECT_STREQ("7", Ulvo::Serialization::FindAttribute(
                          Ulvo::Serialization::NextSiblingElementNamed(
                              Ulvo::Serialization::FindChildElement(Root(), "a"), "a"),
                          "n"));
}

TEST_F(SerializerFixture, TheCurrentElementMustBeAnElement)
{
    // The document is a valid current node but no element, which is how the failing branch is
    // reached.
    TestSerializer onDocument(false, &m_Document, &m_Document);
    EXPECT_THROW(onDocument.GetCurrentElement(), Ulvo::ExceptionXML);
    EXPECT_EQ("Could not get the XML Element of the current node.\n",
              ErrorText<std::exception>([&] { onDocument.GetCurrentElement(); }));
    EXPECT_EQ(Root(), Reader().GetCurrentElement());
    EXPECT_TRUE(Reader().IsReader());
    EXPECT_FALSE(Writer().IsReader());
    EXPECT_EQ(&m_Document, Reader().GetDocument());
}
} // namespace
