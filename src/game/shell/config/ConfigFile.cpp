/*
 * Converts a configuration object to XML text and back, and reports a failure only through
 * g_error, as neither function returns a result.
 */
#include "game/shell/config/ConfigFile.h"

#include "framework/core/Log.h"
#include "framework/property/PropertyUtil.h"
#include "platform/engine/services/Files.h"

void saveConfigFile(const Core::RefCount& config, const std::string& path)
{
    if (!engine::Files::write(path, Propoerty::PropertyUtil::WriteObjectToXMLText(&config)))
        g_error("cannot write %s", path.c_str());
}

void loadOrCreateConfigFile(Core::RefCount& config, const std::string& path)
{
    // The object's current values thus become the defaults of a new file.
    if (!engine::Files::exists(path))
        saveConfigFile(config, path);
    else if (!Propoerty::PropertyUtil::ReadObjectFromXMLText(&config, engine::Files::read(path).value_or("")))
        g_error("cannot read %s", path.c_str());
}
