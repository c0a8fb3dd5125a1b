#pragma once

#include "game/shell/LayerBase.h"

#include <deque>
#include <memory>
#include <utility>

namespace engine {
class Timeline;
}
namespace engine::ui {
class ListView;
class Text;
class Widget;
} // namespace engine::ui
class UiTextMultiColor;

// The end of a dungeon game: a clear or defeat title, the clear time or a hint to retry, and a row for each kind of
// stackable booty gathered. It saves the player's staged changes, and closes towards the dungeon list or the normal
// mode by announcing "show_dungeon_lobby" or "open_normal_mode".
class LayerDungeonResult : public LayerBase {
public:
    struct BootyListItem {
        bool inUse = false;
        engine::ui::Widget* row = nullptr;
        engine::Node* rankBackground = nullptr;
        engine::Node* icon = nullptr;
        engine::Node* star = nullptr;
        engine::ui::Text* count = nullptr;
        engine::Node* decomposed = nullptr;
    };

    LayerDungeonResult() : LayerBase("out_game/dungeon_result.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override {}
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    void OnResume() override {}
    void OnEnter() override;
    void OnHide() override {}
    bool IsAddLayerCommon() const override { return false; }

    void initUiAndUpdateBestRecord();
    std::shared_ptr<BootyListItem> addBootyListItem();
    void onButtonClose();
    void closePopup();
    void onButtonNormalMode();
    void onButtonDungeonList();

    const std::deque<std::shared_ptr<BootyListItem>>& getBootyRows() const { return m_bootyRows; }
    // A game's time, cut to whole seconds.
    static std::pair<int, int> minutesAndSeconds(float elapsed);

private:
    engine::ui::Text* m_title = nullptr;
    engine::ui::Text* m_dungeonName = nullptr;
    std::shared_ptr<UiTextMultiColor> m_currentLevel;
    std::shared_ptr<UiTextMultiColor> m_currentTime;
    std::shared_ptr<UiTextMultiColor> m_bestLevel;
    std::shared_ptr<UiTextMultiColor> m_bestTime;
    engine::Node* m_newRecordFx = nullptr;
    engine::Timeline* m_newRecordTimeline = nullptr;
    engine::ui::ListView* m_bootyList = nullptr;
    std::deque<std::shared_ptr<BootyListItem>> m_bootyRows;
    bool m_newRecord = false;
    bool m_toDungeonList = false;
};
