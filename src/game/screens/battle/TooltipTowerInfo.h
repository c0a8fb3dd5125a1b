/*
 * Declares the tower table as both a panel that can be shown and hidden and the receiver of the
 * board's figures. create builds the object and fills its rows, which must happen before the first
 * setter call.
 */
#pragma once

#include "game/battle/rules/TooltipTowerInfoInterface.h"
#include "game/data/CharacterType.h"
#include "game/screens/battle/TooltipPanel.h"

#include <map>
#include <memory>
#include <string>

namespace engine::ui {
class ImageView;
class Text;
} // namespace engine::ui
class UiTextMultiColor;

// The table of the four tower kinds. The board sends it finished texts whenever a figure changes.
class TooltipTowerInfo : public TooltipPanel, public TooltipTowerInfoInterface {
public:
    // The widgets of one row. The raw pointers refer to nodes of the scene tree and own nothing.
    struct TooltipUi {
        engine::ui::ImageView* icon = nullptr;
        engine::ui::Text* damage = nullptr;
        engine::ui::Text* attackSpeed = nullptr;
        // Shared ownership keeps the markup wrapper alive as long as the row.
        std::shared_ptr<UiTextMultiColor> critical;
        engine::ui::Text* doubleShot = nullptr;
        engine::ui::Text* towerCount = nullptr;
    };

    explicit TooltipTowerInfo(engine::Node* node) : TooltipPanel(node) {}
    static std::shared_ptr<TooltipTowerInfo> create(engine::Node* node);

    void initResources();
    void setTowerIcon(CharacterType kind, const std::string& frameName) override;
    void setDamage(CharacterType kind, const std::string& text) override;
    void setAttackSpeed(CharacterType kind, const std::string& text) override;
    // Unlike the plain texts of its neighbours, this string is parsed as markup.
    void setCriticalShot(CharacterType kind, const std::string& markup) override;
    void setDoubleShot(CharacterType kind, const std::string& text) override;
    void setTowerCount(CharacterType kind, const std::string& text) override;

private:
    // Filled by initResources; a kind without an entry is reported and ignored by the setters.
    std::map<CharacterType, TooltipUi> m_rows;
};
