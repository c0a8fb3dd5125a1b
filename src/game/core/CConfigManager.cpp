/*
 * Reads the game's configuration file into fields that other code asks for later. init runs
 * loadXml, which parses the file into a local document and, in each of three sections, follows the
 * selector attribute to the entry with the matching code. The values go through the setters as
 * numbers or an enumerator, so nothing refers to the document afterwards. A section without a
 * match leaves its field as it was, and for the version this shows only when getVersionType is
 * called.
 */
#include "game/core/CConfigManager.h"

#include "framework/util/StringHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"

#include <pugixml.hpp>

namespace {

constexpr const char* kFile = "xml/configuration.xml";
constexpr const char* kDuneTrail = "duneTrail";

// The first entry of a section that has the code which the section selects.
pugi::xml_node selectedEntry(pugi::xml_node section, const char* selector, const char* entryName)
{
    // pugixml answers a missing section or attribute with a null handle that reads as empty text,
    // so a missing section simply has no children to search.
    const std::string_view code = section.attribute(selector).as_string();
    for (const pugi::xml_node entry : section.children(entryName))
        if (code == entry.attribute("code").as_string())
            return entry;
    // The null node tests false, which makes the caller's `if` skip its setter.
    return {};
}

} // namespace

bool CConfigManager::init()
{
    loadXml();
    return true;
}

void CConfigManager::loadXml()
{
    const auto content = engine::Files::read(kFile);
    pugi::xml_document document;
    // The content is tested first because the parser call dereferences it.
    if (!content || !document.load_buffer(content->data(), content->size())) {
        engine::stopApplication(formatA("%s is missing or malformed", kFile));
        return;
    }

    const pugi::xml_node root = document.child("configuration");
    if (const auto version = selectedEntry(root.child("versions"), "selected_version_code", "version"))
        setVersionType(version.attribute("name").as_string());
    if (const auto image = selectedEntry(root.child("resolutions"), "selected_image_resolution_code", "resolution"))
        setDesignedResolution(image.attribute("width").as_int(), image.attribute("height").as_int());
    if (const auto view = selectedEntry(root.child("openglview"), "selected_opengl_view_code", "view"))
        setOpenglViewRect(view.attribute("width").as_int(), view.attribute("height").as_int());
}

void CConfigManager::setVersionType(const std::string& name)
{
    // An unknown name comes back as None and must not overwrite a version that was set earlier.
    if (const enVersionType type = getVersionTypeFromString(name); type != enVersionType::None)
        m_versionType = type;
}

enVersionType CConfigManager::getVersionType() const
{
    if (m_versionType == enVersionType::None)
        engine::stopApplication(formatA("%s selects no version", kFile));
    return m_versionType;
}

std::string CConfigManager::getVersionName() const
{
    return getVersionNameFromType(getVersionType());
}

enVersionType CConfigManager::getVersionTypeFromString(const std::string& name)
{
    if (name == kDuneTrail)
        return enVersionType::DuneTrail;
    engine::stopApplication("unknown version \"" + name + '"');
    return enVersionType::None;
}

std::string CConfigManager::getVersionNameFromType(enVersionType type)
{
    if (type == enVersionType::DuneTrail)
        return kDuneTrail;
    engine::stopApplication("unknown version type");
    return {};
}

std::string CConfigManager::getImageResolutionAsString() const
{
    // The size holds floats while %d needs int, hence the casts.
    return formatA("%dx%d", static_cast<int>(m_imageResolution.width), static_cast<int>(m_imageResolution.height));
}

void CConfigManager::setDesignedResolution(int width, int height)
{
    m_imageResolution = {static_cast<float>(width), static_cast<float>(height)};
}

void CConfigManager::setOpenglViewRect(int width, int height)
{
    m_openglViewRect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}
