#include "game/screens/lobby/QuestText.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataQuest.h"
#include "game/data/ItemType.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <span>

namespace QuestText {
namespace {

struct NameTag {
    const char* tag;
    const char* textKey;
    const char* color;
};

constexpr NameTag kModeTags[] = {
    {"[gm0]", "GAME_MODE_NAME_S_0", "00ff4c"}, {"[gm2]", "GAME_MODE_NAME_S_2", "ffbe00"},
    {"[gm3]", "GAME_MODE_NAME_S_3", "ff004d"}, {"[gm4]", "GAME_MODE_NAME_S_4", "9800ff"},
    {"[gm5]", "GAME_MODE_NAME_S_5", "00fffc"},
};

constexpr NameTag kEventTags[] = {
    {"[eg4]", "EVENT_GAME_TITLE_4", "2054FF"},
    {"[eg5]", "EVENT_GAME_TITLE_5", "FF208E"},
    {"[eg6]", "EVENT_GAME_TITLE_6", "2FD243"},
    {"[eg8]", "EVENT_GAME_TITLE_8", "B84FF2"},
};

constexpr ModeLook kMissionLooks[] = {
    {GameMode{0}, "00ff4c"}, {GameMode{2}, "ffbe00"}, {GameMode{3}, "ff004d"},
    {GameMode{4}, "9800ff"}, {GameMode{5}, "9800ff"},
};
constexpr ModeLook kUnknownModeLook{GameMode::Normal, "ffffff"};

// The three numbers of a text take consecutive run numbers from here.
constexpr int kFirstTitleRun = 1;
constexpr int kFirstDescriptionRun = 4;

bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

std::string bracketedRun(const std::string& color, const std::string& name)
{
    return formatText("&&00:%s:[%s]&&", color, name);
}

std::string fillValues(std::string text, const DataQuest& step, int firstRun)
{
    const auto numberRun = [](int run, int number) { return formatText("&&%02d:@YELLOW:%d&&", run, number); };

    replaceA(text, "[step]", numberRun(firstRun, step.step + 1));
    replaceA(text, "[arg]", numberRun(firstRun + 1, step.completeArg));
    if (contains(text, "[rank]")) {
        const auto rank = static_cast<ItemRank>(step.completeArg);
        replaceA(text, "[rank]", bracketedRun(UiUtil::getColorHexByItemRank(rank), UiUtil::getStringByItemRank(rank)));
    }
    replaceA(text, "[value]", numberRun(firstRun + 2, step.completeValue));
    return text;
}

// Only the first tag of the table that the text holds is replaced.
std::string fillName(std::string text, std::span<const NameTag> tags)
{
    const auto found = std::ranges::find_if(tags, [&](const NameTag& name) { return contains(text, name.tag); });
    if (found != tags.end())
        replaceA(text, found->tag, bracketedRun(found->color, uiText(found->textKey)));
    return text;
}

} // namespace

std::string dailyTitle(const DataQuest& step)
{
    return fillName(fillValues(step.title_g, step, kFirstTitleRun), kModeTags);
}

std::string achievementTitle(const DataQuest& step)
{
    return fillName(dailyTitle(step), kEventTags);
}

MissionTitle missionTitle(const DataQuest& step)
{
    std::string text = fillValues(step.title_g, step, kFirstTitleRun);
    if (!contains(text, "[gm"))
        return {text, std::nullopt};

    for (const ModeLook& look : kMissionLooks) {
        if (const std::string tag = formatText("[gm%d]", look.mode); contains(text, tag)) {
            replaceA(text, tag, "");
            return {text, look};
        }
    }
    return {text, kUnknownModeLook};
}

std::string description(const DataQuest& step)
{
    return fillValues(step.desc_g, step, kFirstDescriptionRun);
}

Progress progress(int value, int goal)
{
    constexpr int kThousand = 1000;
    const bool inThousands = goal >= kThousand * kThousand;
    const int unit = inThousands ? kThousand : 1;
    const int reached = std::min(value, goal) / unit;
    const int target = goal / unit;

    const float percent = static_cast<float>(reached) / static_cast<float>(target) * 100;
    engine::verify(percent >= 0 && percent <= 100);
    return {formatText(inThousands ? "%sK / %sK" : "%s / %s", withCommas(reached), withCommas(target)), percent};
}

} // namespace QuestText
