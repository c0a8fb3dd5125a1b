#pragma once

#include "game/screens/lobby/LobbyPopup.h"

class DataRanking;
namespace engine::ui {
class Text;
}
struct RankingInfo;

// One server-wide ranking, named by the data "ranking_type": its best players, the player's own score and the share
// of players that it beats. Operators get tabs for all rankings. The popup never waits: it shows what the ranking
// manager holds, asks again for what has grown old, and watches for the answers.
class LayerRankingPopup : public LobbyPopup {
public:
    LayerRankingPopup() : LobbyPopup("out_game/ranking.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnResume() override {}
    void OnHide() override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

private:
    struct TitleListItem {
        std::shared_ptr<DataRanking> rankingData;
        engine::Node* widget;
    };

    void buildTabs();
    void buildRows();
    void styleTab(int tab, bool selected) const;
    std::shared_ptr<RankingInfo> getSelectedInfo() const;

    void onButtonRankingType(int tab, bool force);
    void onButtonSelectRank(int rank);
    void showBestList(const RankingInfo& info) const;
    void refreshMyPercentage(const RankingInfo& info) const;
    void arrangeMyScorePercentUi() const;
    void updateRanking();

    engine::ui::ListView* tabListView = nullptr;
    engine::ui::ListView* rankingListView = nullptr;
    std::vector<TitleListItem> m_tabs;
    int selectedTab = -1;
    int tabFontSize = 0;
    engine::ui::Text* titleText = nullptr;
    // The player's own line: a share of the players beaten, or for a league no such share.
    engine::Node* myInfoNode = nullptr;
    engine::Node* myLeagueInfoNode = nullptr;
    engine::Node* scoreWidget = nullptr;
    float scoreWidgetY = 0; // as the scene file places it, above the share
    float scoreAloneY = 0;  // halfway down to the share, for a card without one
    engine::Node* prefixText = nullptr;
    engine::ui::Text* percentText = nullptr;
    engine::Node* suffixText = nullptr;
};
