#include "game/screens/lobby/LayerMatchGame.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/Text.h"
#include "support/game/DrivenGame.h"

namespace {

struct Language {
    const char* name;
    const char* full;
};

class LayerMatchGameTest : public DrivenGame, public testing::WithParamInterface<Language> {};

// With every place taken nobody more can join, and the room's countdown, which runs on until the room has closed,
// says no more that someone may.
TEST_P(LayerMatchGameTest, AFullRoomSaysSoUntilTheGameStarts)
{
    run(std::string("language ") + GetParam().name +
        "\nsign-in\ntap LayerLobby/btn_pvp\nawait LayerMatchGame/btn_cancel");
    auto& popup = shown<LayerMatchGame>("LayerMatchGame");
    const auto& text = shown<engine::ui::Text>("LayerMatchGame/text_desc");

    popup.updatePlayerCount(3);
    popup.updateRemainedMatchWaitingTime(9);
    EXPECT_EQ(text.getText(), uiText("WAITING_MORE_PLAYER", 9));
    popup.updatePlayerCount(4);
    EXPECT_EQ(text.getText(), GetParam().full);
    popup.updateRemainedMatchWaitingTime(8);
    EXPECT_EQ(text.getText(), GetParam().full);
}

INSTANTIATE_TEST_SUITE_P(Languages, LayerMatchGameTest,
                         testing::Values(Language{"en", "All four seats are taken: the battle begins"},
                                         Language{"kr", "네 자리가 모두 찼습니다. 곧 전투가 시작됩니다."}),
                         [](const auto& language) { return std::string(language.param.name); });

} // namespace
