/*
 * Loads CConfigManager from the shipped configuration and from XML written for the test, and
 * checks which version, resolution and view it selects. loadedFrom() puts the text into a folder
 * of its own, makes that the only search path while init() runs, and then restores the paths.
 */
#include "game/core/CConfigManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"

#include <gtest/gtest.h>

using engine::Files;

namespace {

// Without content there is no file at all.
CConfigManager loadedFrom(const char* content)
{
    const auto searchPaths = Files::searchPaths();
    const std::string folder = Files::writablePath() + "configuration/";
    Files::removeDirectory(folder);
    Files::createDirectory(folder + "xml");
    if (content)
        Files::write(folder + "xml/configuration.xml", content);
    Files::setSearchPaths({folder});

    // A stop left by an earlier load would otherwise be taken for this one's.
    engine::resetDiagnostics();
    CConfigManager config;
    config.init();
    Files::setSearchPaths(searchPaths);
    return config;
}

} // namespace

TEST(Configuration, TheShippedFileSelectsAVersion)
{
    CConfigManager config;
    config.init();
    EXPECT_EQ(config.getVersionType(), enVersionType::DuneTrail);
    EXPECT_EQ(config.getImageResolutionAsString(), "720x1280");
}

TEST(Configuration, TheFirstEntryWithTheExactCodeCounts)
{
    const CConfigManager config = loadedFrom(R"(<configuration>
        <versions selected_version_code="1"><version code="1" name="duneTrail"/><version code="1" name="x"/></versions>
        <resolutions selected_image_resolution_code="b">
            <resolution code="a" width="1" height="1"/><resolution code="b" width="1280"/></resolutions>
        <openglview selected_opengl_view_code=" v"><view code="v" width="5" height="5"/></openglview></configuration>)");
    // Of two entries with code 1 the first wins, the missing height reads as 0, and " v" with its
    // space does not match "v", which leaves the rectangle empty.
    EXPECT_EQ(config.getVersionName(), "duneTrail");
    EXPECT_EQ(config.getImageResolutionAsString(), "1280x0");
    EXPECT_EQ(config.getOpenglViewRect(), engine::Rect());
    EXPECT_EQ(engine::stopState(), engine::StopState::Running);
}

TEST(Configuration, WithoutAKnownVersionTheApplicationStops)
{
    // No file, XML that is cut short, no versions, and a name that is not known.
    const char* files[] = {nullptr, "<configuration>", "<configuration/>",
                           R"(<configuration><versions><version name="other"/></versions></configuration>)"};
    for (const char* content : files) {
        EXPECT_EQ(loadedFrom(content).getVersionType(), enVersionType::None);
        EXPECT_EQ(engine::stopState(), engine::StopState::Failed);
    }
    engine::resetDiagnostics();
}
