/*
 * Covers three configuration objects that are read from XML. The data config is parsed from text
 * and then has to be set up before its derived lists are valid. The shared and the individual user
 * configs go through real files in the writable folder, so the tests remove or overwrite those
 * files to set up each situation.
 */
#include "framework/property/PropertyUtil.h"
#include "game/shell/config/zvDataConfig.h"
#include "game/shell/config/zvUserConfigIndividual.h"
#include "game/shell/config/zvUserConfigShared.h"
#include "platform/engine/services/Files.h"

#include <gtest/gtest.h>

namespace {

using engine::Files;

// The list comes out sorted and without duplicates. In these cases -1, 0 and 1 appear exactly when
// value_0 is filled in, while value_1 adds the numbers between its commas.
TEST(zvDataConfig, TheTutorialTextsBecomeAList)
{
    const std::pair<std::string, std::vector<int>> cases[] = {
        {R"(value_0="3" value_1="7,9" value_2="2")", {-1, 0, 1, 3, 7, 9}},
        {R"(value_0="" value_1="5" value_2="")", {5}},
        {R"(value_0="1")", {-1, 0, 1}},
        {"", {}},
    };
    for (const auto& [attributes, list] : cases) {
        zvDataConfig config;
        ASSERT_TRUE(Propoerty::PropertyUtil::ReadObjectFromXMLText(
            &config, "<zvDataConfig><TestAccount value_0='ann'/><TutorialTest " + attributes + "/></zvDataConfig>"));
        // Reading fills the raw attributes; the list and the account names are derived here.
        config.Setup();
        EXPECT_EQ(config.tutorialTestList, list) << attributes;
        EXPECT_EQ(config.firstTestAccount, "ann");
        EXPECT_EQ(config.secondTestAccount, "");
    }
}

TEST(zvUserConfigShared, IsWrittenWhenMissingAndLeftAloneWhenUnreadable)
{
    const std::string path = Files::writablePath() + "user_config_shared.xml";
    const auto loadedLanguage = [] {
        zvUserConfigShared config;
        config.LoadUserConfig();
        return config.LangType;
    };

    Files::remove(path);
    zvUserConfigShared first;
    first.LangType = 1;
    // With no file to read, loading writes out the current values, which the next object then
    // finds.
    first.LoadUserConfig();
    EXPECT_EQ(loadedLanguage(), 1);

    // A foreign root element, an entry without its value, and a text that breaks off. In each case
    // the language stays unset and the file keeps its content.
    for (const char* document : {"<other><LangType value='0'/></other>",
                                 "<zvUserConfigShared><LangType/></zvUserConfigShared>", "<zvUserConf"}) {
        Files::write(path, document);
        EXPECT_EQ(loadedLanguage(), zvUserConfigShared::kNoLanguage) << document;
        EXPECT_EQ(Files::read(path), document);
    }
}

TEST(zvUserConfigIndividual, EachPlayerHasAFileOfTheirOwnInsideTheProfile)
{
    zvUserConfigIndividual config;
    config.SetPlayerId("ann");
    config.IsAutoPlay = true;
    config.SaveUserConfig();

    config.SetPlayerId("bob");
    // There is no file for bob, so the value still held from ann must not survive the load.
    config.LoadUserConfig();
    EXPECT_FALSE(config.IsAutoPlay);
    config.SetPlayerId("ann");
    config.LoadUserConfig();
    EXPECT_TRUE(config.IsAutoPlay);

    // With this folder in place the path through ".." could be resolved, so a missing folder is
    // not what keeps the file from being written.
    Files::createDirectory(Files::writablePath() + "user_config_x");
    for (const char* unusable : {"", "x/../elsewhere"}) {
        config.SetPlayerId(unusable);
        config.SaveUserConfig();
        EXPECT_FALSE(Files::exists(config.GetConfigFilePath())) << unusable;
    }
}

} // namespace
