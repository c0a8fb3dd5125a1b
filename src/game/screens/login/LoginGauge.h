#pragma once

#include "platform/engine/scene/Geometry.h"

namespace engine {
class Node;
}
namespace engine::ui {
class LoadingBar;
}

// How far the login has come, in percent of the gauge.
enum class LoginProgress : int {
    SignInAsked = 20,
    CredentialSent = 40,
    SignedIn = 50,
    DatabaseReady = 60,
    RecordLoaded = 80,
    RankingsLoaded = 90,
    Done = 100,
};

// The login screen's progress bar. It runs at a steady pace towards the furthest step reached, with a marker riding
// on its end.
class LoginGauge {
public:
    void bind(engine::Node* progressNode);

    void start();
    void reset();
    void raiseTo(LoginProgress progress);
    // True once, in the frame in which the bar becomes full.
    bool advance(float dt);

private:
    void show();

    engine::ui::LoadingBar* _progressBar = nullptr;
    engine::Node* _gaugePoint = nullptr;
    engine::Rect _progressBarRect;
    engine::Rect _progressBgRect;
    float _progressTarget = 0;
    float _progressValue = 0;
    bool _isProgressRunning = false;
    float _progressEnd = 0;   // percent at which the loading is done
    float _progressSpeed = 0; // percent a second
};
