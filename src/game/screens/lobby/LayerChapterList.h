#pragma once

#include "game/data/GameMode.h"
#include "game/shell/LayerBase.h"

#include <optional>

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

    void onBackButtonTouchEvent(engine::Node* button, engine::ui::TouchPhase phase);
    void buildCards(GameMode mode);
    void followCentredCard();
    void applyDepth(engine::Node* card) const;
    void onButtonSelect();
    void onButtonClose();
    void closePopup();

    int openedChapter = 0;
    int unlockedChapter = 0;
    int centredChapter = kNoChapter;
    bool chapterChosen = false;
    std::optional<GameMode> cardsMode;
    engine::ui::ListView* list = nullptr; // item i is the card of chapter i + 1
    engine::Vec2 iconRestPosition;
};
