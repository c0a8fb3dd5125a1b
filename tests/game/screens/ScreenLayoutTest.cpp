#include "platform/engine/scene/Node.h"
#include "support/game/DrivenGame.h"

namespace {

struct Apart {
    const char* script;
    const char* first;
    const char* second;
};

class ScreenLayoutTest : public DrivenGame, public testing::WithParamInterface<Apart> {};

// Neighbours that once overlapped on a screen as a player first sees it, in both languages' layout.
TEST_P(ScreenLayoutTest, NeighboursDoNotOverlap)
{
    const Apart& apart = GetParam();
    run("sign-in");
    run(apart.script);

    const engine::Rect first = shown(apart.first).getWorldBox();
    const engine::Rect second = shown(apart.second).getWorldBox();
    EXPECT_GT(first.size.width * second.size.width, 0);
    EXPECT_FALSE(first.intersects(second)) << apart.first << " meets " << apart.second;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenLayoutTest,
    testing::Values(
        // The back button and the inventory under it, whose last line it hid.
        Apart{"open LayerMasterEquipment\nwait 1", "LayerMasterEquipment/btn_back", "LayerMasterEquipment/listview"},
        // A league's limits and the button to join it, or the chapter that opens it.
        Apart{"tap LayerLobby/btn_rank_league\nwait 2", "LayerLeagueRankLobby/league_0/bg_limit",
              "LayerLeagueRankLobby/league_0/btn_join"},
        Apart{"tap LayerLobby/btn_infinite_league\nwait 2", "LayerLeagueInfiniteLobby/league_2/bg_limit",
              "LayerLeagueInfiniteLobby/league_2/btn_join"}));

} // namespace
