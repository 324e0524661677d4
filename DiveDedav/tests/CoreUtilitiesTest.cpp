// Text conversions, extensions, dictionary lookups, the XML exception text and class identity.
#include "DiveDedav/Dictionary.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/IClass.h"
#include "DiveDedav/StringConversion.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

TEST(StringConversion, Utf8RoundTrip)
{
    // The rows contain characters of one, two, three and four bytes. The last one is a single wide
    // character where wchar_t has 32 bits and a surrogate pair where it has 16, so both layouts
    // have to survive the round trip.
    const struct
    {
        std::string narrow;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"plain.txt", L"plain.txt"},
        {"caf\xC3\xA9", L"caf\u00e9"},
        {"\xE6\x96\x87/\xC3\x9F", L"\u6587/\u00df"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.wide, Ulvo::StringToWString(c.narrow)) << c.narrow;
        EXPECT_EQ(c.narrow, Ulvo::WStringToString(c.wide)) << c.narrow;
    }
}

TEST(StringConversion, BytesThatAreNoUtf8AreWidenedOneByOne)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one. The invalid byte 0xFF becomes U+00FF while its neighbours convert normally.
    EXPECT_EQ(L"a\u00ffb", Ulvo::StringToWString("a\xFF"
                                                 "b"));
    // A lead byte at the end of the text has no continuation and is widened alone. The complete
    // character before it is still decoded.
    EXPECT_EQ(L"\u6587\u00c3", Ulvo::StringToWString("\xE6\x96\x87\xC3"));
    // The sequence breaks off after two of three bytes, so each of the two becomes a character and
    // "x" is kept.
    EXPECT_EQ(L"\u00e6\u0096x", Ulvo::StringToWString("\xE6\x96x"));
}

