// Tests of the port annotation tokens and of the hook factories, without a GL context.
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooks.h"

#include "support/FlowGraphTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Ulvo::OpenGL::Detail;
using Items = std::vector<std::string>;

// The search text holds the directive and one space along with the keyword, so a second space or
// another letter case in the source finds nothing.
const std::string Uniform = "#pragma ULVO_PORT_UNIFORM";

// One row of the table: a shader text and the item lists that the tokeniser must find in it.
struct TokenCase
{
    // Printed when the row fails, as the rows share one expectation.
    const char* description;
    std::string text;
    // One inner list for each annotation found, in the order of the text. An empty outer list
    // expects no annotation; an outer list with one empty inner list expects an annotation that
    // has no items.
    PragmaTokens expected;
};

TEST(GLSLPragmaTokens, FollowTheTokeniserRules)
{
    // The tokens keep their quotes, which StripQuotes takes off later. In the row with the missing
    // semicolon, the list opens at the first parenthesis and the next semicolon follows vec4 c, so
    // the last closing parenthesis before it is the one after location = 0. The second item
    // therefore swallows the line break and the start of the layout line.
    const TokenCase cases[] = {
        {"quoted port name", "#pragma ULVO_PORT_UNIFORM(InColor,\"Color In\");", {{"InColor", "\"Color In\""}}},
        {"spaces and tabs trimmed", "#pragma ULVO_PORT_UNIFORM( \tiTime ,\t \"Time\" \t);", {{"iTime", "\"Time\""}}},
        {"line breaks are not trimmed", "#pragma ULVO_PORT_UNIFORM(a,\n\"b\");", {{"a", "\n\"b\""}}},
        {"keyword followed by _ is another keyword", "#pragma ULVO_PORT_UNIFORM_ARRAY(a,b);", {}},
        {"two spaces after #pragma", "#pragma  ULVO_PORT_UNIFORM(a,b);", {}},
        {"case matters", "#pragma ulvo_port_uniform(a,b);", {}},
        {"anywhere in a line", "uniform float a; #pragma ULVO_PORT_UNIFORM(a,\"A\");", {{"a", "\"A\""}}},
        {"text order", Uniform + "(b,\"B\");\n" + Uniform + "(a,\"A\");", {{"b", "\"B\""}, {"a", "\"A\""}}},
        {"extra items kept", Uniform + "(a,b,c,d);", {{"a", "b", "c", "d"}}},
        {"inner empty items count", Uniform + "(a,,b);", {{"a", "", "b"}}},
        {"a trailing comma gives no empty item", Uniform + "(a,b,);", {{"a", "b"}}},
        {"an empty list", Uniform + "();", {{}}},
        {"missing ; runs to the last ) before the next ;",
         Uniform + "(a,\"A\")\nlayout(location = 0) out vec4 c;",
         {{"a", "\"A\")\nlayout(location = 0"}}},
        {"missing ; and no later ;", Uniform + "(a,\"A\")\nfoo(b)", {{"a", "\"A\")\nfoo(b"}}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row.
    for (const TokenCase& c : cases)
        EXPECT_EQ(c.expected, GetTokensFromPragma(c.text, Uniform)) << c.description;
}

TEST(GLSLPragmaTokens, AnnotationsWithTooFewItemsAreSkipped)
{
    // All three readers get the same text, so each must also pass over the annotations of the
    // other two keywords.
    const std::string text = "#pragma ULVO_PORT_UNIFORM();\n"
                             "#pragma ULVO_PORT_UNIFORM(alone);\n"
                             "#pragma ULVO_PORT_UNIFORM(u,\"U\");\n"
                             "#pragma ULVO_PORT_ATTRIBUTE();\n"
                             "#pragma ULVO_PORT_ATTRIBUTE(alone);\n"
                             "#pragma ULVO_PORT_ATTRIBUTE(p,\"P\");\n"
                             "#pragma ULVO_PORT_SURFACE();\n"
                             "#pragma ULVO_PORT_SURFACE(c,\"In\");\n"
                             "#pragma ULVO_PORT_SURFACE(c,\"In\",\"Out\");\n";
    // A uniform needs a variable and a port name: the empty list and the single item are dropped,
    // the pair stays.
    EXPECT_EQ(PragmaTokens({{"u", "\"U\""}}), GetUniformPragmaVariables(text));
    EXPECT_EQ(PragmaTokens({{"p", "\"P\""}}), GetAttributePragmaVariables(text));
    // A surface needs three items, the variable and the names of its input and output port, so the
    // pair that would do for a uniform is dropped here.
    EXPECT_EQ(PragmaTokens({{"c", "\"In\"", "\"Out\""}}), GetSurfacePragmaVariables(text));
}

TEST(GLSLPragmaTokens, PortNamesLoseOuterQuotesOnly)
{
    EXPECT_EQ("Color In", StripQuotes("\"Color In\""));
    EXPECT_EQ("Color In", StripQuotes("Color In"));
    // The input starts with two quotes and ends with one. The whole run at each end goes, not just
    // one matching pair, while the quotes around b stay.
    EXPECT_EQ("a \"b\" c", StripQuotes("\"\"a \"b\" c\""));
    // A text of nothing but quotes ends as an empty name.
    EXPECT_EQ("", StripQuotes("\"\""));
}

TEST(GLSLPortHookFactories, UniformHooksForTheTwelveTypes)
{
    const GLenum types[] = {GL_FLOAT,
                            GL_FLOAT_VEC3,
                            GL_FLOAT_VEC4,
                            GL_INT,
                            GL_SAMPLER_2D,
                            GL_SAMPLER_CUBE,
                            GL_INT_SAMPLER_1D,
                            GL_INT_SAMPLER_2D,
                            GL_INT_SAMPLER_3D,
                            GL_UNSIGNED_INT_SAMPLER_1D,
                            GL_UNSIGNED_INT_SAMPLER_2D,
                            GL_UNSIGNED_INT_SAMPLER_3D};
    for (GLenum type : types)
    {
        // A new uniform hook starts inactive, with -1 for its location, the value GL itself gives
        // for a uniform that has none.
        const auto hook = CreateUniformHook(type);
        EXPECT_EQ(GL_UNIFORM, hook->GetHookType().eHookType);
        EXPECT_EQ(static_cast<int>(type), hook->GetHookType().iType);
        EXPECT_FALSE(hook->bActive);
        EXPECT_EQ(-1, hook->iLocation);
    }
    // Being a sampler is not enough: the float samplers for 1D and 3D are refused although their
    // integer counterparts are accepted above.
    for (GLenum type : {GL_FLOAT_VEC2, GL_BOOL, GL_FLOAT_MAT4, GL_SAMPLER_1D, GL_SAMPLER_3D})
        EXPECT_EQ("Invalid GLSL Uniform Hook-Type", FlowGraphTest::ErrorText<std::runtime_error>(
                                                        [&] { CreateUniformHook(type); }));
}

TEST(GLSLPortHookFactories, AttributeAndSurfaceTypes)
{
    // A selection of scalars, vectors, square and non-square matrices, in single and double
    // precision, that both factories must accept.
    const GLenum accepted[] = {GL_INT, GL_UNSIGNED_INT, GL_FLOAT, GL_DOUBLE,
                               GL_FLOAT_VEC2, GL_INT_VEC4, GL_FLOAT_MAT2, GL_FLOAT_MAT4,
                               GL_FLOAT_MAT2x3, GL_FLOAT_MAT4x3, GL_UNSIGNED_INT_VEC2,
                               GL_UNSIGNED_INT_VEC4, GL_DOUBLE_MAT2, GL_DOUBLE_MAT4x3, GL_DOUBLE_VEC2,
                               GL_DOUBLE_VEC4};
    for (GLenum type : accepted)
    {
        const auto attribute = CreateAttributeHook(type);
        EXPECT_EQ(GL_PROGRAM_INPUT, attribute->GetHookType().eHookType);
        EXPECT_EQ(static_cast<int>(type), attribute->GetHookType().iType);
        // Unlike a uniform hook, an attribute hook is active from the start.
        EXPECT_TRUE(attribute->bActive);
        const auto surface = CreateSurfaceHook(type);
        EXPECT_EQ(GL_PROGRAM_OUTPUT, surface->GetHookType().eHookType);
        // The surface hook holds its type twice, as the iType of its hook type and as eType, and
        // the two must agree.
        EXPECT_EQ(type, surface->eType);
    }
    // Here the two factories differ: the boolean types are refused for attributes but accepted for
    // surfaces.
    for (GLenum type : {GL_BOOL, GL_BOOL_VEC2, GL_BOOL_VEC4})
    {
        EXPECT_EQ("Invalid GLSL Attribute Hook-Type",
                  FlowGraphTest::ErrorText<std::runtime_error>([&] { CreateAttributeHook(type); }));
        EXPECT_EQ(static_cast<int>(type), CreateSurfaceHook(type)->GetHookType().iType);
    }
    // Both factories refuse these types, each with a message of its own.
    for (GLenum type : {GLenum(GL_SAMPLER_2D), GLenum(GL_UNSIGNED_BYTE), GLenum(0x8B70)})
    {
        EXPECT_EQ("Invalid GLSL Attribute Hook-Type",
                  FlowGraphTest::ErrorText<std::runtime_error>([&] { CreateAttributeHook(type); }));
        EXPECT_EQ("Invalid GLSL Surface Hook-Type",
                  FlowGraphTest::ErrorText<std::runtime_error>([&] { CreateSurfaceHook(type); }));
    }
}

// The factories make hooks without ports. Until AddPort fills the port handles, a call that
// reaches for a port must throw instead of following a null handle; one such call is tried on each
// kind of hook.
TEST(GLSLPortHooks, HooksWithoutPortsThrowOnActivation)
{
    for (int type : {GL_FLOAT, GL_SAMPLER_2D})
        EXPECT_EQ("Null pointer exception in PortHandle",
                  FlowGraphTest::ErrorText<std::runtime_error>([&] { CreateUniformHook(type)->Activate(); }));
    EXPECT_EQ("Null pointer exception in PortHandle",
              FlowGraphTest::ErrorText<std::runtime_error>([] { CreateAttributeHook(GL_FLOAT)->Deactivate(); }));
    EXPECT_EQ("Null pointer exception in PortHandle",
              FlowGraphTest::ErrorText<std::runtime_error>([] { CreateSurfaceHook(GL_FLOAT_VEC4)->Forward(); }));
}

// A surface hook whose port was made optional by Deactivate: Activate makes only the input required.
TEST(GLSLPortHooks, SurfaceActivationLeavesTheOutputOptional)
{
    // Declared first and so destroyed last: the filter is built on the core and must go before it.
    Ulvo::Core core;
    FlowGraphTest::PlainFilter filter(core, "Filter");
    auto hook = CreateSurfaceHook(GL_FLOAT_VEC4);
    using PortClass = GenericGLSLPortSurfaceHook::PortClass;
    using Ulvo::DiveDedav::PortSettings;
    using Ulvo::DiveDedav::PortType;
    // AddPort takes over the new port and fills the hook's handle, through which Deactivate and
    // Activate then reach it.
    filter.AddPort(hook->hPortIn, std::unique_ptr<Ulvo::DiveDedav::Port>(
                                      new PortClass(PortSettings(PortType::Receiving, "In", false))));
    filter.AddPort(hook->hPortOut, std::unique_ptr<Ulvo::DiveDedav::Port>(
                                       new PortClass(PortSettings(PortType::Source, "Out", false))));
    // Sets both ports to optional, which gives Activate a known state to start from.
    hook->Deactivate();
    EXPECT_TRUE(hook->hPortIn->IsOptional());
    EXPECT_TRUE(hook->hPortOut->IsOptional());
    hook->Activate();
    EXPECT_FALSE(hook->hPortIn->IsOptional());
    EXPECT_TRUE(hook->hPortOut->IsOptional());
}
} // namespace
