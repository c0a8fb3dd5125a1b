#pragma once

#include "game/data/GameMode.h"
#include "game/shell/LayerBase.h"

#include <optional>
#include <vector>

class UiTextMultiColor;

// The popup in which the player picks a chapter of the lobby's game mode, from a row of cards that snaps to its
// middle. A card tells of the chapter's final boss and its enemies; those of locked chapters are covered. Choosing
// another chapter than the one passed as "chapter" posts "change_chapter".
class LayerChapterList : public LayerBase {
public:
    LayerChapterList() : LayerBase("out_game/chapter_list.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override { playBlocking("show"); }
    void autoUpdate(float dt) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

private:
    static constexpr int kNoChapter = -1;

    // The card of one chapter, a copy of the list's template.
    struct ChapterCardUi {
        ChapterCardUi(int chapterNumber, engine::Node* listItem);

        int chapter;
        engine::Node* item;
        engine::Node* icon;
        engine::ui::ImageView* bossIcon;
        engine::ui::ImageView* chapterNumber;
        engine::ui::Text* hpPercent;
        engine::ui::Text* shieldPercent;
        std::shared_ptr<UiTextMultiColor> skillText;
        std::shared_ptr<UiTextMultiColor> waveText;
        engine::Node* disabledCover;

        void fill(GameMode mode) const;
        void showLocked(bool locked) const;
    };

    void onBackButtonTouchEvent(engine::Node* button, engine::ui::TouchPhase phase);
    void buildCards(GameMode mode);
    void followCentredCard();
    void applyDepth(const ChapterCardUi& card) const;
    void onButtonSelect();
    void onButtonClose();
    void closePopup();

    int openedChapter = 0;
    int unlockedChapter = 0;
    int centredChapter = kNoChapter;
    bool chapterChosen = false;
    std::optional<GameMode> cardsMode;
    engine::ui::ListView* list = nullptr;
    engine::Vec2 centrePosition; // of a card's middle in the world, when the card is centred
    engine::Vec2 iconRestPosition;
    std::vector<std::shared_ptr<ChapterCardUi>> cards; // card i is that of chapter i + 1
};
