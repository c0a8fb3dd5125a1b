/*
 * Keeps one player's settings in an XML file named after the player id. Loading clears the object
 * first and then reads or creates the file, and saving writes it. Both leave the files alone when
 * the id is empty or holds a slash or backslash.
 */
#include "game/shell/config/zvUserConfigIndividual.h"

#include "framework/property/Properties.h"
#include "game/shell/config/ConfigFile.h"
#include "platform/engine/services/Files.h"

DEFINE_PROPERTIES(zvUserConfigIndividual)
{
    PROPERTY(IsAutoPlay);
}

// The id comes from the server and becomes part of a file name, so it must not lead into another folder.
bool zvUserConfigIndividual::hasUsablePlayerId() const
{
    return !m_playerId.empty() && m_playerId.find_first_of("/\\") == std::string::npos;
}

std::string zvUserConfigIndividual::GetConfigFilePath() const
{
    return engine::Files::writablePath() + "user_config_" + m_playerId + ".xml";
}

std::string zvUserConfigIndividual::GetTemplateConfigFilePath()
{
    return engine::Files::writablePath() + "user_config_individual.xml";
}

void zvUserConfigIndividual::LoadUserConfig()
{
    Clear();
    if (hasUsablePlayerId())
        loadOrCreateConfigFile(*this, GetConfigFilePath());
}

void zvUserConfigIndividual::SaveUserConfig() const
{
    if (!hasUsablePlayerId())
        return;

    const std::string path = GetConfigFilePath();
    // The template has to go in first, since written after saveConfigFile it would replace the
    // settings just saved.
    if (const auto blank = engine::Files::read(GetTemplateConfigFilePath()); blank && engine::Files::exists(path))
        engine::Files::write(path, *blank);
    saveConfigFile(*this, path);
}
