#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Node.h"
#include "support/game/DrivenGame.h"

namespace {

struct OutOfPlace {
    const char* screen;
    // False where the screen belongs to another scene and `open` must refuse it.
    bool opens;
};

class ScreensOutOfPlaceTest : public DrivenGame, public testing::WithParamInterface<OutOfPlace> {};

// Screens that only a battle or the login scene gives a context to, opened over the lobby: each closes at once or is
// refused, and the game goes on with the lobby in front.
TEST_P(ScreensOutOfPlaceTest, ClosesOrIsRefusedOverTheLobby)
{
    const std::string screen = GetParam().screen;
    run("sign-in");
    if (GetParam().opens)
        run("open " + screen + "\nwait 1");
    else
        EXPECT_THROW(run("open " + screen), drive::Failure);
    run("wait 1");

    EXPECT_EQ(drive::findShown(screen), nullptr);
    EXPECT_EQ(engine::stopState(), engine::StopState::Running);
    shown("LayerHome");
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensOutOfPlaceTest,
                         testing::Values(OutOfPlace{"LayerShopRevival", true}, OutOfPlace{"LayerRandomAbilityDraw", true},
                                         OutOfPlace{"LayerLoginWithFirebase", false}));

} // namespace
