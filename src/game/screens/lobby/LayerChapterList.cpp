#include "game/screens/lobby/LayerChapterList.h"

#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/InGameInfo.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/UiTextMultiColor.h"
#include "game/widgets/UiUtil.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <cmath>

REGISTER_SCREEN(LayerChapterList);

namespace {

// How a card shrinks and draws towards the middle with its distance from there.
constexpr float kShrinkPerPoint = 0.0008f;
constexpr float kSmallestScale = 0.1f;
constexpr float kPullRange = 1000;
constexpr float kLinearPull = 0.25f;
constexpr float kCurvedPull = 10;

std::string captionRun(const char* key)
{
    return formatText("&&00:@SKY:%s&&", uiText(key));
}

std::string describeBossPhases(const DataDungeon& chapter)
{
    std::string text = captionRun("BOSS_PHASE");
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
            total += enemy != nullptr;
            withHealth += enemy && enemy->hpKind != EnemyHpType::Shield;
        }
    }
    return total == 0 ? 0 : static_cast<int>(static_cast<float>(withHealth) / static_cast<float>(total) * 100);
}

void setColouredText(const engine::Node* card, const char* name, const std::string& markup)
{
    UiTextMultiColor(requireChild<engine::ui::Text>(card, name)).SetString(markup);
}

void fillCard(const engine::Node* card, GameMode mode, int number)
{
    const ResourceManager& tables = *ResourceManager::getInstance();
    setChildImage(card, "chapter_number", UiUtil::getChpaterNoImagePath(number));
    const auto firstStage = tables.m_dungeonList->GetDataDungeon(mode, number, 1);
    const auto chapter = tables.m_dungeonList->GetDataDungeonMain(mode, number);
    if (!firstStage || !chapter)
        return;

    setChildImage(card, "landscape", firstStage->_mapBgPath);
    setChildText(card, "text_name", firstStage->_title);
    if (const auto boss = tables.m_enemyList->getData(chapter->getFinalBossKey())) {
        setChildImage(card, "boss_icon", UiUtil::getBossPortraitPath(boss->resIndex));
        setColouredText(card, "text_skill", captionRun("BOSS_SKILL") + " " + boss->skillShortText);
    }
    setColouredText(card, "text_wave", describeBossPhases(*chapter));
    const int healthPercent = healthEnemyPercent(*chapter);
    setChildText(card, "text_hp_percent", formatText("%d%%", healthPercent));
    setChildText(card, "text_shield_percent", formatText("%d%%", 100 - healthPercent));
}

void showLocked(const engine::Node* card, bool locked)
{
    setChildVisible(card, "disabled_cover", locked);
    for (const char* name : {"boss_icon", "text_hp_percent", "text_shield_percent", "text_skill", "text_wave"})
        setChildVisible(card, name, !locked);
}

} // namespace

void LayerChapterList::SetupKanvoScene()
{
    auto* back = find<engine::ui::Widget>("btn_back");
    onClick(back, [this] { onButtonClose(); });
    back->setOnTouch(
        [this](engine::ui::Widget* sender, engine::ui::TouchPhase phase) { onBackButtonTouchEvent(sender, phase); });
    onClick("btn_select", [this] { onButtonSelect(); });

    list = find<engine::ui::ListView>("listview");
    list->setItemModel(list->getItem(0)->clone());
    list->removeAllItems();
    iconRestPosition = requireChild(list->getItemModel(), "icon")->getPosition();
}

void LayerChapterList::onBackButtonTouchEvent(engine::Node* button, engine::ui::TouchPhase phase)
{
    if (phase == engine::ui::TouchPhase::Moved)
        return;
    setChildVisible(button, "btn_nor", phase != engine::ui::TouchPhase::Began);
    setChildVisible(button, "btn_pre", phase == engine::ui::TouchPhase::Began);
}

void LayerChapterList::buildCards(GameMode mode)
{
    cardsMode = mode;
    list->removeAllItems();
    const int chapterCount = ResourceManager::getInstance()->m_dungeonList->getMaxChapterNo(mode);
    for (int chapter = 1; chapter <= chapterCount; ++chapter) {
        engine::Node* card = list->pushModelItem();
        card->setName(formatText("card_%d", chapter));
        fillCard(card, mode, chapter);
    }
}

void LayerChapterList::SetData(const ScreenData* data)
{
    const GameMode mode = UserInfoManager::getInGameInfo()->gameMode;
    setImage("game_mode_bg", UiUtil::getGameModeBgPath(mode));
    setImage("game_mode_name", UiUtil::getGameModeNamePath(mode));
    if (cardsMode != mode)
        buildCards(mode);

    openedChapter = readData(data, "chapter", 1);
    centredChapter = kNoChapter;
    chapterChosen = false;
    unlockedChapter = userStore().dungeon[mode].max_chapter + 1;
    for (int index = 0; index < list->getItemCount(); ++index)
        showLocked(list->getItem(index), index + 1 > unlockedChapter);

    list->jumpToItem(openedChapter - 1);
    autoUpdate(0);
}

void LayerChapterList::autoUpdate(float)
{
    if (chapterChosen)
        return;
    followCentredCard();
    for (int index = 0; index < list->getItemCount(); ++index)
        applyDepth(list->getItem(index));
}

void LayerChapterList::followCentredCard()
{
    const engine::Node* card = list->getCenterItem();
    if (!card || list->indexOf(card) + 1 == centredChapter)
        return;

    playSound("change_chapter_card.mp3");
    centredChapter = list->indexOf(card) + 1;
    const bool locked = centredChapter > unlockedChapter;
    setShown("btn_select", !locked);
    setShown("text_unlock_condition", locked);
    setText("text_unlock_condition", uiText("CHAPTER_UNLOCK_CONDTION", centredChapter - 1));
}

void LayerChapterList::applyDepth(engine::Node* card) const
{
    const float offset = list->getWorldBox().center().x - card->getWorldBox().center().x;
    const float pull = std::clamp(offset, -kPullRange, kPullRange);
    const float scale = std::max(1 - kShrinkPerPoint * std::abs(offset), kSmallestScale);

    engine::Node* face = requireChild(card, "icon");
    face->setPositionX(iconRestPosition.x + kLinearPull * pull +
                       kCurvedPull * (pull / 100) * std::sqrt(std::abs(pull) / 100));
    face->setScale(scale);
    card->setZOrder(static_cast<int>(scale * 100));
}

void LayerChapterList::onButtonSelect()
{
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
    playBlocking("close", [this] { closePopup(); });
}

void LayerChapterList::closePopup()
{
    if (chapterChosen && centredChapter != kNoChapter && centredChapter != openedChapter)
        postMessage("change_chapter", centredChapter);
    HidePopup(this, true);
}
