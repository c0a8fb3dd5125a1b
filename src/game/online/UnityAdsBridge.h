#pragma once

#include "game/shell/CSingletonBase.h"

// The game's end of the second network of rewarded ads.
class UnityAdsBridge : public CSingletonBase<UnityAdsBridge> {
public:
    void setListener();
    void init();
};
