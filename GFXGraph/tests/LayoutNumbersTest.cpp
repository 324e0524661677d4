// The save numbers a graph's layout finds its items by: what a user reads when one is missing,
// has no value or names nothing, and the short text other code matches on.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/SaveInfo.h"
#include "GFXGraph/src/BlueprintController.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace
{
using UlvoEditor::DiveDedavEditor::FindPortOwner;
using UlvoEditor::DiveDedavEditor::FindScope;

TEST(LayoutNumbers, AMissingOrEmptyOrUnknownNumberIsNamedWithItsLine)
{
    const struct
    {
        const char* xml; // the element's own line is 1
        bool scope;
        std::string what;
        std::string userText;
    } cases[] = {
        {"<Filter>\n<Other />\n</Filter>", false, "pPortOwnerNode && \"Could not find PortOwnerID XML Node.\\n\"",
         "Line 1: expected an element <PortOwnerID> inside <Filter>; there is none."},
        {"<Filter>\n<PortOwnerID />\n</Filter>", false, "Could not find Attribute \"value\".\n",
         "Line 2: expected the attribute value=\"...\" on <PortOwnerID>; there is none."},
        {"<Filter>\n\n<PortOwnerID value=\"7\" />\n</Filter>", false, "it != sInfo.m_IDToPortOwner.end()",
         "Line 3: <PortOwnerID>: names no item that loaded."},
        {"<Scope>\n<ScopeID />\n</Scope>", true, "Could not find Attribute \"value\".\n",
         "Line 2: expected the attribute value=\"...\" on <ScopeID>; there is none."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        TiXmlDocument document;
        document.Parse(c.xml);
        ASSERT_FALSE(document.Error());
        const Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        try
        {
            if (c.scope)
                FindScope(*document.RootElement(), saveInfo);
            else
                FindPortOwner(*document.RootElement(), saveInfo);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::exception& e)
        {
            EXPECT_EQ(c.what, std::string(e.what()));
            EXPECT_EQ(c.userText, Ulvo::UserText(e));
        }
    }
}
} // namespace
