#pragma once

#include "game/battle/rules/InGameUiTypes.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
class ProgressSprite;
class Timeline;
namespace ui {
class ImageView;
class Text;
class Widget;
} // namespace ui
} // namespace engine

class CSpriteAnimation;
class CUnitBase;
class DataIngameMission;
class TooltipInterface;
class UiTextMultiColor;

// What the battle screen remembers of each piece of its HUD. The nodes belong to the screen's tree; one that a kind
// of button lacks stays null.
struct InGameHudRecords {
    struct CommandButtonUi {
        float cost = 0; // the command pays the whole part
        float cooldownLeft = 0;
        float cooldownLength = 0;
        std::string cooldownFormat;

        engine::Node* button = nullptr;
        engine::ui::Widget* buyButton = nullptr;
        engine::ui::Text* statText = nullptr;
        engine::ui::Text* levelText = nullptr;
        engine::ui::Text* costText = nullptr;
        engine::ui::Text* timeText = nullptr;
        engine::ui::Text* rewardText = nullptr;
        engine::Node* normalNode = nullptr;
        engine::Node* cooltimeNode = nullptr;
        engine::Node* hpGage = nullptr;
        engine::Node* hpIcon = nullptr;     // beside an elite's gauge when it has hit points
        engine::Node* shieldIcon = nullptr; // and when it has a shield
        engine::Node* lockButton = nullptr; // in a tutorial only
    };

    struct ButtonGroupUi {
        engine::ui::Widget* tab = nullptr;
        engine::Node* lockIcon = nullptr; // in a tutorial only
        std::vector<engine::Node*> buttons;
        bool locked = false;
    };

    // A rune skill, or an elite that can be sent.
    struct SkillButtonUi {
        engine::Timeline* stateTimeline = nullptr;
        engine::Timeline* fxTimeline = nullptr;
        engine::ui::Text* cooltimeText = nullptr;
        engine::Node* selectionFx = nullptr;
        engine::ProgressSprite* cooltimeDial = nullptr;
    };

    struct BattleMessageUi {
        float remaining = 0;
        engine::Node* node = nullptr;
        engine::Node* background = nullptr;
        engine::ui::ImageView* icon = nullptr;
        engine::ui::Text* text = nullptr;
        float padding = 0; // by which the background is wider than the text
    };

    // One of the numbers that float up from the SP display.
    struct CurrentSpUi {
        engine::Node* node = nullptr;
        engine::ui::Text* plusText = nullptr;
        engine::ui::Text* minusText = nullptr;
    };

    struct IngameTooltipUi {
        IngameTooltipType partner = IngameTooltipType::BossLeft;
        engine::Node* button = nullptr;
        std::shared_ptr<TooltipInterface> tooltip;
        bool showing = false;
    };

    struct MissionUi {
        std::shared_ptr<DataIngameMission> missionData;
        int step = 0;
        int completedStep = -1;
        bool changed = false; // cleared by the mission panel when it has redrawn the line
        int currentValue = 0;
        int targetValue = 0;
        float spReward = 0;
        int scoreReward = 0;
        int manaReward = 0; // paid in PvP in place of the score
        std::string lineText;
        std::string descriptionText;
        std::string rewardText;
        std::string scoreText;

        engine::ui::ImageView* crystal = nullptr;
        std::shared_ptr<UiTextMultiColor> missionText;
        engine::Node* rewardNode = nullptr;
        engine::ui::Text* rewardTextNode = nullptr;
        engine::ui::Text* scoreTextNode = nullptr;
        // As the scene file has them; the mission panel grows by what the texts gain on these.
        float missionTextWidth = 0;
        float scoreTextWidth = 0;
    };

    struct MasterTowerGroupUi {
        static constexpr int kOptionCount = 4;

        engine::ui::Widget* tab = nullptr;
        engine::ui::Text* pointText = nullptr;
        engine::Node* node = nullptr;
        bool active = false;
        std::array<engine::Node*, kOptionCount> options{};
        std::array<engine::Node*, kOptionCount> covers{};
        engine::Node* selectionFx = nullptr;
        float selectionScale = 1;
        int selectedOption = -1;
    };

    struct CriticalDamageFx {
        std::shared_ptr<CSpriteAnimation> animation;
        std::shared_ptr<CUnitBase> unit; // followed while it plays
        float remaining = 0;
    };
};
