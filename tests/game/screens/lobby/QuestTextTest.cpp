/*
 * Feeds quest texts with bracketed tags to the QuestText functions and compares the marked-up
 * strings they return. One quest record serves the tag checks: its numbers stay fixed and each
 * check swaps in its own text.
 */
#include "game/screens/lobby/QuestText.h"

#include "game/data/DataQuest.h"
#include "support/game/DrivenGame.h"

namespace {

class QuestTextTest : public DrivenGame {
protected:
    void SetUp() override
    {
        run("sign-in");
        // Steps count from zero here and from one on screen, so [step] comes out as 1.
        step.step = 0;
        step.completeArg = 4;
        step.completeValue = 30;
    }

    // Both fields get the text, whichever a function reads. The next call rewrites the same
    // record.
    const DataQuest& saying(const char* text)
    {
        step.title_g = step.desc_g = text;
        return step;
    }

    DataQuest step;
};

TEST_F(QuestTextTest, EachKindOfTextKnowsItsOwnTags)
{
    EXPECT_EQ(QuestText::dailyTitle(saying("[step] [arg] [value] [step]")),
              "&&01:@YELLOW:1&& &&02:@YELLOW:4&& &&03:@YELLOW:30&& &&01:@YELLOW:1&&");
    EXPECT_EQ(QuestText::description(saying("[value] [gm0]")), "&&06:@YELLOW:30&& [gm0]");
    EXPECT_TRUE(QuestText::description(saying("[rank]")).ends_with(":[Epic]&&"));
    // A tag that a daily title does not know stays as typed.
    EXPECT_EQ(QuestText::dailyTitle(saying("[gm3] [gm2] [gm1] [eg8]")), "[gm3] &&00:ffbe00:[Hard]&& [gm1] [eg8]");
    EXPECT_EQ(QuestText::achievementTitle(saying("[eg8]")), "&&00:B84FF2:[Blitz]&&");

    const auto tagged = QuestText::missionTitle(saying("[gm3]Win"));
    EXPECT_EQ(tagged.text, "Win");
    EXPECT_EQ(tagged.look.value().mode, GameMode{3});
    EXPECT_STREQ(QuestText::missionTitle(saying("[gm1]Win")).look.value().color, "ffffff");
    EXPECT_FALSE(QuestText::missionTitle(saying("Win")).look);
}

TEST(QuestProgressTest, StopsAtTheGoalAndCountsMillionsInThousands)
{
    EXPECT_EQ(QuestText::progress(1200, 999999).text, "1,200 / 999,999");
    // The thousands are cut, not rounded: 1,234,567 gives 1,234K.
    EXPECT_EQ(QuestText::progress(1234567, 2500000).text, "1,234K / 2,500K");
    EXPECT_EQ(QuestText::progress(2500000, 1000000).text, "1,000K / 1,000K");
    EXPECT_FLOAT_EQ(QuestText::progress(2500000, 1000000).percent, 100);
}

} // namespace
