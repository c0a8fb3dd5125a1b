#include "apps/launcher/Launcher.h"

#include "game/startup/AppDelegate.h"
#include "platform/engine/base/MainThread.h"
#include "platform/engine/services/Settings.h"

namespace {

// The profile's settings are in force by now.
Backend::Options backendOptions(const std::string& profileFolder, const std::string& serverUrl)
{
    const engine::Settings& settings = engine::Settings::current();
    return {profileFolder, serverUrl.empty() ? settings.serverUrl : serverUrl, settings.operators};
}

// Posted tasks also run in the background and on the way out, when writes still have to get through.
void updateEveryFrame(std::weak_ptr<Backend> backend)
{
    engine::MainThread::post([backend = std::move(backend)] {
        if (const auto alive = backend.lock()) {
            alive->update();
            updateEveryFrame(backend);
        }
    });
}

} // namespace

Launcher::Launcher(const std::string& profileFolder, const std::string& serverUrl)
    : profile_(profileFolder), backend_(std::make_shared<Backend>(backendOptions(profileFolder, serverUrl))),
      application_(std::make_unique<AppDelegate>())
{
    updateEveryFrame(backend_);
}

// Counter transactions are not in the game's write queue, so nobody else waits for them.
Launcher::~Launcher()
{
    settle();
}

void Launcher::settle()
{
    backend_->settle();
}
