// The generic deferred renderer's generated program text: whole sources for an empty list and for
// one normal, the lines each modifier and type give, renumbering, names taken verbatim, and the
// two refusals of stored values outside the tables.
#include "Plugins/Divededav/GLFilterPack/src/common/DeferredAttribute.h"
#include "support/ErrorText.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace DivededavGLFilterPack;

// Compares the text that GenerateDeferredVertexSource and GenerateDeferredFragmentSource return
// for an attribute list with text written out here. Attribute makes one value and List turns such
// values into the list the generators take; Join builds a whole expected source from lines, while
// Lines splits a generated one so that single lines can be checked. The tests share just the
// constant line tables and change none of them, so they can run in any order. The last test leaves
// the generators aside and checks the type, modifier and interpolation tables.
const std::string Slashes(74, '/');

// Ends every line with a newline, the last one too, so a whole-source comparison also requires the
// generated text to end with a newline after its closing brace.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

using UlvoTest::Lines;

bool HasLine(const std::string& text, const std::string& line)
{
    // The text is split first so that a whole line has to match, leading tab included; a longer
    // line that merely contains the wanted text does not count.
    const std::vector<std::string> lines = Lines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Copies each value into a heap object of its own, so a caller's values, such as the rows of a
// case table, stay as they are when the list is changed.
DeferredAttributeList List(const std::vector<DeferredAttribute>& attributes)
{
    DeferredAttributeList list;
    for (const DeferredAttribute& attribute : attributes)
        list.push_back(std::make_unique<DeferredAttribute>(attribute));
    return list;
}

// Stores the numbers without any range check, which is what lets the refusal test below make
// attributes with modifier -1 or type 0.
DeferredAttribute Attribute(const std::string& name, GLenum type, int modifier, int interpolation = 0)
{
    DeferredAttribute attribute;
    attribute.strAttributeName = name;
    attribute.eAttributeType = type;
    attribute.eAttributeModifier = modifier;
    attribute.eAttributeInterpolation = interpolation;
    return attribute;
}

// The vertex source's lines from the banner of the inputs to the position input (never changed
// by the list).
const std::vector<std::string> UniformLines = {Slashes,
                                               "// input variables",
                                               Slashes,
                                               "layout( location = 0 ) uniform mat4 WorldMatrix;",
                                               "layout( location = 1 ) uniform mat4 ViewMatrix;",
                                               "layout( location = 3 ) uniform mat4 ModelViewMatrix;",
                                               "layout( location = 2 ) uniform mat4 ProjectionMatrix;",
                                               "layout( location = 4 ) uniform mat4 ModelViewProjectionMatrix;",
                                               "layout( location = 5 ) uniform mat3 NormalMatrixWS;",
                                               "layout( location = 6 ) uniform mat3 NormalMatrixVS;",
                                               "layout( location = 7 ) uniform float FloatModifier;",
                                               "",
                                               "layout( location = 0 ) in vec3 Position;"};

// Ends with the "Other output" banner because the out block comes right after it when there are
// attributes; with an empty list the vertex shader banner follows directly. Slashes has to stay
// defined above these tables: constants at namespace scope in one file are initialised from top to
// bottom, and the tables copy its text.
const std::vector<std::string> PerVertexLines = {
    "", Slashes, "// Specify exactly what the gl_PerVertex output contains", Slashes, "out gl_PerVertex", "{",
    "\tvec4 gl_Position;", "};", Slashes, "// Other output", Slashes};

// Appends the parts in the order given and adds nothing between them, so blank lines and banners
// must be present in the parts themselves.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(DeferredAttributeSourceTest, AnEmptyListGivesPositionsOnlyAndNoFragmentStage)
{
    const DeferredAttributeList empty;
    const std::string expected = Join(Concat({{"// Generic deferred rendering: vertex stage", "#version 430 core",
                                               "#pragma ULVO_PORT_ATTRIBUTE(Position,\"Positions\");"},
                                              UniformLines,
                                              PerVertexLines,
                                              {Slashes, "// Vertex-Shader", Slashes, "void main()", "{",
                                               "\tgl_Position = ModelViewProjectionMatrix * vec4( Position, 1.0 );",
                                               "}"}}));
    EXPECT_EQ(expected, GenerateDeferredVertexSource(empty));
    // With no attributes there is nothing for a fragment to write, and the result is an empty
    // string rather than a program with an empty main.
    EXPECT_EQ("", GenerateDeferredFragmentSource(empty));
}

TEST(DeferredAttributeSourceTest, AWorldSpaceNormalIsTransformedAndNormalised)
{
    // Modifier 6 on a vec3 is the one pairing in these tests whose fragment line calls normalize;
    // the same modifier on a vec4, and modifier 7 on a vec3, are passed through unchanged.
    const DeferredAttributeList list = List({Attribute("Normals", GL_FLOAT_VEC3, 6)});
    const std::string vertex = Join(Concat({{"// Generic deferred rendering: vertex stage", "#version 430 core",
                                             "#pragma ULVO_PORT_ATTRIBUTE(Position,\"Positions\");",
                                             "#pragma ULVO_PORT_ATTRIBUTE(Attribute_0,\"Normals\");"},
                                            UniformLines,
                                            {"layout( location = 1 ) in vec3 Attribute_0;"},
                                            PerVertexLines,
                                            {"out block", "{", "\tvec3 Attribute_0;", "} Out;", Slashes,
                                             "// Vertex-Shader", Slashes, "void main()", "{",
                                             "\tOut.Attribute_0 = NormalMatrixWS * Attribute_0;",
                                             "\tgl_Position = ModelViewProjectionMatrix * vec4( Position, 1.0 );",
                                             "}"}}));
    const std::string fragment = Join({"// Generic deferred rendering: fragment stage",
                                       "#version 430 core",
                                       "#pragma ULVO_PORT_SURFACE(o_FragAttribute_0,\"Normals-Target\",\"Normals\");",
                                       Slashes,
                                       "// Incoming data",
                                       Slashes,
                                       "in block",
                                       "{",
                                       "\tvec3 Attribute_0;",
                                       "} In;",
                                       Slashes,
                                       "// output variables",
                                       Slashes,
                                       "layout ( location = 0 ) out vec3 o_FragAttribute_0;",
                                       Slashes,
                                       "// Fragment Shader",
                                       Slashes,
                                       "void main()",
                                       "{",
                                       "\to_FragAttribute_0 = normalize( In.Attribute_0 );",
                                       "}"});
    EXPECT_EQ(vertex, GenerateDeferredVertexSource(list));
    EXPECT_EQ(fragment, GenerateDeferredFragmentSource(list));
}

// One modifier applied to one type, with the lines that main of each stage should then hold for a
// single attribute at index 0.
struct ModifierCase
{
    const char* name;
    GLenum type;
    int modifier;
    std::vector<std::string> vertexLines; // the lines of main before gl_Position
    // The one statement expected in the fragment stage's main, with its leading tab.
    std::string fragmentLine;
};

// The type matters as well as the modifier. Modifier 4 on a vec3 needs two lines, since the value
// is widened to a vec4 with w = 1 and divided by the resulting w, while a vec4 is multiplied
// directly. An empty vertexLines means that main holds the gl_Position line alone.
const std::vector<ModifierCase> ModifierCases = {
    {"None", GL_FLOAT_VEC2, 0, {"\tOut.Attribute_0 = Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"World", GL_FLOAT_VEC4, 1, {"\tOut.Attribute_0 = WorldMatrix * Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"ViewStoredOnly", GL_FLOAT_VEC4, 2, {"\tOut.Attribute_0 = ViewMatrix * Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"Projection", GL_FLOAT_VEC4, 3, {"\tOut.Attribute_0 = ProjectionMatrix * Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"ModelViewOfVec3Divides",
     GL_FLOAT_VEC3,
     4,
     {"\tvec4 vTemp_0 = ModelViewMatrix * vec4( Attribute_0, 1.0 );", "\tOut.Attribute_0 = vTemp_0.xyz / vTemp_0.w;"},
     "\to_FragAttribute_0 = In.Attribute_0;"},
    {"ModelViewOfVec4", GL_FLOAT_VEC4, 4, {"\tOut.Attribute_0 = ModelViewMatrix * Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"ModelViewOfFloatNothing", GL_FLOAT, 4, {}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"ModelViewOfVec2Nothing", GL_FLOAT_VEC2, 4, {}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"ModelViewProjection", GL_FLOAT_VEC4, 5, {"\tOut.Attribute_0 = ModelViewProjectionMatrix * Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"WorldNormalOfVec4NotNormalised", GL_FLOAT_VEC4, 6, {"\tOut.Attribute_0 = NormalMatrixWS * Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"ViewNormalNotNormalised", GL_FLOAT_VEC3, 7, {"\tOut.Attribute_0 = NormalMatrixVS * Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
    {"Deformation", GL_FLOAT, 8, {"\tOut.Attribute_0 = FloatModifier * Attribute_0;"}, "\to_FragAttribute_0 = In.Attribute_0;"},
};

TEST(DeferredAttributeSourceTest, EachModifierAndTypeGivesItsLines)
{
    for (const ModifierCase& c : ModifierCases)
    {
        SCOPED_TRACE(c.name);
        const DeferredAttributeList list = List({Attribute("A", c.type, c.modifier)});
        const std::vector<std::string> vertex = Lines(GenerateDeferredVertexSource(list));
        const auto main = std::find(vertex.begin(), vertex.end(), "void main()");
        // Stops the test here if main is missing; the iterator arithmetic on the next line would
        // otherwise run past the end of the vector.
        ASSERT_NE(vertex.end(), main);
        // Skips "void main()" and the opening brace at the front, and the gl_Position line and the
        // closing brace at the back. For the vec3 case of modifier 4 the source ends in six lines
        // from main on, which leaves the two lines of the table; for the float case it ends in
        // four, which leaves none.
        const std::vector<std::string> body(main + 2, vertex.end() - 2);
        EXPECT_EQ(c.vertexLines, body);
        const std::vector<std::string> fragment = Lines(GenerateDeferredFragmentSource(list));
        // The size is unsigned, so with fewer than two lines the subtraction below would wrap
        // round to a huge index.
        ASSERT_LE(2u, fragment.size());
        // The last line is the closing brace, so the one before it is the assignment to the
        // output.
        EXPECT_EQ(c.fragmentLine, fragment[fragment.size() - 2]);
    }
}

TEST(DeferredAttributeSourceTest, IndicesFollowListPositionsAfterARemoval)
{
    DeferredAttributeList list = List({Attribute("Positions2", GL_FLOAT_VEC3, 1), Attribute("Normals", GL_FLOAT_VEC3, 6),
                                       Attribute("UV", GL_FLOAT_VEC2, 0)});
    // Moves "Normals" from index 1 to 0 and "UV" from 2 to 1. The vertex input of "UV" therefore
    // goes from location 3 to 2, and its fragment output from location 2 to 1.
    list.erase(list.begin());
    const std::string vertex = GenerateDeferredVertexSource(list);
    const std::string fragment = GenerateDeferredFragmentSource(list);
    for (const char* line : {"#pragma ULVO_PORT_ATTRIBUTE(Attribute_0,\"Normals\");",
                             "#pragma ULVO_PORT_ATTRIBUTE(Attribute_1,\"UV\");",
                             "layout( location = 1 ) in vec3 Attribute_0;", "layout( location = 2 ) in vec2 Attribute_1;",
                             "\tvec3 Attribute_0;", "\tvec2 Attribute_1;",
                             "\tOut.Attribute_0 = NormalMatrixWS * Attribute_0;",
                             "\tOut.Attribute_1 = Attribute_1;"})
        EXPECT_TRUE(HasLine(vertex, line)) << line;
    // This is the line "UV" would have if it had kept the index from before the removal.
    EXPECT_FALSE(HasLine(vertex, "layout( location = 3 ) in vec2 Attribute_2;"));
    for (const char* line : {"#pragma ULVO_PORT_SURFACE(o_FragAttribute_0,\"Normals-Target\",\"Normals\");",
                             "#pragma ULVO_PORT_SURFACE(o_FragAttribute_1,\"UV-Target\",\"UV\");",
                             "layout ( location = 0 ) out vec3 o_FragAttribute_0;",
                             "layout ( location = 1 ) out vec2 o_FragAttribute_1;",
                             "\to_FragAttribute_0 = normalize( In.Attribute_0 );",
                             "\to_FragAttribute_1 = In.Attribute_1;"})
        EXPECT_TRUE(HasLine(fragment, line)) << line;
    EXPECT_EQ(std::string::npos, vertex.find("Positions2"));
}

TEST(DeferredAttributeSourceTest, NamesAreTakenVerbatimAndInterpolationChangesNothing)
{
    // An empty name is neither refused nor replaced, so the target's name shrinks to the bare
    // suffix "-Target".
    const DeferredAttributeList unnamed = List({Attribute("", GL_FLOAT_VEC3, 0)});
    EXPECT_TRUE(HasLine(GenerateDeferredVertexSource(unnamed), "#pragma ULVO_PORT_ATTRIBUTE(Attribute_0,\"\");"));
    EXPECT_TRUE(HasLine(GenerateDeferredFragmentSource(unnamed),
                        "#pragma ULVO_PORT_SURFACE(o_FragAttribute_0,\"-Target\",\"\");"));

    // One attribute that is normalised in the fragment stage and one that is passed through, so
    // both forms of output line are compared.
    const DeferredAttributeList smooth = List({Attribute("N", GL_FLOAT_VEC3, 6, 0), Attribute("C", GL_FLOAT_VEC4, 0, 0)});
    // 7 lies beyond the three interpolation names that the table test lists, which shows that this
    // stored value is not range checked, unlike the type and the modifier.
    for (int interpolation : {1, 2, 7})
    {
        const DeferredAttributeList other =
            List({Attribute("N", GL_FLOAT_VEC3, 6, interpolation), Attribute("C", GL_FLOAT_VEC4, 0, interpolation)});
        EXPECT_EQ(GenerateDeferredVertexSource(smooth), GenerateDeferredVertexSource(other)) << interpolation;
        EXPECT_EQ(GenerateDeferredFragmentSource(smooth), GenerateDeferredFragmentSource(other)) << interpolation;
    }
}

TEST(DeferredAttributeSourceTest, StoredValuesOutsideTheTablesAreRefusedTypesFirst)
{
    struct Case
    {
        const char* name;
        std::vector<DeferredAttribute> attributes;
        std::string vertexError;
        std::string fragmentError; // empty: the fragment source is made
    };
    // In the last case the first attribute has a bad modifier, 12, and the second a bad type, 0.
    // The type's message wins, so the types of the whole list must be looked up before a modifier
    // is refused; handling one attribute completely before the next would report the modifier
    // instead.
    const std::vector<Case> cases = {
        {"UnknownType", {Attribute("A", GL_INT, 0)}, "Invalid Attribute Type", "Invalid Attribute Type"},
        {"ModifierAboveEight", {Attribute("A", GL_FLOAT_VEC3, 9)}, "Invalid Modifier.", ""},
        {"NegativeModifier", {Attribute("A", GL_FLOAT_VEC3, -1)}, "Invalid Modifier.", ""},
        {"TypeOfALaterAttributeBeforeAnEarlierModifier",
         {Attribute("A", GL_FLOAT_VEC3, 12), Attribute("B", 0u, 0)},
         "Invalid Attribute Type",
         "Invalid Attribute Type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DeferredAttributeList list = List(c.attributes);
        EXPECT_EQ(c.vertexError,
                  UlvoTest::ErrorText<std::runtime_error>([&] { (void)GenerateDeferredVertexSource(list); }));
        if (c.fragmentError.empty())
        {
            // A modifier outside 0 to 8 does not stop the fragment stage, so the same list can
            // fail for one generator and pass for the other.
            EXPECT_NO_THROW((void)GenerateDeferredFragmentSource(list));
        }
        else
        {
            EXPECT_EQ(c.fragmentError,
                      UlvoTest::ErrorText<std::runtime_error>([&] { (void)GenerateDeferredFragmentSource(list); }));
        }
    }
}

TEST(DeferredAttributeSourceTest, TheTablesAsThePaneShowsThem)
{
    // A new attribute starts as a vec3: 35665 is the value of GL_FLOAT_VEC3, the third row of the
    // type table, with no modifier and the first interpolation.
    DeferredAttribute fresh;
    EXPECT_EQ(static_cast<GLenum>(35665), fresh.eAttributeType);
    EXPECT_EQ(0, fresh.eAttributeModifier);
    EXPECT_EQ(0, fresh.eAttributeInterpolation);

    std::vector<std::string> types;
    for (const DeferredAttributeTypeRow& row : DeferredAttributeTypes())
        types.push_back(std::to_string(row.m_Value) + " " + row.m_sGLName + " " + row.m_sGLSLName);
    EXPECT_EQ((std::vector<std::string>{"5126 GL_FLOAT float", "35664 GL_VEC2 vec2", "35665 GL_VEC3 vec3",
                                        "35666 GL_VEC4 vec4"}),
              types);
    std::vector<std::string> modifiers;
    for (const DeferredAttributeModifierEntry& entry : DeferredAttributeModifiers())
        modifiers.push_back(std::string(entry.m_sLabel) + " " + std::to_string(entry.m_iValue));
    // The order of the entries is not the order of their values: "ModelView Matrix" stands at
    // index 2 with value 4, ahead of "Projection Matrix" with value 3. Code that takes an index
    // for a stored value would pick the wrong matrix.
    EXPECT_EQ((std::vector<std::string>{"None 0", "World Matrix 1", "ModelView Matrix 4", "Projection Matrix 3",
                                        "ModelViewProjection Matrix 5", "Normal Matrix (Worldspace) 6",
                                        "Normal Matrix (Viewspace) 7", "Float Deformation 8"}),
              modifiers);
    EXPECT_EQ((std::vector<std::string>{"smooth", "noperspective", "flat"}), DeferredAttributeInterpolations());
    // There are eight entries, so the index 8, one past the last, means that the value was not
    // found. A stored 2 is still accepted by the vertex generator, as the row "ViewStoredOnly"
    // above shows.
    EXPECT_EQ(8u, DeferredAttributeModifierIndexOf(2)) << "the view matrix is not offered";
    // The same convention for types: the table has four rows, and 4 says that GL_INT is not among
    // them.
    EXPECT_EQ(4u, DeferredAttributeTypeRowOf(GL_INT));
}
} // namespace
