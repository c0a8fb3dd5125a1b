/*
 * Shows the new level and its gem reward among animated sprites. Set-up has to come first, since
 * it creates the icon that SetData fills and the sprites that OnEnter starts and OnHide stops.
 */
#include "game/screens/battle/LayerLevelUp.h"

#include "game/core/CEnv.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ItemIcon2.h"
#include "game/widgets/TitleLines.h"

REGISTER_SCREEN(LayerLevelUp);

void LayerLevelUp::SetupKanvoScene()
{
    constexpr int kEffectFrameRate = 20;
    constexpr float kEffectScale = 0.5f;

    onClick("back", [this] { onButtonClose(); });
    m_rewardIcon = ItemIcon2::create(find("csb_item_icon"));

    const engine::Node* places = find("node_sub_effects");
    // The scene sets the number of sprites, and the loop ends at the first missing node: with
    // node_pos_0, node_pos_1 and node_pos_3 it makes two.
    for (int i = 0; engine::Node* place = places->findChild(formatText("node_pos_%d", i)); ++i) {
        m_effects.push_back(CSpriteAnimation::create(place, SpriteAniType::EnergyField10, kEffectFrameRate));
        m_effects.back()->getSprite()->setScale(kEffectScale);
    }
}

void LayerLevelUp::SetupKanvoSceneAfterAutoLabel()
{
    placeTitleLines(this, "REWARD");
}

void LayerLevelUp::SetData(const ScreenData* data)
{
    setText("text_level", std::to_string(readData(data, "level", 0)));
    m_rewardIcon->setData(ItemId::Gem, readData(data, "reward_amount", 0), 0, ItemRank::Normal);
}

void LayerLevelUp::OnEnter()
{
    // Each starts at a moment of its own, so that they do not pulse together.
    for (const auto& effect : m_effects)
        CallFuncAfterDelay([effect] { effect->playForever(); }, static_cast<float>(CEnv::getRandomRealNumber(0, 1)));
    playSound("level_up.mp3");
    playBlocking("show", [this] { Play("loop", true); });
}

void LayerLevelUp::onKeyReleased(engine::Key key)
{
    // The key is first offered as a click on "back". The direct close runs only when OnBtnClick
    // returns false, so one press does not close twice.
    if (takeBackKey(key) && !OnBtnClick(nullptr, "back", {}))
        onButtonClose();
}

void LayerLevelUp::OnHide()
{
    for (const auto& effect : m_effects)
        effect->stopAndHide();
}
