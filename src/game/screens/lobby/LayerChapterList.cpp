/*
 * Fills a row of chapter cards for the current game mode and reports the player's pick. SetData
 * rebuilds the cards if the mode has changed, marks the locked ones, jumps to the opened chapter
 * and runs one update by hand. From then on autoUpdate finds the card in the middle, which sets
 * centredChapter and the select button, and shapes the others by their distance. Both buttons end
 * in closePopup, where chapterChosen tells a selection from a plain way back.
 */
#include "game/screens/lobby/LayerChapterList.h"

#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <cmath>

REGISTER_SCREEN(LayerChapterList);

namespace {

// How a card shrinks and draws towards the middle with its distance from there.
constexpr float kShrinkPerPoint = 0.0008f;
// Reached 1125 points from the middle, since 1 - 0.0008 * 1125 = 0.1.
constexpr float kSmallestScale = 0.1f;
// Past this distance the shift stops growing, at 250 + 100 * sqrt(10), about 566 points.
constexpr float kPullRange = 1000;
constexpr float kLinearPull = 0.25f;
constexpr float kCurvedPull = 10;

// Text appended after the result lies outside the closing mark, so the markup covers the caption
// alone.
std::string captionRun(const char* key)
{
    return formatText("&&00:@SKY:%s&&", uiText(key));
}

std::string describeBossPhases(const DataDungeon& chapter)
{
    std::string text = captionRun("BOSS_PHASE");
    // Phases are stored from 0 and shown from 1: bosses at indexes 4 and 9 add " 5 10" to the
    // caption.
    for (int index = 0; index < std::ssize(chapter._phases); ++index) {
        if (chapter._phases[index] == PhaseType::Boss)
            text += formatText(" %d", index + 1);
    }
    return text;
}

// The share of the wave enemies that have health rather than a shield.
int healthEnemyPercent(const DataDungeon& chapter)
{
    int total = 0;
    int withHealth = 0;
    for (const auto& [wave, keys] : chapter._enemies) {
        for (const int key : keys) {
            const auto enemy = ResourceManager::getInstance()->m_enemyList->getData(key);
            // A key that the enemy table lacks counts neither here nor below, so it doesn't shift
            // the share. An enemy that comes in several waves counts each time.
            total += enemy != nullptr;
            withHealth += enemy && enemy->hpKind != EnemyHpType::Shield;
        }
    }
    // The fraction is cut off, so 2 of 3 enemies give 66. The test for zero keeps a chapter
    // without known enemies from dividing by zero.
    return total == 0 ? 0 : static_cast<int>(static_cast<float>(withHealth) / static_cast<float>(total) * 100);
}

} // namespace

// Members are initialised in the order of their declaration, so item must stay declared ahead of
// the children that are looked up through it. In the initialisers, chapterNumber as a value is the
// int parameter, not the picture of the same name.
LayerChapterList::ChapterCardUi::ChapterCardUi(int chapterNumber, engine::Node* listItem)
    : chapter(chapterNumber), item(listItem), icon(requireChild(item, "icon")),
      bossIcon(requireChild<engine::ui::ImageView>(item, "boss_icon")),
      chapterNumber(requireChild<engine::ui::ImageView>(item, "chapter_number")),
      hpPercent(requireChild<engine::ui::Text>(item, "text_hp_percent")),
      shieldPercent(requireChild<engine::ui::Text>(item, "text_shield_percent")),
      skillText(UiTextMultiColor::create(requireChild<engine::ui::Text>(item, "text_skill"))),
      waveText(UiTextMultiColor::create(requireChild<engine::ui::Text>(item, "text_wave"))),
      disabledCover(requireChild(item, "disabled_cover"))
{
}

