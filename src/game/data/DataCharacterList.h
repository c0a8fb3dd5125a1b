#pragma once

#include "game/data/CharacterType.h"
#include "game/data/DataCharacter.h"
#include "game/data/DataListForms.h"

// The character table: the four tower kinds by CharacterType.
class DataCharacterList final : public KeyedDataList<int, DataCharacter> {
    DECLARE_CLASS_WITH_PROPERTIES(DataCharacterList)

    void Install();

    using KeyedDataList::getData;
    std::shared_ptr<DataCharacter> getData(CharacterType type) const { return getData(toInt(type)); }
};
