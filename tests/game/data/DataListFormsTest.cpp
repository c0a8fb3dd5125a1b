/*
 * Checks how the data tables are built, looked up, stored and loaded. Rows installed from short
 * texts are read back by key, by key and step, or by position, and written out as XML and as
 * binary, where equal XML text stands for equal content. The ResourceManager tests go through its
 * static getters and through LoadScriptData, and take the reports that absent values and bad files
 * leave.
 */
#include "TableTest.h"

#include "framework/property/Localization.h"
#include "game/data/DataCharacterList.h"
#include "game/data/DataConstantList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/DataEquipmentUpgradeList.h"
#include "game/data/DataPopupList.h"
#include "game/data/DataQuestList.h"
#include "game/data/DataUiStringList.h"
#include "game/data/UtilManager.h"

using namespace testing;
using Propoerty::PropertyUtil;

namespace {

using DataListFormsTest = TableTest;
using ResourceManagerTest = TableTest;

// The XML text of the original is the yardstick for both formats. ASSERT_TRUE leaves just this
// helper, so after a failed write the caller still goes on to its next table.
template <class List>
void expectRoundTrips(const List& original)
{
    const std::string expected = PropertyUtil::WriteObjectToXMLText(&original);
    const std::string path = engine::Files::writablePath() + "list";

    List fromXml;
    ASSERT_TRUE(UtilManager::WriteXmlToFile(path, &original));
    ASSERT_TRUE(UtilManager::ReadXmlFromFile(path, &fromXml));
    EXPECT_EQ(fromXml.List.Size(), original.List.Size());
    EXPECT_EQ(PropertyUtil::WriteObjectToXMLText(&fromXml), expected);

    List fromBinary;
    ASSERT_TRUE(UtilManager::WriteBinToFile(path, &original));
    ASSERT_TRUE(UtilManager::ReadBinFromFile(path, &fromBinary));
    EXPECT_EQ(PropertyUtil::WriteObjectToXMLText(&fromBinary), expected);

    // The file now holds the binary form. Two bytes, half of it and all but the last byte must
    // each be refused, so a cut file cannot pass as a shorter list.
    const std::string whole = *engine::Files::read(path);
    for (const std::size_t length : {std::size_t{2}, whole.size() / 2, whole.size() - 1}) {
        List truncated;
        engine::Files::write(path, whole.substr(0, length));
        EXPECT_FALSE(UtilManager::ReadBinFromFile(path, &truncated)) << length;
    }
}

} // namespace

TEST_F(DataListFormsTest, KeyedRowsAreSortedAndTheFirstOfAKeyStays)
{
    const auto& list = installTable(tables().m_equipmentUpgradeList,
                                    {"5: goldCost=50", "1: goldCost=10; cumulatedScroll=4", "5: goldCost=99"});

    EXPECT_EQ(list.getData(5)->goldCost, 50);
    // Below, between and above the keys in the table.
    for (const int absent : {0, 3, 6})
        EXPECT_FALSE(list.getData(absent));
    // Row 1 gives "10 0 0 4" and row 5 "50 0 0 0", joined without a space, so the text shows the
    // sorted order as well as the values.
    EXPECT_EQ(list.GetChecksumText(), "10 0 0 450 0 0 0");
}

TEST_F(DataListFormsTest, RowsWithoutARecordOfTheTableAreSkipped)
{
    // A row without a record, one with an unknown element, and one with the record of another
    // table; the good row after them must still be read.
    const std::string badRows = R"(<List key="1"/><List key="2"><Nonsense/></List><List key="3"><DataEnemy/></List>)";
    const auto read = [&](Core::RefCount& list, const std::string& goodRow) {
        const std::string name = list.GetRtti()->GetName();
        EXPECT_TRUE(
            PropertyUtil::ReadObjectFromXMLText(&list, "<" + name + ">" + badRows + goodRow + "</" + name + ">"));
    };

    DataCharacterList keyed;
    read(keyed, "<List><DataCharacter/></List>");
    ASSERT_EQ(keyed.List.Size(), 1);
    // The good row has no key attribute, which counts as key 0.
    EXPECT_TRUE(keyed.getData(0));

    DataQuestList stepped;
    read(stepped, R"(<List key="7" step="2"><DataQuest/></List>)");
    ASSERT_EQ(stepped.List.Size(), 1);
    EXPECT_TRUE(stepped.getData(7, 2));

    DataPopupList ordered;
    read(ordered, "<List><DataPopup/></List>");
    ASSERT_EQ(ordered.List.Size(), 1);
    EXPECT_TRUE(ordered.List[0]);
}

