/*
 * Checks the services that read and keep small files, plus the locale codes. The file tests write
 * below the writable path, read back through the service and then damage the file on purpose.
 * Throughout, bad input must lead to a defined fallback and never to half-read values.
 */
#include "platform/engine/services/Files.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/PropertyList.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Files, EarlierSearchPathsWin)
{
    const std::string base = Files::writablePath();
    for (const std::string folder : {"one", "two"}) {
        ASSERT_TRUE(Files::createDirectory(base + folder));
        ASSERT_TRUE(Files::write(base + folder + "/which.txt", folder));
        Files::addSearchPath(base + folder);
    }
    EXPECT_EQ(Files::read("which.txt"), "one");
    // The folder is already on the list, so adding it again with true has to move it ahead of
    // "one".
    Files::addSearchPath(base + "two", true);
    EXPECT_EQ(Files::read("which.txt"), "two");
    EXPECT_EQ(Files::read("absent.txt"), std::nullopt);
    // Writing does not create missing folders; it reports failure.
    EXPECT_FALSE(Files::write(base + "no/such/folder.txt", "x"));
}

TEST(KeyValueStore, KeepsValuesBetweenRunsAndSetsADamagedFileAside)
{
    const std::string path = Files::writablePath() + "values.json";
    KeyValueStore first(path);
    first.setInt("policy", -1);
    first.setBool("shown", true);
    first.setString("email", "a@example.org");

    // The first store is still alive here, so its values must have reached the file when they were
    // set, not on destruction. The fallback 5 shows that a stored -1 is not taken for a missing
    // value.
    const KeyValueStore second(path);
    EXPECT_EQ(second.getInt("policy", 5), -1);
    EXPECT_TRUE(second.getBool("shown"));
    EXPECT_EQ(second.getString("email"), "a@example.org");

    Files::write(path, "{\"policy\": ");
    EXPECT_EQ(KeyValueStore(path).getInt("policy", 5), 5);
    EXPECT_EQ(Files::read(path + ".damaged"), "{\"policy\": ");
}

TEST(Settings, AreEmptyUnlessTheFileIsSound)
{
    const std::string path = Files::writablePath() + "settings.json";
    EXPECT_TRUE(Settings::load(path).operators.empty());
    // Loading from a path with no file creates one there.
    EXPECT_TRUE(Files::exists(path));

    Files::write(path, R"({"operators": ["me"], "server_url": "ws://localhost:1"})");
    EXPECT_EQ(Settings::load(path).operators, std::vector<std::string>{"me"});
    EXPECT_EQ(Settings::load(path).serverUrl, "ws://localhost:1");

    // One value of the wrong type discards the whole file, so the valid operators are dropped too,
    // and the file is kept aside under another name.
    Files::write(path, R"({"operators": ["me"], "server_url": 7})");
    EXPECT_TRUE(Settings::load(path).operators.empty());
    EXPECT_TRUE(Files::exists(path + ".damaged"));
}

TEST(PropertyList, ReadsNestedValues)
{
    const Value list = parsePropertyList("<plist><dict><key>name</key><string>Vexlo</string>"
                                         "<key>sizes</key><array><integer>3</integer><real>1.5</real><true/></array>"
                                         "</dict></plist>");
    EXPECT_EQ(valueOf(list.asMap(), "name").asString(), "Vexlo");
    const ValueVector& sizes = valueOf(list.asMap(), "sizes").asVector();
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[1].asFloat(), 1.5f);
    // A list cut off in the middle gives null, not the part read so far.
    EXPECT_TRUE(parsePropertyList("<plist><dict>").isNull());
}

TEST(System, LanguageAndCountryAreNeverEmpty)
{
    // Language and country fall back separately: "de" keeps its language and takes only the
    // country US, while "C" and "POSIX" name neither and give both defaults. The encoding after
    // the dot is ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"ko_KR.UTF-8", "ko KR"}, {"de", "de US"}, {"C.UTF-8", "en US"}, {"POSIX", "en US"}, {"", "en US"}};
    for (const auto& [locale, codes] : cases) {
        System::setLocale(locale);
        EXPECT_EQ(System::languageCode() + " " + System::countryCode(), codes) << locale;
    }
}
