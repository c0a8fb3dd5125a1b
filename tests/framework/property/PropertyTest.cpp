/*
 * Writes and reads objects through their declared properties, as XML and as binary. Creature and
 * Dragon declare the properties, sampleDragon fills them with values that are hard to store, and
 * toBinary and fromBinary wrap the streams for the tests. Round trips are compared through
 * values(), which must list a new field for the tests to notice it.
 */
#include "../ReportedLines.h"
#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"
#include "framework/io/MemoryStream.h"
#include "framework/math/Vectors.h"
#include "framework/property/Localization.h"
#include "framework/property/Properties.h"
#include "framework/property/PropertyUtil.h"

#include <gmock/gmock.h>

using Propoerty::PropertyUtil;
using testing::HasSubstr;
using namespace std::string_view_literals;

namespace {

// Puts the reflectable base somewhere other than at the start of the object.
struct Padding {
    virtual ~Padding() = default;
    double filler = 0;
};

// Padding comes first, so a pointer to the RefCount part differs from one to the Creature;
// reinterpreting one as the other would reach the wrong bytes.
class Creature : public Padding, public Core::RefCount {
    DECLARE_CLASS_WITH_PROPERTIES(Creature)
    int age = 0;
};

class Dragon : public Creature {
    DECLARE_CLASS_WITH_PROPERTIES(Dragon)

    auto values() const { return std::tie(age, speed, flies, title, home, cost[0], cost[1], loot); }

    float speed = 0;
    bool flies = false;
    Util::String title;
    Math::float3 home;
    int cost[2] = {};
    Util::Array<int> loot;
};

DEFINE_PROPERTIES(Creature)
{
    PROPERTY(age);
}

DEFINE_DERIVED_PROPERTIES(Dragon, Creature)
{
    PROPERTY_AS("title_g", title);
    PROPERTY(speed);
    PROPERTY(flies);
    PROPERTY(home);
    // A plain C array becomes one property per element, cost0 and cost1.
    PROPERTY(cost);
    PROPERTY(loot);
}

Dragon sampleDragon()
{
    Dragon dragon;
    dragon.age = -300;
    dragon.speed = 1.25f;
    dragon.flies = true;
    // Quotes, ampersand, angle brackets and the line break need escaping in an XML attribute; a
    // raw line break would be read back as a space.
    dragon.title = "\"용\" & <co>\nsecond line";
    dragon.home = {1, 2, 3};
    dragon.cost[1] = 8;
    dragon.loot = {4, 5};
    return dragon;
}

std::string toBinary(const Dragon& dragon)
{
    const auto stream = IO::MemoryStream::Create();
    const auto writer = IO::BinaryWriter::Create();
    writer->SetStream(stream);
    writer->Open();
    PropertyUtil::WriteObjectToBin(&dragon, writer);
    return std::string(stream->GetContent());
}

bool fromBinary(Dragon& dragon, std::string_view bytes)
{
    const auto reader = IO::BinaryReader::Create();
    reader->SetStream(IO::MemoryStream::Create(bytes));
    return reader->Open() && PropertyUtil::ReadObjectFromBin(&dragon, reader);
}

} // namespace

TEST(Properties, ObjectsRoundTripThroughXmlAndBinary)
{
    const Dragon original = sampleDragon();
    Dragon viaXml;
    ASSERT_TRUE(PropertyUtil::ReadObjectFromXMLText(&viaXml, PropertyUtil::WriteObjectToXMLText(&original)));
    EXPECT_EQ(viaXml.values(), original.values());
    Dragon viaBinary;
    ASSERT_TRUE(fromBinary(viaBinary, toBinary(original)));
    EXPECT_EQ(viaBinary.values(), original.values());
}

