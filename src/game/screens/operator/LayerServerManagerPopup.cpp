#include "game/screens/operator/LayerServerManagerPopup.h"

REGISTER_SCREEN(LayerServerManagerPopup);

namespace {

struct Tool {
    const char* button;
    const char* screen;
};

constexpr Tool kTools[] = {
    {"btn_notice", "LayerServerNoticePopup"},
    {"btn_mailbox", "LayerServerMailboxPopup"},
    {"btn_coupon", "LayerServerCouponPopup"},
    {"btn_league_rank", "LayerServerLeagueRankPopup"},
    {"btn_league_rank_test", "LayerServerLeagueRankTestPopup"},
    {"btn_league_infinite", "LayerServerLeagueInfinitePopup"},
    {"btn_league_infinite_test", "LayerServerLeagueInfiniteTestPopup"},
};

} // namespace

void LayerServerManagerPopup::SetupKanvoScene()
{
    OperatorPopup::SetupKanvoScene();
    for (const Tool& tool : kTools)
        onButton(tool.button, [tool] { LayerManager::Show(tool.screen); });
}