void LayerChapterList::ChapterCardUi::fill(GameMode mode) const
{
    const ResourceManager& tables = *ResourceManager::getInstance();
    chapterNumber->setPicture(UiUtil::getChpaterNoImagePath(chapter));
    // The first stage lends the card its landscape and title, while the boss, phases and enemies
    // come from the data of the whole chapter.
    const auto firstStage = tables.m_dungeonList->GetDataDungeon(mode, chapter, 1);
    const auto stages = tables.m_dungeonList->GetDataDungeonMain(mode, chapter);
    if (!firstStage || !stages)
        return;

    setChildImage(item, "landscape", firstStage->_mapBgPath);
    setChildText(item, "text_name", firstStage->_title);
    // With no enemy record for the final boss, the portrait and skill text stay as the template
    // has them.
    if (const auto boss = tables.m_enemyList->getData(stages->getFinalBossKey())) {
        bossIcon->setPicture(UiUtil::getBossPortraitPath(boss->resIndex));
        skillText->SetString(captionRun("BOSS_SKILL") + " " + boss->skillShortText);
    }
    waveText->SetString(describeBossPhases(*stages));
    const int healthPercent = healthEnemyPercent(*stages);
    hpPercent->setText(formatText("%d%%", healthPercent));
    // Taken as the remainder, so that the two shares add up to 100 despite the rounding: 66 leaves
    // 34.
    shieldPercent->setText(formatText("%d%%", 100 - healthPercent));
}

void LayerChapterList::ChapterCardUi::showLocked(bool locked) const
{
    disabledCover->setVisible(locked);
    // The landscape, title and chapter number aren't in this list, so a locked card keeps them.
    const std::initializer_list<engine::Node*> details{bossIcon, hpPercent, shieldPercent, skillText->GetText(),
                                                       waveText->GetText()};
    for (engine::Node* node : details)
        node->setVisible(!locked);
}

void LayerChapterList::SetupKanvoScene()
{
    auto* back = find<engine::ui::Widget>("btn_back");
    onClick(back, [this] { onButtonClose(); });
    back->setOnTouch(
        [this](engine::ui::Widget* sender, engine::ui::TouchPhase phase) { onBackButtonTouchEvent(sender, phase); });
    onClick("btn_select", [this] { onButtonSelect(); });

    list = find<engine::ui::ListView>("listview");
    // The scene's first item serves as the template, so it has to be cloned before the list is
    // emptied.
    list->setItemModel(list->getItem(0)->clone());
    list->removeAllItems();
    centrePosition = list->getWorldBox().center();
    // Read from the template, which applyDepth never moves. Shifts are thus counted from one fixed
    // place and don't add up from frame to frame.
    iconRestPosition = requireChild(list->getItemModel(), "icon")->getPosition();
}

void LayerChapterList::onBackButtonTouchEvent(engine::Node* button, engine::ui::TouchPhase phase)
{
    // A moving finger keeps the look that Began gave; any phase other than these two brings the
    // normal picture back.
    if (phase == engine::ui::TouchPhase::Moved)
        return;
    setChildVisible(button, "btn_nor", phase != engine::ui::TouchPhase::Began);
    setChildVisible(button, "btn_pre", phase == engine::ui::TouchPhase::Began);
}

void LayerChapterList::buildCards(GameMode mode)
{
    cardsMode = mode;
    // The cards hold plain pointers into the list's items, so both are emptied together.
    cards.clear();
    list->removeAllItems();
    const int chapterCount = ResourceManager::getInstance()->m_dungeonList->getMaxChapterNo(mode);
    for (int chapter = 1; chapter <= chapterCount; ++chapter) {
        engine::Node* item = list->pushModelItem();
        item->setName(formatText("card_%d", chapter));
        const auto& card = cards.emplace_back(std::make_shared<ChapterCardUi>(chapter, item));
        card->bossIcon->setUsesPictureSize(false);
        card->fill(mode);
    }
}

