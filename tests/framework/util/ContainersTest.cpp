/*
 * Checks the containers' contents together with their capacities and owner counts, since wasted
 * blocks or leftover references would not show in the contents.
 */
#include "framework/util/Blob.h"
#include "framework/util/HashTable.h"
#include "framework/util/Map.h"
#include "framework/util/String.h"

#include <gmock/gmock.h>

using Ints = Util::Array<int>;

TEST(Array, GrowsByHalfUpToALimit)
{
    // Growth adds half the capacity, at least the step of 8 and at most 65536: 1 becomes 9, 12
    // becomes 18, 200000 becomes 265536.
    const int cases[][2] = {{0, 8}, {1, 9}, {8, 12}, {12, 18}, {131072, 196608}, {200000, 265536}};
    for (const auto& [full, grown] : cases) {
        Ints array(full, 8);
        for (int i = 0; i <= full; ++i)
            array.Append(i);
        EXPECT_EQ(array.Capacity(), grown);
        EXPECT_EQ(array.Back(), full);
    }
}

TEST(Array, InsertsErasesAndCopies)
{
    Ints array{1, 3, 5, 7, 9, 11, 13, 15};
    EXPECT_EQ(array.InsertSorted(5), 3);
    // The argument comes from the array itself, so shifting the elements must not change it before
    // it is stored.
    array.Insert(0, array.Back());
    array.EraseIndex(1);
    EXPECT_EQ(array, (Ints{15, 3, 5, 5, 7, 9, 11, 13, 15}));

    Ints roomy(100, 4);
    roomy = array;
    EXPECT_EQ(roomy, array);
    EXPECT_EQ(roomy.Capacity(), 100);
    EXPECT_EQ(Ints(array).Capacity(), 12);
}

TEST(Array, LetsGoOfWhatItNoLongerHolds)
{
    const auto shared = std::make_shared<int>();
    Util::Array<std::shared_ptr<int>> array{shared, shared};
    // The vacated slot must drop its pointer too: shared and one element leave 2.
    array.EraseIndex(1);
    EXPECT_EQ(shared.use_count(), 2);
    array.Clear();
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(Map, StaysSortedKeepsRepeatsAndNeverInsertsOnLookUp)
{
    Util::Map<int, int> map;
    EXPECT_EQ(map.FindIndex(1), -1);
    int arrival = 0;
    // Numbering the arrivals shows that equal keys keep their order: 5 holds 1, then 3.
    for (const int key : {5, 1, 5, 9, 3})
        map.Add(key, ++arrival);
    EXPECT_EQ(map[4], 0);
    EXPECT_EQ(map[5], 1);
    EXPECT_EQ(map.KeysAs(), (Ints{1, 3, 5, 5, 9}));
    EXPECT_EQ(map.ValuesAs(), (Ints{2, 5, 1, 3, 4}));
}

TEST(HashTable, FindsAndErasesAmongCollisions)
{
    // A table this small makes the 40 keys collide.
    Util::HashTable<Util::String, int> table(3);
    for (int i = 0; i < 40; ++i)
        table.Add(std::to_string(i), i);
    table.Erase("7");
    table.Erase("absent");
    EXPECT_EQ(table.Size(), 39);
    EXPECT_EQ(table.Content().Size(), 39);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(table[std::to_string(i)], i == 7 ? 0 : i);
}

TEST(Blob, ComparesBySizeFirstAndReusesItsBlock)
{
    Util::Blob large("aaaa", 4);
    const Util::Blob small("zz", 2);
    // Size decides first: 4 bytes beat 2 although 'a' sorts before 'z'.
    EXPECT_EQ(large.BinaryCompare(small), 1);
    large = small;
    EXPECT_EQ(large, small);
    EXPECT_EQ(large.AllocatedSize(), 4);
}
