#include "apps/launcher/Launcher.h"

#include "game/shell/AppDelegate.h"

Launcher::Launcher(const std::string& profileFolder, const std::string&)
    : profile_(profileFolder), application_(std::make_unique<AppDelegate>())
{
}

Launcher::~Launcher() = default;

void Launcher::settle() {}