void LayerChapterList::SetData(const ScreenData* data)
{
    const GameMode mode = UserInfoManager::getInGameInfo()->gameMode;
    setImage("game_mode_bg", UiUtil::getGameModeBgPath(mode));
    setImage("game_mode_name", UiUtil::getGameModeNamePath(mode));
    // Cards outlive a closing of the popup and are reused while the mode stays the same. cardsMode
    // starts empty, so the first call builds them.
    if (cardsMode != mode)
        buildCards(mode);

    openedChapter = readData(data, "chapter", 1);
    // Forgetting the last centred chapter makes followCentredCard set the button and the unlock
    // text anew, even if the same card is in the middle again.
    centredChapter = kNoChapter;
    chapterChosen = false;
    // The chapter after the highest recorded one is open too: with max_chapter at 3, chapter 4 can
    // be chosen and 5 is covered. Reused cards need this check at each opening, as the record may
    // have grown.
    unlockedChapter = userStore().dungeon[mode].max_chapter + 1;
    for (const auto& card : cards)
        card->showLocked(card->chapter > unlockedChapter);

    list->jumpToItem(openedChapter - 1);
    // Puts the cards and the select button in order at once, without waiting for the next frame.
    // It needs chapterChosen cleared above, or it would return early.
    autoUpdate(0);
}

void LayerChapterList::autoUpdate(float)
{
    // After a choice the centred chapter must stay as it is until closePopup has read it.
    if (chapterChosen)
        return;
    followCentredCard();
    for (const auto& card : cards)
        applyDepth(*card);
}

void LayerChapterList::followCentredCard()
{
    const engine::Node* centred = list->getCenterItem();
    const auto card = std::ranges::find_if(cards, [centred](const auto& each) { return each->item == centred; });
    // The update comes here again and again, so an unchanged card has to leave early, or the sound
    // would play each time.
    if (card == cards.end() || (*card)->chapter == centredChapter)
        return;

    playSound("change_chapter_card.mp3");
    centredChapter = (*card)->chapter;
    const bool locked = centredChapter > unlockedChapter;
    setShown("btn_select", !locked);
    setShown("text_unlock_condition", locked);
    // Names the chapter before the locked one: chapter 6 asks for chapter 5.
    setText("text_unlock_condition", uiText("CHAPTER_UNLOCK_CONDTION", centredChapter - 1));
}

void LayerChapterList::applyDepth(const ChapterCardUi& card) const
{
    // Positive for a card left of the middle, so adding the pull moves its icon right, towards the
    // middle. A card 400 points to the left gets a shift of 0.25 * 400 + 10 * 4 * sqrt(4) = 180
    // and a scale of 0.68.
    const float offset = centrePosition.x - card.item->getWorldBox().center().x;
    const float pull = std::clamp(offset, -kPullRange, kPullRange);
    const float scale = std::max(1 - kShrinkPerPoint * std::abs(offset), kSmallestScale);

    card.icon->setPositionX(iconRestPosition.x + kLinearPull * pull +
                            kCurvedPull * (pull / 100) * std::sqrt(std::abs(pull) / 100));
    card.icon->setScale(scale);
    // Cards nearer the middle have the larger scale and so lie above their neighbours where they
    // overlap.
    card.item->setZOrder(static_cast<int>(scale * 100));
}

void LayerChapterList::onButtonSelect()
{
    // The list may have moved since the last update, so the choice is made on the card that is in
    // the middle now. If none was ever found, kNoChapter passes the test below, and closePopup
    // then posts nothing.
    followCentredCard();
    if (centredChapter > unlockedChapter)
        return;
    list->stopScrolling();
    chapterChosen = true;
    onButtonClose();
}

void LayerChapterList::onButtonClose()
{
    playButtonSound();
    // The popup is hidden, and the choice posted, from the callback of the closing animation.
    playBlocking("close", [this] { closePopup(); });
}

void LayerChapterList::closePopup()
{
    if (chapterChosen && centredChapter != kNoChapter && centredChapter != openedChapter)
        postMessage("change_chapter", centredChapter);
    HidePopup(this, true);
}
