// A player's record as it comes from the database, written as JSON, loaded over the tables that the game ships with:
// it loads, or the game stops with a line that says the record is malformed. Either way nothing else breaks; a loaded
// record goes on through the rest of a login, its repairs included, and what they staged is saved.

#include "ShippedGame.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/protocol/Json.h"

#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShippedGame& game = ShippedGame::get();
    firebase::Variant record;
    try {
        record = protocol::fromJson(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    game.load(record);
    if (engine::stopState() == engine::StopState::Running)
        game.finishLogin();
    (void)game.takeMessages();
    engine::resetDiagnostics();
    return 0;
}
