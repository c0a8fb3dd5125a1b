#pragma once

#include "game/data/DataBase.h"

#include <string>

// One text of the player's screens, in the language that was in force when the table was read.
class DataUiString final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataUiString)

    void setChecksum(std::ostringstream& text) override;
    std::string getExplain() const;

    Util::String Explain_g;
};
