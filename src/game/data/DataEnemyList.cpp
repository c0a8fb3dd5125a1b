/*
 * Turns the raw numbers of enemy records into the enums that the game uses, and resolves their
 * skill texts. The list's Install first gives each record its table key, which is not a column.
 */
#include "game/data/DataEnemyList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataEnemy)
{
    PROPERTY(resIndex);
    PROPERTY(name);
    PROPERTY(enemyType);
    PROPERTY(hpType);
    PROPERTY(hpWeight);
    PROPERTY(armorWeight);
    PROPERTY(speedWeight);
    PROPERTY(collisionRadius);
    PROPERTY(collisionDamageWeight);
    PROPERTY(bulletDamageWeight);
    PROPERTY(reinforced);
    PROPERTY(skillType);
    PROPERTY(skillValue1);
    PROPERTY(skillValue2);
    PROPERTY(skillDesc);
}

void DataEnemy::Install()
{
    kind = static_cast<EnemyType>(enemyType);
    hpKind = static_cast<EnemyHpType>(hpType);
    skillKind = static_cast<EnemySkillType>(skillType);
    // The short text sits under the same key with _S added, so SKILL leads to SKILL_S. Without a
    // key both texts stay empty.
    if (!skillDesc.IsEmpty()) {
        skillText = ResourceManager::GetUiString(skillDesc);
        skillShortText = ResourceManager::GetUiString(skillDesc.str() + "_S");
    }
}

void DataEnemy::setChecksum(std::ostringstream& text)
{
    // Writes hpType and not hpKind, so that gameplay's rewrites of hpKind do not change the text.
    DataTable::writeColumns(text, resIndex, name, enemyType, hpType, hpWeight, armorWeight, speedWeight,
                            collisionRadius, collisionDamageWeight, bulletDamageWeight, reinforced, skillType,
                            skillValue1, skillValue2, skillDesc);
}

DEFINE_DATA_LIST(DataEnemyList)

void DataEnemyList::Install()
{
    installEach([](int key, const auto& enemy) {
        enemy->key = key;
        enemy->Install();
    });
}
