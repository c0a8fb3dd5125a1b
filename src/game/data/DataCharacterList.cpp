/*
 * Reads the tower kinds, gives each record its table key and resolves its name into display text.
 */
#include "game/data/DataCharacterList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataCharacter)
{
    PROPERTY(name);
    PROPERTY(upgradeCost);
    PROPERTY(deltaCostPerUpgrade);
    PROPERTY(doubleShotUpgradeCost);
    PROPERTY(deltaCostPerDoubleShotUpgrade);
    PROPERTY(attackPeriod);
    PROPERTY(attackRange);
    PROPERTY(criticalDamageRatio);
    PROPERTY(doubleShotChance);
}

void DataCharacter::Install()
{
    // Looked up once, so the UI texts must be available before this table is installed.
    displayName = ResourceManager::GetUiString(name);
}

void DataCharacter::setChecksum(std::ostringstream& text)
{
    // Writes the text key in name, not displayName, so the checksum does not vary with the UI
    // text.
    DataTable::writeColumns(text, key, name, upgradeCost, deltaCostPerUpgrade, doubleShotUpgradeCost,
                            deltaCostPerDoubleShotUpgrade, attackPeriod, attackRange, criticalDamageRatio,
                            doubleShotChance);
}

DEFINE_DATA_LIST(DataCharacterList)

void DataCharacterList::Install()
{
    installEach([](int key, const auto& character) {
        character->key = key;
        character->Install();
    });
}
