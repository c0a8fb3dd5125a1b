#pragma once

#include "framework/util/Array.h"
#include "game/data/DataBase.h"

// A tunable value or series of values, as text.
class DataConstant final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataConstant)

    void setChecksum(std::ostringstream& text) override;
    Util::String Data;
    Util::Array<Util::String> DataArray;
};
