// The record of the canvases' view geometry: the views moved since a count of changes, in order,
// until a box comes or goes or more changes pass than it keeps; then none from before are known.
#include "GFXGraph/src/BaseView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using UlvoEditor::DiveDedavEditor::BlueprintViewChild;
using UlvoEditor::DiveDedavEditor::ViewGeometry;
using Views = std::vector<const BlueprintViewChild*>;

// The record only compares the addresses of the views it keeps: no view need exist.
const BlueprintViewChild* View(std::uintptr_t number)
{
    return reinterpret_cast<const BlueprintViewChild*>(number * 64);
}

Views MovedSince(unsigned long count, bool& known)
{
    Views views;
    known = ViewGeometry::Changes().ViewsChangedSince(count, views);
    return views;
}

TEST(ViewGeometry, GivesTheViewsMovedSinceACountUntilABoxComesOrGoesOrTooManyPass)
{
    ViewGeometry& changes = ViewGeometry::Changes();
    bool known = false;
    changes.Reshaped();
    const unsigned long start = changes.GetCount();
    changes.Moved(View(1));
    changes.Moved(View(2));
    changes.Moved(View(1));
    EXPECT_EQ(start + 3, changes.GetCount());
    EXPECT_EQ((Views{View(1), View(2), View(1)}), MovedSince(start, known));
    EXPECT_TRUE(known);
    EXPECT_EQ((Views{View(1)}), MovedSince(start + 2, known));
    EXPECT_TRUE(known);
    EXPECT_EQ(Views(), MovedSince(changes.GetCount(), known));
    EXPECT_TRUE(known);

    // A box comes or goes: the moves before it are no longer known, those after it are.
    changes.Reshaped();
    const unsigned long reshaped = changes.GetCount();
    changes.Moved(View(3));
    MovedSince(start, known);
    EXPECT_FALSE(known);
    MovedSince(reshaped - 1, known);
    EXPECT_FALSE(known);
    EXPECT_EQ((Views{View(3)}), MovedSince(reshaped, known));
    EXPECT_TRUE(known);

    // Moves upon moves: at some point those since the last box are forgotten; the ones after
    // that point are known again, in order.
    const unsigned long before = changes.GetCount();
    unsigned long forgottenAt = 0;
    for (std::uintptr_t i = 0; i < 100000 && !forgottenAt; ++i)
    {
        changes.Moved(View(10 + i));
        MovedSince(before, known);
        if (!known)
            forgottenAt = changes.GetCount();
    }
    ASSERT_NE(0u, forgottenAt);
    // A drag of many views moves each with its boxes: the record keeps at least a thousand moves.
    EXPECT_GT(forgottenAt - before, 1000u);
    changes.Moved(View(5));
    changes.Moved(View(6));
    EXPECT_EQ((Views{View(5), View(6)}), MovedSince(forgottenAt, known));
    EXPECT_TRUE(known);
    EXPECT_EQ((Views{View(6)}), MovedSince(forgottenAt + 1, known));
    EXPECT_TRUE(known);
}
} // namespace
