/*
 * Turns scores, ranks, durations, item kinds, game modes and difficulties into text for display.
 * The wording comes from uiText, under keys that are fixed or built from an enum's number, and
 * formatText puts the numbers in. Five of the functions keep their texts in function-level
 * statics, so a text is looked up once per process; the mode and difficulty names are looked up
 * again on each call.
 */
#include "game/data/UiUtil.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/ItemType.h"
#include "game/data/TextFormat.h"

#include <array>

namespace {

constexpr int kMinute = 60;
constexpr int kHour = 60 * kMinute;
constexpr int kHoursPerDay = 24;
constexpr int kDay = kHoursPerDay * kHour;

// 1, 2 or 3 for "st", "nd" and "rd"; 0 for "th", which the teens take too.
int ordinalOf(int rank)
{
    const int lastDigit = rank % 10;
    // The tens digit decides: 112 gives 12 / 10 = 1 and so "th", while 122 gives 2 and keeps its
    // "nd".
    const bool isTeen = rank % 100 / 10 == 1;
    return lastDigit >= 1 && lastDigit <= 3 && !isTeen ? lastDigit : 0;
}

} // namespace

std::string UiUtil::convertNumberToStringWithComma(std::int64_t number)
{
    std::string text = std::to_string(number);
    __UsefulFunction::convertNumberToStringWithComma(text);
    return text;
}

std::string UiUtil::getScoreString(int score)
{
    static const std::string unit = uiText("SCORE_UNIT");
    return withCommas(score) + " " + unit;
}

std::string UiUtil::getRankingString(int rank)
{
    // The order must match ordinalOf, whose result of 0 to 3 is the index.
    static const std::array suffixes = {uiText("RANKING_OTHER_TH"), uiText("RANKING_1ST"), uiText("RANKING_2ND"),
                                        uiText("RANKING_3RD")};
    return withCommas(rank) + " " + suffixes[ordinalOf(rank)];
}

std::string UiUtil::getShortTimeString(int seconds)
{
    static const std::string daysAndHours = uiText("TIME_FORMAT_DAY_HOUR");
    static const std::string hoursAndMinutes = uiText("TIME_FORMAT_HOUR_MIN");
    static const std::string minutesAndSeconds = uiText("TIME_FORMAT_MIN_SEC");
    static const std::string secondsOnly = uiText("TIME_FORMAT_SEC");

    // The largest unit is tried first, and whatever is smaller than the second unit shown is
    // dropped: 90061 seconds give 1 day and 1 hour.
    if (seconds >= kDay)
        return formatText(daysAndHours, seconds / kDay, seconds % kDay / kHour);
    if (seconds >= kHour)
        return formatText(hoursAndMinutes, seconds / kHour, seconds % kHour / kMinute);
    if (seconds >= kMinute)
        return formatText(minutesAndSeconds, seconds / kMinute, seconds % kMinute);
    // A negative time gives an empty text.
    return seconds >= 0 ? formatText(secondsOnly, seconds) : "";
}

std::string UiUtil::createRecordTimeString(const std::tm& duration)
{
    // tm_mday counts whole days here, not a day of the month: 1 day and 2 hours show as 26 hours.
    const int hours = duration.tm_hour + kHoursPerDay * std::max(duration.tm_mday, 0);
    if (hours > 0)
        return formatText("%02d:%02d:%02d", hours, duration.tm_min, duration.tm_sec);
    return formatText("%02d:%02d", duration.tm_min, duration.tm_sec);
}

std::string UiUtil::getStringByItemRank(ItemRank rank)
{
    static std::map<int, std::string> names;
    if (names.empty()) {
        for (int each = toInt(ItemRank::Normal); each <= toInt(ItemRank::Myth); ++each)
            names[each] = uiText(formatText("ITEM_RANK_%d", each));
    }
    // A rank outside Normal to Myth gets an empty name.
    return names[toInt(rank)];
}

std::string UiUtil::getStringByItemType(ItemType type)
{
    static std::map<ItemType, std::string> names;
    // The entry is new only at the first request for a type, so later requests skip the lookup.
    const auto [entry, isNew] = names.try_emplace(type);
    if (isNew)
        entry->second = uiText(formatText("ITEM_TYPE_%d", type));
    return entry->second;
}

std::string UiUtil::getGameModeName(GameMode mode)
{
    return uiText(formatText("GAME_MODE_TITLE_%d", mode));
}

std::string UiUtil::getDifficultyName(StageDifficulty difficulty)
{
    return uiText(formatText("UI_DIFFICULTY_%d", difficulty));
}
