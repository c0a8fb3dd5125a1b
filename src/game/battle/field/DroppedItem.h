#pragma once

#include "game/battle/field/CUnitBase.h"

namespace engine::ui {
class ImageView;
class Text;
} // namespace engine::ui
class DataItem;
class PlayerBase;
class StatusBar;

// Loot on the field: it pops out of an enemy, lies for a moment and flies to the player. It is only a show, as the
// rule has already granted the item. The record's resType picks the style: 0 scatters under its name, 1 falls in place.
class DroppedItem final : public CUnitBase {
public:
    static std::shared_ptr<DroppedItem> createObject(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb);
    DroppedItem(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb);

    void setStatusBar(const std::shared_ptr<StatusBar>& bar) { statusBar = bar; }
    // Starts anew at the enemy's unit, whatever it was showing.
    void dropItem(const std::shared_ptr<InGameObjectInfo>& enemy, std::shared_ptr<DataItem> item, float delay);

    void initVariables() override;
    bool update(float dt) override;

private:
    bool isLabelled() const;
    void appear();
    // The nearest point to the landing point at which the item and its name are in full view.
    engine::Vec2 keepOnScreen(engine::Vec2 landing) const;
    void move(float dt);
    void beginPickUp();
    void finishPickUp();

    std::weak_ptr<PlayerBase> playerUnit;
    std::weak_ptr<StatusBar> statusBar;
    std::shared_ptr<DataItem> itemData;
    engine::ui::ImageView* iconImage = nullptr;
    engine::ui::Text* nameText = nullptr;

    engine::Vec2 scatter; // from the enemy to where the item lands
    bool waiting = false;
    float dropDelay = 0;
    float moveRemaining = 0;
    float lieRemaining = 0;
    float pickRemaining = 0;

    float scatterTime = 0;
    float flyTime = 0;
    float lieTime = 0;
    float pickAnimationTime = 0;
};