TEST(StringConversion, LowerCaseExtensionOfTheLastPathElement)
{
    // Only dots after the last slash count, so "dir.v2/image" yields "image". A name without a dot
    // is returned whole in lower case, while a trailing dot gives an empty extension.
    const struct
    {
        std::wstring path;
        std::wstring extension;
    } cases[] = {
        {L"image.TGA", L"tga"},
        {L"Content/kestrune/a.b.DdS", L"dds"},
        {L"README", L"readme"},
        {L"dir.v2/image", L"image"},
        {L"dir.v2/Image.OBJ", L"obj"},
        {L"Content/dir.v2/image", L"image"},
        {L"Content/dir.v2/archive.AZ", L"az"},
        {L"name.", L""},
        {L"", L""},
        {L"\u00c9T\u00c9.PNG", L"png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.extension, Ulvo::GetLowerCaseExtension(c.path)) << Ulvo::WStringToString(c.path);
}

TEST(Dictionary, TypedLookupsKeepTheDefaultUnlessTheTextHoldsTheType)
{
    Ulvo::Dictionary dictionary;
    dictionary[L"one"] = L"1";
    dictionary[L"zero"] = L"0";
    dictionary[L"word"] = L"true";
    dictionary[L"number"] = L"-42";
    dictionary[L"padded"] = L" 17 ";
    dictionary[L"suffix"] = L"12px";
    dictionary[L"huge"] = L"99999999999";
    dictionary[L"empty"] = L"";
    dictionary[L"Name"] = L"\u6587";

    // The variable starts as true, so "zero" is the only row that changes it. The texts "true" and
    // "-42" are refused, and the default then stays.
    const struct
    {
        std::wstring key;
        bool found;
        bool value;
    } bools[] = {{L"one", true, true}, {L"zero", true, false}, {L"word", false, true}, {L"empty", false, true}, {L"absent", false, true}, {L"number", false, true}};
    for (const auto& c : bools)
    {
        bool value = true;
        EXPECT_EQ(c.found, dictionary.GetValue(c.key, value)) << Ulvo::WStringToString(c.key);
        EXPECT_EQ(c.value, value) << Ulvo::WStringToString(c.key);
    }

    // Spaces around a number are accepted, but "12px" is refused as a whole instead of being read
    // as 12. The "huge" value exceeds a 32-bit int and leaves the default 5 as well.
    const struct
    {
        std::wstring key;
        bool found;
        int value;
    } ints[] = {{L"number", true, -42}, {L"padded", true, 17}, {L"one", true, 1}, {L"suffix", false, 5}, {L"word", false, 5}, {L"huge", false, 5}, {L"empty", false, 5}, {L"absent", false, 5}};
    for (const auto& c : ints)
    {
        int value = 5;
        EXPECT_EQ(c.found, dictionary.GetValue(c.key, value)) << Ulvo::WStringToString(c.key);
        EXPECT_EQ(c.value, value) << Ulvo::WStringToString(c.key);
    }

    std::wstring text = L"default";
    EXPECT_TRUE(dictionary.GetValue(L"Name", text));
    EXPECT_EQ(L"\u6587", text);
    // An empty text counts as found when a string is asked for, although the bool and int lookups
    // refuse it.
    EXPECT_TRUE(dictionary.GetValue(L"empty", text));
    EXPECT_EQ(L"", text);
    // The previous lookup left the text empty, so it is set again to show that a miss doesn't
    // touch it.
    text = L"default";
    EXPECT_FALSE(dictionary.GetValue(L"name", text)); // keys are case-sensitive
    EXPECT_EQ(L"default", text);
}

TEST(ExceptionXML, TextNamesTheDocumentLineAndDescriptionOnlyOnError)
{
    TiXmlDocument broken("broken.xml");
    // The end tag </b> doesn't match <a> and stands on the third line, which is the line number
    // expected in the message.
    broken.Parse("<root>\n<a>\n</b>\n</root>");
    ASSERT_TRUE(broken.Error());
    const Ulvo::ExceptionXML withError("Could not load.", &broken);
    EXPECT_STREQ("Could not load. Error in document broken.xml In line 3. Description: \nError reading end tag.",
                 withError.what());
    // The copy must give the same text as the exception it was made from.
    const Ulvo::ExceptionXML copy(withError);
    EXPECT_STREQ(withError.what(), copy.what());

    TiXmlDocument fine("fine.xml");
    fine.Parse("<root/>");
    ASSERT_FALSE(fine.Error());
    // Without a parse error the message stays as given, just as with a null document or none at
    // all. The temporary lives until the end of the full expression, so its what() pointer is
    // valid for the comparison.
    EXPECT_STREQ("Could not load.", Ulvo::ExceptionXML("Could not load.", &fine).what());
    EXPECT_STREQ("Could not load.", Ulvo::ExceptionXML("Could not load.", nullptr).what());
    EXPECT_STREQ("Could not load.", Ulvo::ExceptionXML("Could not load.").what());
}

namespace
{
// Overrides nothing and so shows the defaults of the base, which reports "Ulvo::IClass" as its
// name.
class PlainClass : public Ulvo::IClass
{
};

class DerivedClass : public Ulvo::IClass
{
public:
    std::string GetNameOfClass() const override { return "Ulvo::FloatPort"; }
    std::string GetNameOfBaseClass() const override { return "Ulvo::DiveDedav::Port"; }
    // Knows its direct base only, so "Ulvo::IClass" is not accepted for this class even though it
    // derives from it in C++.
    bool IsClassDerivedFrom(const std::string& name) const override { return name == "Ulvo::DiveDedav::Port"; }
};
} // namespace

TEST(IClass, DerivedFromOrSameAcceptsItsOwnNameAndItsBases)
{
    const PlainClass plain;
    const DerivedClass derived;
    // The objects are held by reference, which keeps their overrides in effect. A class's own name
    // is accepted even where IsClassDerivedFrom says no, as with "Ulvo::FloatPort" for the derived
    // object.
    const struct
    {
        const Ulvo::IClass& object;
        std::string name;
        bool expected;
    } cases[] = {
        {plain, "Ulvo::IClass", true},
        {plain, "", false},
        {plain, "Ulvo::FloatPort", false},
        {derived, "Ulvo::FloatPort", true},
        {derived, "Ulvo::DiveDedav::Port", true},
        {derived, "Ulvo::IClass", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.object.IsClassDerivedFromOrSame(c.name)) << c.object.GetNameOfClass() << " " << c.name;
}
