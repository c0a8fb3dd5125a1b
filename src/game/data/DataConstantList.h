#pragma once

#include "game/data/DataConstant.h"
#include "game/data/DataListForms.h"

// The named constants. The game reads them through ResourceManager::GetConstantInt and its siblings.
class DataConstantList final : public KeyedDataList<Util::String, DataConstant> {
    DECLARE_CLASS_WITH_PROPERTIES(DataConstantList)

    void Setup();
};
