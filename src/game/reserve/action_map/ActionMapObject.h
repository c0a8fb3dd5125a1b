#pragma once

#include "game/battle/field/FieldObject.h"

// A field object that is shown when it comes into view, and is not hidden again on leaving it.
class ActionMapObject : public FieldObject {
public:
    using FieldObject::FieldObject;

    void setOnShowingMap(bool showing) override;
};
