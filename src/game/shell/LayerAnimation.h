#pragma once

#include "game/shell/LayerBase.h"

// A scene file placed inside another screen, as a decoration or a panel, that plays its animations on request.
class LayerAnimation : public LayerBase {
public:
    explicit LayerAnimation(const std::string& sceneFile) : LayerBase(sceneFile) {}
    static LayerAnimation* create(const std::string& sceneFile) { return createScreen<LayerAnimation>(sceneFile); }

    void OnEnter() override { Play(false); }
    void OnResume() override {}
    bool IsOnResumeCallHide() const override { return false; }

    // Plays with the callback of SetAniEndCallback, if there is one, at the animation's end.
    void PlayEx(const std::string& animation, bool loop);
    void SetAniEndCallback(Callback callback) { m_endCallback = std::move(callback); }
    // Play the whole timeline, or one animation, once.
    void PlayAndCallEndFrameCallback(Callback callback);
    void PlayAndCallEndFrameCallback(const std::string& animation, Callback callback);
    void OnFirstAniEndCallback() {}
    // A plain click listener, which passes no click filter.
    void ClickControlCallback(std::string_view childName, Callback callback);

private:
    Callback m_endCallback;
};
