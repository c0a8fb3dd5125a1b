/*
 * Ties loading and saving of the device settings to one path, so that both directions use the same
 * file.
 */
#include "game/shell/config/zvUserConfigShared.h"

#include "framework/property/Properties.h"
#include "game/shell/config/ConfigFile.h"
#include "platform/engine/services/Files.h"

DEFINE_PROPERTIES(zvUserConfigShared)
{
    PROPERTY(LangType);
}

namespace {

std::string configPath()
{
    // The name is appended as is, so the folder path has to end with a separator.
    return engine::Files::writablePath() + "user_config_shared.xml";
}

} // namespace

void zvUserConfigShared::LoadUserConfig()
{
    loadOrCreateConfigFile(*this, configPath());
}

void zvUserConfigShared::SaveUserConfig() const
{
    saveConfigFile(*this, configPath());
}
