#pragma once

#include "game/data/DataBase.h"

// The title, message and buttons of one common popup.
class DataPopup final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataPopup)

    void setChecksum(std::ostringstream& text) override;
    void Setup() {}

    Util::String Key;
    bool IsNotImplemented = false; // a placeholder row, whose key may be empty
    Util::String Type;             // holds the words "OKCANCEL", "OK", "HIDEALL", "CLOSE"
    Util::String Caption_g;
    Util::String Message_g; // with "%s" for parameters and a written-out "\n" for line ends
};
