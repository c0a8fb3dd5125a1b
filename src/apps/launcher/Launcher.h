#pragma once

#include "apps/launcher/Backend.h"
#include "apps/launcher/Profile.h"

#include <memory>
#include <string>

namespace engine {
class Application;
}

// Puts together what a run of the game needs: the profile, the line to its accounts and database, and the
// application that the engine drives.
class Launcher {
public:
    // An empty server address means the one in the profile's settings, or else the service inside the game.
    // Throws, with words for the player, when the profile or its database cannot be used.
    Launcher(const std::string& profileFolder, const std::string& serverUrl);
    ~Launcher();

    engine::Application& application() { return *application_; }
    Backend& backend() { return *backend_; }
    // Waits until every request that can be answered has been.
    void settle();

private:
    Profile profile_;
    std::shared_ptr<Backend> backend_;
    std::unique_ptr<engine::Application> application_;
};
