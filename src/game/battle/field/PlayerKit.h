#pragma once

#include "game/battle/field/CsbPlayer.h"
#include "game/core/ScreenData.h"

namespace engine::ui {
class Text;
}
enum class enDirection : int;

// The frame around the player's unit on an action map. It hosts the player's own scene file and supplies the layers
// that move and turn, the slashes, the floating texts, a gauge and a shield.
class PlayerKit final : public CsbPlayer {
public:
    struct DeltaHpTextUi {
        engine::Node* node = nullptr;
        engine::Timeline* timeline = nullptr;
        engine::ui::Text* hurt = nullptr;
        engine::ui::Text* heal = nullptr;
        engine::ui::Text* exp = nullptr;
    };

    // Null when the kit's scene file cannot be loaded.
    static PlayerKit* create();
    bool init();

    // `data` names the player's scene file under "player_csb_path". The selection ring moves to the map.
    void setData(const ScreenData& data, engine::Node* map);
    // Diagonals have no attack.
    void playAttackAction(enDirection direction);
    // Null for a kit without any.
    DeltaHpTextUi* getNextDeltaHpTextUi();
    void onAniEnded(const std::string& /*name*/) {}

    CsbPlayer* playerCsb = nullptr;
    engine::Node* fakeRoot = nullptr;
    engine::Node* nodeNonRotation = nullptr;
    engine::Node* nodeRotation = nullptr;
    engine::Node* nodePlayer = nullptr;
    engine::Node* nodeTopEffect = nullptr;
    engine::Node* nodeBottomEffect = nullptr;
    engine::Node* mapNode = nullptr;
    engine::Node* selectionFx = nullptr;
    engine::Vec2 selectionOffset;

    engine::Node* hpBackground = nullptr;
    engine::Node* hpGauge = nullptr;
    engine::Node* hpText = nullptr;
    float hpGaugeWidth = 0;
    engine::Timeline* shieldTimeline = nullptr;

private:
    struct AttackAction {
        engine::Timeline* swing;
        engine::Timeline* slash;
    };

    void setupCsb();

    std::vector<AttackAction> attackActions;
    size_t attackIndex = 0;
    std::vector<DeltaHpTextUi> deltaHpTexts;
    size_t textIndex = 0;
};
