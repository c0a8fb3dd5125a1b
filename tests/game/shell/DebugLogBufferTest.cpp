/*
 * Exercises the log buffer that feeds an on-screen list of slots and a text dump. A written line
 * goes to both: cut into pieces that fit a slot for the list, and whole into a ring for the dump.
 * takePending() hands over the slots changed since the last call and clears them, so each check of
 * pending lines uses them up. Filters act before either store is touched.
 */
#include "game/shell/debug/DebugLogBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

constexpr auto kInfo = DebugLogType::Info;
constexpr auto kDb = SubDebugLogType::DB;
// Bytes left in a slot after the five of "[DB] ".
constexpr std::size_t kRoomAfterDbHead = 60;

std::vector<std::string> pendingTexts(DebugLogBuffer& log)
{
    std::vector<std::string> texts;
    for (const auto& line : log.takePending())
        texts.push_back(line.text);
    return texts;
}

TEST(DebugLogBuffer, LongLinesGoOnInTheNextSlotWithoutCuttingACharacter)
{
    const std::string full(kRoomAfterDbHead, 'a');
    const std::string nearlyFull(kRoomAfterDbHead - 1, 'a');
    const struct {
        std::string text;
        std::vector<std::string> slots;
    } cases[] = {
        {"", {"[DB] "}},
        {full, {"[DB] " + full}},
        {full + "%s", {"[DB] " + full, "[DB] %s"}},
        {nearlyFull + "한글", {"[DB] " + nearlyFull, "[DB] 한글"}},
    };
    for (const auto& [text, slots] : cases) {
        DebugLogBuffer log;
        log.setSlotCount(4);
        log.write(kInfo, kDb, text);
        EXPECT_EQ(pendingTexts(log), slots);
        EXPECT_NE(log.dump().find("\n0 : [DB] " + text + "\n"), std::string::npos);
        EXPECT_TRUE(log.takePending().empty());
    }
}

TEST(DebugLogBuffer, SlotsAndRingWrapAround)
{
    DebugLogBuffer log;
    log.setSlotCount(4);
    EXPECT_TRUE(log.dump().starts_with("[Last insertion index: -1]\n0 : \n1 : \n"));

    for (int line = 1; line <= DumpRing::kCapacity + 1; ++line)
        log.write(kInfo, kDb, std::to_string(line));

    // Pending lines come in slot order, not by age. Line n goes to slot (n - 1) % 4: 189 to slot
    // 0, 190 to 1 and 191 to 2, while slot 3 still holds 188.
    EXPECT_EQ(pendingTexts(log), (std::vector<std::string>{"[DB] 189", "[DB] 190", "[DB] 191", "[DB] 188"}));
    EXPECT_TRUE(log.dump().starts_with("[Last insertion index: 0]\n0 : [DB] 191\n1 : [DB] 2\n"));
}

TEST(DebugLogBuffer, ASwitchedOffLineLeavesNoTrace)
{
    DebugLogBuffer log;
    // Three switches, each tried by a line that nothing else would stop: the topic, the level, and
    // the whole log.
    log.setEnabled(kDb, false);
    log.setEnabled(DebugLogType::Detail, false);
    log.write(kInfo, kDb, "topic off");
    log.write(DebugLogType::Detail, SubDebugLogType::COMMON, "level off");
    log.setEnabled(false);
    log.write(kInfo, SubDebugLogType::COMMON, "all off");
    EXPECT_EQ(log.currentSlot(), DebugLogBuffer::kNoSlot);
    EXPECT_TRUE(log.takePending().empty());
}

TEST(DebugLogBuffer, WritersOnTwoThreadsKeepALineAndItsRestTogether)
{
    DebugLogBuffer log;
    log.setSlotCount(100);
    const auto writeMany = [&log](char letter) {
        // One byte more than fits, so each write takes two slots: a full one and one with a single
        // letter.
        for (int i = 0; i < 2000; ++i)
            log.write(kInfo, kDb, std::string(kRoomAfterDbHead + 1, letter));
    };
    std::thread other(writeMany, 'a');
    writeMany('b');
    other.join();

    const auto lines = log.takePending();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(DebugLogBuffer::kMaxSlots));
    // A line and its rest sit side by side and must end in the same letter; a writer that got in
    // between would break the pairs.
    for (std::size_t slot = 0; slot < lines.size(); slot += 2)
        EXPECT_EQ(lines[slot].text.back(), lines[slot + 1].text.back());
    // Two writers of 2000 lines, two slots each, make 8000 pieces, and none is lost.
    EXPECT_EQ(std::ranges::max(lines, {}, &DebugLogBuffer::DebugLogData::serial).serial, 8000);
}

} // namespace
