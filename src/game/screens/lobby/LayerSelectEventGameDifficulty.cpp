/*
 * Fills three slots with consecutive chapters, counting down from the player's highest, and posts
 * the chapter of the slot that is tapped. SetupKanvoScene has to run first, since it makes the
 * slot records that SetData fills and onButtonSelect reads.
 */
#include "game/screens/lobby/LayerSelectEventGameDifficulty.h"

#include "game/data/DataDungeonList.h"
#include "game/data/ResourceManager.h"
#include "game/record/CUserManager.h"

#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerSelectEventGameDifficulty);

void LayerSelectEventGameDifficulty::SetupKanvoScene()
{
    constexpr int kSlotCount = 3;

    bindCloseButtons();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        engine::Node* node = find(formatText("slot_%d", slot));
        onButton(requireChild(node, "btn_select"), [this, slot] { onButtonSelect(slot); });
        m_slots.push_back({node, requireChild<engine::ui::Text>(node, "text_difficulty")});
    }
}

void LayerSelectEventGameDifficulty::SetData(const ScreenData*)
{
    const DataDungeonList& stages = *ResourceManager::getInstance()->m_dungeonList;
    int chapter = userStore().dungeon[GameMode::Normal].max_chapter;
    // The slots count down from max_chapter: with 5 they take 5, 4 and 3; with 2 they take 2, 1
    // and 0, and the last one is hidden, as nothing is looked up below chapter 1.
    for (DifficultySlotUi& slot : m_slots) {
        slot.chapter = chapter--;
        // The chapter's first stage lends the slot its title and picture.
        const auto stage = slot.chapter >= 1 ? stages.GetDataDungeon(GameMode::Normal, slot.chapter, 1) : nullptr;
        slot.node->setVisible(stage != nullptr);
        if (!stage)
            continue;
        if (slot.difficultyText)
            slot.difficultyText->setText(stage->_title);
        setChildText(slot.node, "text_chapter", uiText("DIFFICULTY_SLOT_CHAPTER", slot.chapter));
        setChildImage(slot.node, "landscape", stage->_mapBgPath);
    }
}

void LayerSelectEventGameDifficulty::onButtonSelect(int slot)
{
    postMessage("event_game_difficulty_changed", m_slots[slot].chapter);
    onButtonClose();
}
