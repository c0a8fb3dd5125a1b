/*
 * Starts the game from the command line: main reads the profile folder and server, and play builds
 * the launcher, runs the engine with its application and turns the way it ended into an exit
 * status.
 */
#include "apps/launcher/Launcher.h"
#include "game/startup/AppDelegate.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/System.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

int play(const std::string& profile, const std::string& server)
{
    // An empty profile means that the option was not given. The launcher is a local here, so the
    // application it hands to the engine lasts for the whole run.
    Launcher launcher(profile.empty() ? Profile::defaultFolder() : profile, server);
    engine::Audio::openDevice();
    const bool ran = engine::Engine::get().run(launcher.application(), AppDelegate::kDisplayName);
    engine::Audio::closeDevice();

    // Asked before ran is considered, so that a failed stop is reported with its reason whatever
    // run returned.
    if (engine::stopState() == engine::StopState::Failed) {
        std::cerr << "vexlo: stopped at " << engine::stopReason() << '\n';
        return EXIT_FAILURE;
    }
    return ran ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    std::string profile;
    std::string server;
    CLI::App app("Vexlo Defense, a random-draw tower-defence game.", "vexlo");
    app.set_version_flag("--version", "vexlo " VEXLO_VERSION);
    app.add_option("--profile", profile, "Where settings and the save are kept; by default under XDG_DATA_HOME")
        ->type_name("DIR");
    app.add_option("--server", server, "A shared server to join, ws://HOST:PORT or wss://HOST:PORT")->type_name("URL");
    CLI11_PARSE(app, argc, argv);

    try {
        // Set before play, so it already holds while the launcher is built.
        engine::System::setInteractive(true);
        return play(profile, server);
    } catch (const std::exception& error) {
        std::cerr << "vexlo: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
