#pragma once

#include "game/shell/CSingletonBase.h"

// The game's end of the rewarded ads.
class AdmobBridge : public CSingletonBase<AdmobBridge> {
public:
    void setListener();
    void init();
    // Starts loading an ad, so that one is ready later.
    void cache();
};
