#include "game/startup/GameWiring.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <iostream>

// The game's tests start as its programs do: the rooms are wired first, and a test that needs a fake puts it into an
// entry of the seam or of the hooks for a while.
int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    try {
        wireGame();
    } catch (const std::exception& error) {
        std::cerr << "game_tests: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return RUN_ALL_TESTS();
}
