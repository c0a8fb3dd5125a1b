/*
 * Keeps the player's stat sheet and works on it: it looks up what is selected, prepares the
 * in-game stats and raises the level. initManager comes first, since it creates the objects that
 * the other methods read. loadBaseStat copies the assembled base stats, so the assembly has to be
 * finished before it runs.
 */
#include "game/managers/CharacterManager.h"

#include "game/managers/PreparedBigInteger.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"

void CharacterManager::initManager()
{
    m_commonDetail = std::make_shared<CommonDetail>();
    m_detail = std::make_shared<CharacterDetail>();
}

std::shared_ptr<CommonDetail> CharacterManager::getCommonDetail() const
{
    if (!m_commonDetail)
        engine::stopApplication("there are no stats before a login");
    return m_commonDetail;
}

MasterWeaponType CharacterManager::getMasterWeaponType() const
{
    // The selection is a place in masterWeaponTypes. A negative one, like the -1 that
    // loadDefaultStat sets, means none.
    const int place = m_detail->selectedMasterWeapon;
    return place < 0 ? MasterWeaponType::None : m_detail->masterWeaponTypes[place];
}

MasterAuraType CharacterManager::getMasterAuraType() const
{
    const int place = m_detail->selectedMasterAura;
    return place < 0 ? MasterAuraType::None : m_detail->masterAuraTypes[place];
}

void CharacterManager::loadBaseStat()
{
    for (const CharacterType kind : kCharacterTypes) {
        CharacterStat& stat = *m_detail->inGameStats[kind];
        stat = *m_detail->baseStats[kind];
        // Upgrades take their steps from the base stats, where skills may still change them.
        stat.damagePerUpgrade = 0;
        stat.doubleShotChancePerUpgrade = 0;
    }
    resetCharacterDetail();
}

void CharacterManager::resetCharacterDetail()
{
    m_detail->resetPvpSkills();
    m_detail->skill42Value = 0;
    m_detail->skill43Value = 0;
}

void CharacterManager::initTargetExp()
{
    const int level = userStore().character.level;
    // The target is the table's entry for the next level. The highest level has none, and
    // checkLevelUp tests the level before it compares with this 0.
    m_detail->targetExp = level < PreparedBigInteger::kMaxCharacterLevel
                              ? PreparedBigInteger::getInstance()->getCharacterExp(level + 1)
                              : 0;
}

bool CharacterManager::checkLevelUp()
{
    CUserManager& store = userStore();
    CharacterDb& character = store.character;
    if (character.level >= PreparedBigInteger::kMaxCharacterLevel ||
        character.exp < static_cast<float>(m_detail->targetExp))
        return false;

    ++character.level;
    character.exp = 0;
    store.stackDataToFlush("character", "level");
    store.stackDataToFlush("character", "exp");
    // Without this the next check would still compare with the old level's target.
    initTargetExp();
    return true;
}