TEST(Properties, AreWrittenInNameOrderWithTheBaseClassLast)
{
    const Dragon dragon = sampleDragon();
    // The base class comes last even though age would sort first. The order list, by contrast,
    // begins with title_g, the first one declared.
    EXPECT_THAT(
        PropertyUtil::WriteObjectToXMLText(&dragon),
        testing::ContainsRegex(
            R"(<Dragon>.*<cost0 .*<cost1 value="8".*<flies .*<home .*<loot value_0="4" value_1="5".*<speed .*<title_g .*<age )"));
    EXPECT_EQ(dragon.GetPropertyOrderList().at(0), "title_g");
}

TEST(Properties, CutOffInputFails)
{
    const Dragon original = sampleDragon();
    const std::string bytes = toBinary(original);
    const std::string xml = PropertyUtil::WriteObjectToXMLText(&original);
    Dragon dragon;
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(fromBinary(dragon, bytes.substr(0, length))) << length;
    // The longest piece stops just before the last '>'; one character more would make the document
    // complete.
    for (std::size_t length = 0; length <= xml.rfind('>'); ++length)
        EXPECT_FALSE(PropertyUtil::ReadObjectFromXMLText(&dragon, xml.substr(0, length))) << length;

    // cost0 and cost1 take 4 bytes each, flies 1 and home 12, which makes 21. The bytes appended
    // below claim 2147483647 elements with none following, so the read must fail and leave the
    // array empty.
    constexpr std::size_t kBytesBeforeLoot = 21;
    Dragon greedy;
    EXPECT_FALSE(fromBinary(greedy, bytes.substr(0, kBytesBeforeLoot).append("\xff\xff\xff\x7f"sv)));
    EXPECT_TRUE(greedy.loot.IsEmpty());
}

TEST(Properties, WhatADocumentLeavesOutStaysAndArraysGrowAtTheFront)
{
    Dragon dragon = sampleDragon();
    ASSERT_TRUE(PropertyUtil::ReadObjectFromXMLText(&dragon, R"(<file><Dragon><age/><cost0 value="3"/><unknown/>
        <loot value_0="1" value_1="2" value_3="9"/></Dragon></file>)"));
    Dragon expected = sampleDragon();
    expected.cost[0] = 3;
    // value_2 is missing, so reading stops there and 9 is ignored; 1 and 2 go in front of the 4
    // and 5 already held.
    expected.loot = {1, 2, 4, 5};
    EXPECT_EQ(dragon.values(), expected.values());

    ReportedLines reported;
    Creature creature;
    EXPECT_FALSE(PropertyUtil::ReadObjectFromXMLText(&creature, "<Dragon/>"));
    EXPECT_THAT(reported.lines, testing::ElementsAre(HasSubstr("cur node Dragon, no node Creature")));
}

TEST(Properties, LocalisedTextsFollowTheLanguageUnlessOneValueServesAll)
{
    Property::setLanguageTagSource([]() -> std::string { return "kr"; });
    // The tag picks value_kr, a plain value wins over it, and a text in another language alone
    // gives an empty title.
    const char* cases[][2] = {
        {R"(value_en="a" value_kr="b")", "b"}, {R"(value_kr="b" value="all")", "all"}, {R"(value_en="a")", ""}};
    for (const auto& [attributes, title] : cases) {
        Dragon dragon;
        PropertyUtil::ReadObjectFromXMLText(&dragon, std::string("<Dragon><title_g ") + attributes + "/></Dragon>");
        EXPECT_EQ(dragon.title, title);
    }
    // The source is shared by the whole process, so it is removed again for the tests that follow.
    Property::setLanguageTagSource(nullptr);
}

TEST(Properties, AreFoundByNameAndSetFromText)
{
    Dragon dragon;
    PropertyUtil::GetPropertyByName(&dragon, "age")->SetValueWithString(&dragon, "12");
    EXPECT_EQ(dragon.age, 12);
    EXPECT_EQ(PropertyUtil::GetPropertyByName(&dragon, "home")->GetValueWithString(&dragon),
              "0.000000,0.000000,0.000000");
    EXPECT_EQ(PropertyUtil::GetPropertyByName(&dragon, "wings"), nullptr);
}
