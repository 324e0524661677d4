// The flat hash map against std::unordered_map: random inserts, finds and erases with a hash that
// spreads the keys, one that piles them on a few homes, and one that puts every key on the last
// slot of the table, so that erasing shifts runs that wrap around its end.
#include "DiveDedav/FlatHashMapT.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace
{
using Key = std::uintptr_t;

struct Spread
{
    std::uint64_t operator()(Key key) const { return key; }
};
struct FewHomes
{
    std::uint64_t operator()(Key key) const { return key % 7; }
};
// The last of the 16 slots the table starts with; it keeps them while it holds at most 12 keys.
struct LastSlot
{
    std::uint64_t operator()(Key) const { return 15; }
};

template <typename H>
void CompareWithTheStandardMap(Key keys, int steps, unsigned int seed)
{
    SCOPED_TRACE(testing::Message() << keys << " keys, seed " << seed);
    Ulvo::FlatHashMapT<Key, int, H> flat;
    std::unordered_map<Key, int> reference;
    std::mt19937 random(seed);
    for (int step = 0; step < steps; ++step)
    {
        const Key key = 1 + random() % keys;
        switch (random() % 3)
        {
        case 0:
            flat.Insert(key) = step;
            reference[key] = step;
            break;
        case 1:
            ASSERT_EQ(reference.erase(key) == 1, flat.Erase(key)) << "step " << step;
            break;
        default:
            const int* found = flat.Find(key);
            const auto expected = reference.find(key);
            ASSERT_EQ(expected != reference.end(), found != nullptr) << "step " << step;
            if (found)
            {
                ASSERT_EQ(expected->second, *found) << "step " << step;
            }
        }
        ASSERT_EQ(reference.size(), flat.Size()) << "step " << step;
    }
    for (Key key = 1; key <= keys; ++key)
        EXPECT_EQ(reference.count(key) != 0, flat.Find(key) != nullptr) << "key " << key;
    size_t visited = 0;
    flat.ForEach([&](Key key, int value) {
        ++visited;
        EXPECT_EQ(reference.at(key), value);
    });
    EXPECT_EQ(reference.size(), visited);

    flat.Clear();
    EXPECT_EQ(0u, flat.Size());
    EXPECT_EQ(nullptr, flat.Find(1));
    flat.Insert(1) = 5;
    ASSERT_NE(nullptr, flat.Find(1));
    EXPECT_EQ(5, *flat.Find(1));
}

TEST(FlatHashMapTest, AgreesWithTheStandardMapThroughInsertsFindsAndErases)
{
    CompareWithTheStandardMap<Spread>(5000, 60000, 1);
    CompareWithTheStandardMap<FewHomes>(600, 20000, 2);
    CompareWithTheStandardMap<LastSlot>(12, 3000, 3);
}

TEST(FlatHashMapTest, TheEmptyKeyIsNoKey)
{
    Ulvo::FlatHashMapT<Key, int, Spread> flat;
    flat.Insert(3) = 1;
    EXPECT_EQ(nullptr, flat.Find(0));
    EXPECT_FALSE(flat.Erase(0));
    EXPECT_EQ(1u, flat.Size());
}
} // namespace