TEST_F(DataListFormsTest, EveryFormSurvivesXmlAndBinaryFilesAndRefusesTruncatedOnes)
{
    // The four tables cover a negative key, text keys, keys with a step, and rows without a key,
    // whose order has to last.
    expectRoundTrips(
        installTable(tables().m_enemyList, {"2: name=Grub; hpWeight=1.5; reinforced=true", "-1: hpType=1"}));
    expectRoundTrips(installTable(tables().m_constantList, {"B: Data=5", "A: DataArray[]=x|y"}));
    expectRoundTrips(installTable(tables().m_questList, {"3/1: score=2", "3/0: title_g=One", "1/0: score=9"}));
    expectRoundTrips(installTable(tables().m_popupList, {": Key=b; Type=OK", ": Key=a"}));

    DataPopupList untouched;
    EXPECT_FALSE(UtilManager::ReadXmlFromFile(engine::Files::writablePath() + "absent", &untouched));
}

TEST_F(ResourceManagerTest, AnswersConstantsAndReportsAbsentOnes)
{
    installTable(tables().m_constantList, {"RATIO: Data=12.5", "ratio: Data=1", "SERIES: DataArray[]=1|2.5|x"});

    EXPECT_EQ(ResourceManager::GetConstantInt("RATIO"), 12);
    EXPECT_EQ(ResourceManager::GetConstantFloat("RATIO"), 12.5f);
    EXPECT_EQ(ResourceManager::GetConstantFloatArray("SERIES", 1), 2.5f);
    EXPECT_EQ(ResourceManager::GetConstantStringArray("SERIES", 2), "x");
    // Keys are case-sensitive and sort with capitals first: RATIO, SERIES, then ratio, whose 1
    // ends the text.
    EXPECT_EQ(tables().m_constantList->GetChecksumText(), "12.5 1 2.5 x1");

    EXPECT_EQ(ResourceManager::GetConstantInt("ABSENT"), 0);
    // The valid indexes are 0 to 2, so both ends are tried. The answer is 0 with a report, while
    // an absent text answers with its own key.
    EXPECT_EQ(ResourceManager::GetConstantIntArray("SERIES", 3), 0);
    EXPECT_EQ(ResourceManager::GetConstantIntArray("SERIES", -1), 0);
    EXPECT_EQ(ResourceManager::GetUiString("NO_SUCH_TEXT"), "NO_SUCH_TEXT");
    EXPECT_THAT(takeProblems(), ElementsAre(HasSubstr("ABSENT"), HasSubstr("SERIES[3]"), _, HasSubstr("NO_SUCH_TEXT")));
}

TEST_F(ResourceManagerTest, LoadsOnceInTheLanguageInForceAndGoesOnPastBadFiles)
{
    writeResource("data/data_popup.xml", tableXml("DataPopupList", {": Key=__DO_NOT_DELETE_THIS_LINE__"}));
    writeResource("data/data_ui_string.xml", R"(<DataUiStringList><List key="ARCHER"><DataUiString>
        <Explain_g value_en="Archer" value_kr="궁수"/></DataUiString></List></DataUiStringList>)");
    writeResource("data/data_character.xml", tableXml("DataCharacterList", {"2: name=ARCHER; attackPeriod=1.5"}));
    writeResource("data/data_enemy.xml", "<DataEnemyList><List");

    ResourceManager& manager = tables();
    manager.LoadScriptData(false);
    EXPECT_THAT(takeProblems(), IsSupersetOf({HasSubstr("data/data_enemy.xml"), HasSubstr("data/data_skill.xml")}));
    EXPECT_EQ(manager.m_checkLists.size(), 26u);
    EXPECT_TRUE(manager.m_enemyList->List.IsEmpty());
    EXPECT_EQ(manager.m_characterList->getData(CharacterType::Kind2)->displayName, "Archer");
    EXPECT_EQ(manager.m_characterList->GetChecksumText(), "2 ARCHER 0 0 0 0 1.5 0 0 0");
    EXPECT_FALSE(manager.m_characterList->IsAsBuilt());

    Property::setLanguageTagSource([] { return std::string("kr"); });
    // Without the flag a second call loads nothing, so the new language has no effect yet. The
    // forced call reloads the texts and appends 26 more lists to m_checkLists.
    manager.LoadScriptData(false);
    EXPECT_EQ(ResourceManager::GetUiString("ARCHER"), "Archer");
    manager.LoadScriptData(true);
    EXPECT_EQ(ResourceManager::GetUiString("ARCHER"), "궁수");
    EXPECT_EQ(manager.m_checkLists.size(), 52u);

    EXPECT_FALSE(manager.ReadScriptFromFile("data/data_enemy.xml", manager.m_enemyList));
    takeProblems();
}

// Also keeps tools/hashes.py in step with the records' setChecksum.
TEST_F(ResourceManagerTest, TheShippedTablesHashToTheBuiltInChecksums)
{
    tables().LoadScriptData(true);
    takeProblems();
    takeStop();

    for (const auto& list : tables().m_checkLists) {
        // The qualified call runs the base class's Check even where a list overrides it, so a
        // table's own rules stay out of this test.
        list->DataListBase::Check();
        EXPECT_TRUE(list->IsAsBuilt()) << list->GetFileName();
    }
}
