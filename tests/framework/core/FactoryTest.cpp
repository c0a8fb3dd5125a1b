/*
 * Checks the class registry that creates objects from names, and the table that turns an
 * enumerator list into names. Objects come back from the factory by their registered string, and
 * their runtime type information has to report that same string. The family tree is queried
 * through the same type records, by class name.
 */
#include "framework/core/Factory.h"
#include "framework/core/EnumHelpers.h"
#include "framework/io/FileStream.h"

#include <gmock/gmock.h>

using Core::Factory;

// Guards the exact spelling of the registered names. Some carry a namespace and others do not, so
// a renamed or unregistered class shows up here.
TEST(Factory, CreatesEveryFrameworkClassByItsRegisteredName)
{
    for (const char* name : {"RefCount",
                             "Core::CoreServer",
                             "IO::AssignRegistry",
                             "IO::Console",
                             "IO::LogFileConsoleHandler",
                             "AndroidConsoleHandler",
                             "IO::FileStream",
                             "IO::MemoryStream",
                             "IO::StreamReader",
                             "IO::StreamWriter",
                             "IO::BinaryReader",
                             "IO::BinaryWriter",
                             "IO::TextReader",
                             "IO::TextWriter",
                             "IO::XmlReader",
                             "IO::XmlWriter",
                             "Messaging::Handler",
                             "Messaging::Dispatcher",
                             "NotifyCommonMessage",
                             "NotifyTutorialMessage",
                             "FeatureUnit",
                             "BaseGameFeatureUnit",
                             "GraphicsFeatureUnit",
                             "ActionFeatureUnit",
                             "TimeServer",
                             "ActionTimeServer",
                             "ActionGame::GameServer",
                             "ActionGame::GameObject",
                             "ActionGame::GameComponent",
                             "ActionGame::Manager"}) {
        const auto object = Factory::Instance()->Create(name);
        // Stops the test at a missing class, since the next line dereferences the object.
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->GetRtti()->GetName(), name);
    }
    // The class is registered as plain "RefCount", so the qualified name yields null.
    EXPECT_FALSE(Factory::Instance()->Create("Core::RefCount"));
    // A class can be known to the factory and still not be creatable; Create then returns null.
    EXPECT_TRUE(Factory::Instance()->ClassExists("Core::PropertyBase"));
    EXPECT_FALSE(Factory::Instance()->Create("Core::PropertyBase"));
}

TEST(Factory, KnowsTheFamilyTreeAndKeepsTheFirstOfAName)
{
    EXPECT_TRUE(IO::FileStream::ms_Rtti.IsDerivedFrom("RefCount"));
    EXPECT_FALSE(IO::FileStream::ms_Rtti.IsDerivedFrom("IO::MemoryStream"));
    EXPECT_EQ(Factory::Instance()->GetDerivedClassList("IO::ConsoleHandler").Size(), 3);

    // A second type record under a taken name must not replace the first. This one is a local, so
    // a lookup that returned it would leave a dangling pointer after the test.
    const Core::Rtti impostor("IO::FileStream", nullptr, nullptr, 1, nullptr);
    EXPECT_EQ(Factory::Instance()->GetClassRtti("IO::FileStream"), &IO::FileStream::ms_Rtti);
}

TEST(EnumNameTable, NamesEachEnumerator)
{
    // Names are split at commas and lose the blanks, tabs and line breaks around them, so index 1
    // is "Green" without its tab. Index 3 is one past the end and gives an empty string, not null.
    const EnumNameTable names(" Red,\n\tGreen , Blue");
    EXPECT_EQ(names.size(), 3);
    EXPECT_STREQ(names.nameOf(1), "Green");
    EXPECT_STREQ(names.nameOf(3), "");
}
