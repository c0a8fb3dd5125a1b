#pragma once

#include "game/data/GameMode.h"

#include <optional>
#include <string>

class DataQuest;

// Turns the texts of the quest table into multi-colour markup. Their tags are [step], [arg], [rank] and [value]; a
// title may also name a game mode, as [gm2], and that of an achievement an event game, as [eg4].
namespace QuestText {

// A mission shows its game mode by an icon and by the colour of its title.
struct ModeLook {
    GameMode mode;
    const char* color;
};

struct MissionTitle {
    std::string text;
    std::optional<ModeLook> look; // empty when the title has no mode tag
};

std::string achievementTitle(const DataQuest& step);
std::string dailyTitle(const DataQuest& step);
MissionTitle missionTitle(const DataQuest& step);
std::string description(const DataQuest& step);

struct Progress {
    std::string text;
    float percent = 0;
};

// "1,200 / 5,000", never past the goal; a goal of a million or more is counted in thousands.
Progress progress(int value, int goal);

} // namespace QuestText
