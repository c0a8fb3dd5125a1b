#include "service/database/PathBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using service::PathBytes;

namespace {

// What the paths hold, as a plain ordered map of the same keeps it.
void expectSame(PathBytes& paths, const std::map<std::string, size_t>& expected, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const size_t* found = paths.find(name);
        const auto known = expected.find(name);
        ASSERT_EQ(found != nullptr, known != expected.end()) << name;
        if (found)
            EXPECT_EQ(*found, known->second) << name;
    }
    EXPECT_EQ(paths.empty(), expected.empty());
}

} // namespace

// Paths added, replaced and removed, one at a time and by their start, in a block and past it into the tree, hold
// what an ordered map of the same holds, and each removal by a start tells the length of each path it removes.
TEST(PathBytes, HoldsWhatAnOrderedMapHoldsInTheBlockAndPastIt)
{
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (const char* group : {"/item", "/item/ii7", "/quest", "/stack_item/ii100", "/stack_item/ii10"})
        for (int key = 0; key < 12; ++key)
            names.push_back(std::string(group) + '/' + std::to_string(key));
    names.push_back("");
    // Within the block, up to its end, and past it.
    for (const size_t most : {PathBytes::kMostInBlock / 2, PathBytes::kMostInBlock, names.size()}) {
        SCOPED_TRACE(most);
        PathBytes paths;
        std::map<std::string, size_t> expected;
        size_t mostHeld = 0;
        for (int step = 0; step < 4000; ++step) {
            const std::string& name = names[random() % names.size()];
            const unsigned kind = random() % 16;
            if (kind == 0) {
                EXPECT_EQ(paths.erase(name), expected.erase(name) == 1);
            } else if (kind == 1) {
                const std::string start = name.substr(0, name.rfind('/') + 1);
                size_t told = 0;
                size_t removed = 0;
                paths.eraseStartingWith(start, [&](size_t length) { told += length; });
                for (auto entry = expected.lower_bound(start);
                     entry != expected.end() && entry->first.starts_with(start);) {
                    removed += entry->first.size();
                    entry = expected.erase(entry);
                }
                EXPECT_EQ(told, removed);
            } else if (expected.size() < most || expected.contains(name)) {
                const size_t bytes = random() % 1000;
                EXPECT_EQ(paths.assign(name, bytes), !expected.contains(name));
                expected[name] = bytes;
            }
            mostHeld = std::max(mostHeld, expected.size());
            expectSame(paths, expected, names);
            if (testing::Test::HasFailure())
                return;
        }
        EXPECT_GE(mostHeld, std::min(most, PathBytes::kMostInBlock + 1));
    }
}

// Filled to one path short of the block, to its end and one past it, and emptied again one by one: each path is found
// with its own number at every step, and the last removal leaves it empty, as it does when all go by their start.
TEST(PathBytes, EachPathStaysFoundPastTheBlockAndAsTheyAreRemoved)
{
    for (const size_t count : {PathBytes::kMostInBlock - 1, PathBytes::kMostInBlock, PathBytes::kMostInBlock + 1}) {
        SCOPED_TRACE(count);
        for (const bool byStart : {false, true}) {
            PathBytes paths;
            std::vector<std::string> names;
            // Added out of their order, so that each lands among those before it.
            for (size_t key = 0; key < count; ++key)
                names.push_back("/item/" + std::to_string((key * 7) % count));
            for (size_t added = 0; added < count; ++added) {
                EXPECT_TRUE(paths.assign(names[added], added));
                for (size_t held = 0; held <= added; ++held) {
                    const size_t* found = paths.find(names[held]);
                    ASSERT_NE(found, nullptr) << names[held];
                    EXPECT_EQ(*found, held);
                }
            }
            EXPECT_FALSE(paths.assign(names.front(), 1000));
            EXPECT_EQ(*paths.find(names.front()), 1000u);
            if (byStart) {
                size_t told = 0;
                paths.eraseStartingWith("/item/", [&](size_t length) { told += length; });
                size_t lengths = 0;
                for (const std::string& name : names)
                    lengths += name.size();
                EXPECT_EQ(told, lengths);
            } else {
                for (size_t removed = 0; removed < count; ++removed) {
                    EXPECT_TRUE(paths.erase(names[removed]));
                    EXPECT_FALSE(paths.erase(names[removed]));
                    EXPECT_EQ(paths.find(names[removed]), nullptr);
                    for (size_t held = removed + 1; held < count; ++held)
                        ASSERT_NE(paths.find(names[held]), nullptr) << names[held];
                }
            }
            EXPECT_TRUE(paths.empty());
            for (const std::string& name : names)
                EXPECT_EQ(paths.find(name), nullptr) << name;
        }
    }
}
