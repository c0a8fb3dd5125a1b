#pragma once

#include "platform/engine/scene/Geometry.h"

#include <string>

enum class enVersionType : int { None = -1, DuneTrail = 0 };

// What "xml/configuration.xml" selects for this build: the version, an image resolution and a view size.
// A broken file, an unknown version name and asking for a version that was never selected all stop the application.
class CConfigManager {
public:
    bool init();
    void loadXml();

    void setVersionType(const std::string& name);
    void setVersionType(enVersionType type) { m_versionType = type; }
    enVersionType getVersionType() const;
    std::string getVersionName() const;
    static enVersionType getVersionTypeFromString(const std::string& name);
    static std::string getVersionNameFromType(enVersionType type);
    bool isIntegrationVersion() const { return m_integrationVersion; }

    // Set when the game's version has changed under the running managers.
    void setAllDataManagerWillBeReloaded(bool reload) { m_allDataManagerWillBeReloaded = reload; }
    bool getAllDataManagerWillBeReloaded() const { return m_allDataManagerWillBeReloaded; }

    engine::Size getImageResolution() const { return m_imageResolution; }
    // "720x1280"
    std::string getImageResolutionAsString() const;
    void setDesignedResolution(int width, int height);
    engine::Rect getOpenglViewRect() const { return m_openglViewRect; }
    void setOpenglViewRect(int width, int height);

private:
    enVersionType m_versionType = enVersionType::None;
    engine::Size m_imageResolution;
    engine::Rect m_openglViewRect;
    bool m_integrationVersion = false;
    bool m_allDataManagerWillBeReloaded = false;
};
