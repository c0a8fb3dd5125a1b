#pragma once

#include "game/data/DataEnemy.h"
#include "game/data/DataListForms.h"

// The enemy table, by the keys that stages list.
class DataEnemyList final : public KeyedDataList<int, DataEnemy> {
    DECLARE_CLASS_WITH_PROPERTIES(DataEnemyList)

    void Install();
};
