#pragma once

#include "game/data/DataListForms.h"
#include "game/data/DataUiString.h"

// The UI texts by key. The game reads them through ResourceManager::GetUiString.
class DataUiStringList final : public KeyedDataList<Util::String, DataUiString> {
    DECLARE_CLASS_WITH_PROPERTIES(DataUiStringList)

    void Install();
};
