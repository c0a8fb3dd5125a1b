#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Node.h"
#include "support/game/DrivenGame.h"

namespace {

struct OutOfPlace {
    const char* screen;
    // True where the screen needs a context that the lobby lacks, and so closes itself at once.
    bool closesItself;
};

class ScreensOutOfPlaceTest : public DrivenGame, public testing::WithParamInterface<OutOfPlace> {};

// Screens that only a battle or the login scene gives a context to, opened over the lobby: the battle's panels close
// at once, the sign-in screen shows as a popup, and the game goes on with the lobby beneath.
TEST_P(ScreensOutOfPlaceTest, OpenOverTheLobbyWithoutBringingItDown)
{
    const std::string screen = GetParam().screen;
    run("sign-in");
    run("open " + screen + "\nwait 2");

    EXPECT_EQ(drive::findShown(screen) == nullptr, GetParam().closesItself);
    EXPECT_EQ(engine::stopState(), engine::StopState::Running);
    shown("LayerHome");
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensOutOfPlaceTest,
                         testing::Values(OutOfPlace{"LayerShopRevival", true},
                                         OutOfPlace{"LayerRandomAbilityDraw", true},
                                         OutOfPlace{"LayerLoginWithFirebase", false}));

} // namespace
