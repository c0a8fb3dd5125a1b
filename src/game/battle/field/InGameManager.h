#pragma once

#include "game/shell/CSingletonBase.h"

// Keeps which unit of the running game belongs to which button of the map.
class InGameManager : public CSingletonBase<InGameManager> {
public:
    // Forgets the links; the in-game scene calls it when it exits.
    void reset();
};
