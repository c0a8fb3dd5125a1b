#pragma once

#include "game/shell/LayerBase.h"

#include <deque>
#include <memory>

namespace engine::ui {
class ListView;
class Text;
class Widget;
} // namespace engine::ui
class DataRanking;
struct RankingInfo;

// The rankings of one group of games, in the scene file of the lobby's ranking popup: a row of titles, the player's
// own score with the share of players it beats, and the top players of the selected ranking. A title refreshes its
// lists from the server at most once a refresh period; a top player's row opens that player's info.
class LayerRankingPopupMiniGame : public LayerBase {
public:
    struct TitleListItem {
        int index = 0;
        int rankingType = -1;
        std::shared_ptr<DataRanking> ranking;
        engine::ui::Widget* row = nullptr;
        engine::ui::Widget* button = nullptr;
        engine::ui::Text* text = nullptr;
        engine::Node* selectedImage = nullptr;
    };
    struct RankingListItem {
        int index = 0;
        engine::Node* widget = nullptr;
        engine::Node* rankImage = nullptr;
        engine::Node* avatarImage = nullptr;
        engine::ui::Text* nickname = nullptr;
        engine::ui::Text* score = nullptr;
        engine::ui::Text* subScore = nullptr;
    };

    LayerRankingPopupMiniGame();

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override {}
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    void OnResume() override {}
    void OnEnter() override;
    void OnHide() override;
    bool IsAddLayerCommon() const override { return false; }

    void onButtonRankingType(int title, bool force);
    void updateRanking(float /*dt*/);
    void onButtonClose();
    void onButtonSelectRank(int rank);
    void closePopup();
    void refreshMyPercentage();
    void arrangeMyScorePercentUi();

    const std::deque<std::shared_ptr<TitleListItem>>& getTitles() const { return m_titles; }
    const std::deque<std::shared_ptr<RankingListItem>>& getRows() const { return m_rows; }
    int getSelectedTitle() const { return m_selectedTitle; }
    int getSelectedRank() const { return m_selectedRank; }

    // Where the titles of a group stand, from 0; negative for a group that has none.
    static int titleOrderOf(int group);

private:
    bool checkGroupTables() const;
    void buildTitles();
    void buildRows();
    void styleTitle(const TitleListItem& title, bool selected) const;
    void fillRows(const RankingInfo& info);
    std::shared_ptr<RankingInfo> selectedInfo() const;

    engine::ui::ListView* m_titleList = nullptr;
    std::deque<std::shared_ptr<TitleListItem>> m_titles;
    int m_selectedTitle = -1;
    int m_baseFontSize = 0;
    engine::ui::ListView* m_topList = nullptr;
    std::deque<std::shared_ptr<RankingListItem>> m_rows;
    int m_selectedRank = -1;
    engine::Node* m_percentPrefix = nullptr;
    engine::ui::Text* m_percentText = nullptr;
    engine::Node* m_percentSuffix = nullptr;
};
