/*
 * Writes finished texts and icons into a table with one row per tower kind. initResources looks up
 * the widgets of each row once and keeps them by kind, and the setters then reach them through
 * that map. No setter formats or computes a figure; each replaces one cell.
 */
#include "game/screens/battle/TooltipTowerInfo.h"

#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

using engine::ui::Text;

std::shared_ptr<TooltipTowerInfo> TooltipTowerInfo::create(engine::Node* node)
{
    auto tooltip = std::make_shared<TooltipTowerInfo>(node);
    tooltip->initResources();
    return tooltip;
}

void TooltipTowerInfo::initResources()
{
    // The number of the kind is part of the node's name, so the scene must have a "tower_n" row
    // for each value in kCharacterTypes.
    for (const CharacterType kind : kCharacterTypes) {
        const engine::Node* row = requireChild(getNode(), formatText("tower_%d", kind));
        m_rows[kind] = {
            .icon = requireChild<engine::ui::ImageView>(row, "tower_icon"),
            .damage = requireChild<Text>(row, "text_atk"),
            .attackSpeed = requireChild<Text>(row, "text_aspd"),
            .critical = UiTextMultiColor::create(requireChild<Text>(row, "text_crit")),
            .doubleShot = requireChild<Text>(row, "text_doubleshot"),
            .towerCount = requireChild<Text>(row, "text_tower_count"),
        };
    }
}

void TooltipTowerInfo::setTowerIcon(CharacterType kind, const std::string& frameName)
{
    // The check has to come before the lookup, here and in the other setters: operator[] would
    // insert a row of null pointers for an unknown kind, and the call on its widget would then go
    // through null.
    if (engine::verify(m_rows.contains(kind)))
        m_rows[kind].icon->setPicture(frameName);
}

void TooltipTowerInfo::setDamage(CharacterType kind, const std::string& text)
{
    if (engine::verify(m_rows.contains(kind)))
        m_rows[kind].damage->setText(text);
}

void TooltipTowerInfo::setAttackSpeed(CharacterType kind, const std::string& text)
{
    if (engine::verify(m_rows.contains(kind)))
        m_rows[kind].attackSpeed->setText(text);
}

void TooltipTowerInfo::setCriticalShot(CharacterType kind, const std::string& markup)
{
    if (engine::verify(m_rows.contains(kind)))
        m_rows[kind].critical->SetString(markup);
}

void TooltipTowerInfo::setDoubleShot(CharacterType kind, const std::string& text)
{
    if (engine::verify(m_rows.contains(kind)))
        m_rows[kind].doubleShot->setText(text);
}

void TooltipTowerInfo::setTowerCount(CharacterType kind, const std::string& text)
{
    if (engine::verify(m_rows.contains(kind)))
        m_rows[kind].towerCount->setText(text);
}
