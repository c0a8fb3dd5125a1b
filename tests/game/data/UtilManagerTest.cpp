/*
 * Checks the conversions between texts and numbers, colours and local times, and the text of
 * message boxes. Several inputs are malformed on purpose, to pin down what is skipped, what
 * becomes a default and what is kept as it stands.
 */
#include "TableTest.h"

#include "game/data/DataUiStringList.h"
#include "game/data/ListText.h"
#include "game/data/UtilManager.h"

#include <cstdlib>

using namespace testing;

using UtilManagerTest = TableTest;

TEST_F(UtilManagerTest, ReadsAndWritesNumbersInTexts)
{
    // Numbers are appended, so the 1 stays in front. A false result does not mean that nothing was
    // added: the 5 is still there.
    std::vector<int> numbers = {1};
    EXPECT_TRUE(UtilManager::ExtractNumbersFromString("x-12y7", numbers));
    EXPECT_FALSE(UtilManager::ExtractNumbersFromString("5 lives", numbers));
    EXPECT_THAT(numbers, ElementsAre(1, -12, 7, 5));

    std::string text;
    EXPECT_EQ(UtilManager::ConvertNumberToStringWithComma(-123, text), "-123");
    EXPECT_EQ(UtilManager::ConvertNumberToStringWithComma(999999.6, text), "1,000,000");
    // Minutes do not roll over into hours: 3605 seconds are 60 minutes and 5 seconds. The next
    // form ends in hundredths of a second.
    EXPECT_EQ(UtilManager::TimeToString(3605), "60:05");
    EXPECT_EQ(UtilManager::MSecTimeToString(75.25), "01:15:25");

    // Empty pieces are skipped here and a word reads as 0, whereas the list of strings below keeps
    // a blank piece as an empty string.
    EXPECT_THAT(ArrayIntFromString(",a, 7,,-8"), ElementsAre(0, 7, -8));
    EXPECT_EQ(StringFromArrayInt({1, -2, 3}), "1,-2,3");
    EXPECT_EQ(ArrayStringFromString(" a , ,b"), (Util::Array<Util::String>{"a", "", "b"}));
    EXPECT_TRUE(UtilManager::IsTextContained(Util::String("OKCANCEL"), std::string()));
    EXPECT_FALSE(UtilManager::IsTextContained(std::string("OKCANCEL"), "ok"));
}

TEST_F(UtilManagerTest, ReadsColours)
{
    for (const char* orange : {"#FF8000", "ff 80 00", "0xff8000"})
        EXPECT_EQ(UtilManager::ConvertStringToColor4B(orange), engine::Rgba(255, 128, 0, 255)) << orange;
    EXPECT_EQ(UtilManager::ConvertStringToColor3B("pink"), engine::colors::kBlack);
}

TEST_F(UtilManagerTest, LocalTimesSurviveDaylightSaving)
{
    // A named zone makes the result independent of the machine, and tzset puts it into effect.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    installTable(tables().m_uiStringList, {"UI_DATE_TIME_FORMAT_FULL: Explain_g=yyyy.mm.dd HH:MM:SS",
                                           "UI_DATE_TIME_FORMAT_SHORT: Explain_g=mm/dd SS"});

    // This date lies in summer time, so a conversion that ignored it would be an hour off on the
    // way back. The short form leaves SS unreplaced.
    const std::time_t summer = UtilManager::convertToTimet(2024, 7, 7, 9, 5, 3);
    EXPECT_EQ(UtilManager::ConvertTimeToFullString(summer), "2024.07.07 09:05:03");
    EXPECT_EQ(UtilManager::ConvertTimeToShortString(summer), "07/07 SS");
    EXPECT_EQ(UtilManager::convertTimetToFormatString(summer, "yy yyyy"), "24 2024");
    EXPECT_EQ(UtilManager::convertTimetToYYMMDDHH(summer), "24070709");
    // January 32 rolls over to February 1.
    EXPECT_EQ(UtilManager::convertTimetToYYMMDDAsInt(UtilManager::convertToTimet(2024, 1, 32)), 240201);
}

TEST_F(UtilManagerTest, AFinishedMessageIsNeverTakenAsAFormat)
{
    UtilManager::ShowMessageBoxFormatted("100%s");
    EXPECT_THAT(engine::System::shownMessageBoxes().back(), FieldsAre("100%s", "error"));
    // An overlong text is cut to a fixed length.
    UtilManager::ShowMessageBox("%s!", std::string(200000, 'x').c_str());
    EXPECT_EQ(engine::System::shownMessageBoxes().back().text.size(), 102399u);
}
