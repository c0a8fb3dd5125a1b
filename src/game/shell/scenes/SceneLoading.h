#pragma once

#include "game/shell/SceneBase.h"

// The scene between two others: it shows the loading gauge and moves on when that is complete.
class SceneLoading : public SceneBase {
public:
    void InitBaseLayer() override { createBaseLayer("LayerLoading"); }
    bool HandleMessage(const MessagePtr& message) override;

    void SetNextScene(ENUM_SCENE scene) { m_nextScene = scene; }
    ENUM_SCENE GetNextScene() const { return m_nextScene; }

private:
    ENUM_SCENE m_nextScene = ENUM_SCENE::None;
};
