#pragma once

#include "game/data/TutorialStartType.h"
#include "game/shell/CSingletonBase.h"

#include <memory>
#include <string>

namespace Messaging {
class Message;
}

// Runs the tutorials step by step over the screens. It does not start any yet, so it is always idle.
class TutorialManager : public CSingletonBase<TutorialManager> {
public:
    static constexpr int kAnyTutorial = -1;

    void Update(float /*dt*/) {}
    // True consumes the message.
    bool HandleMsg(const std::shared_ptr<Messaging::Message>& /*message*/) { return false; }
    bool IsTutorialInProcessing(int /*key*/ = kAnyTutorial) const { return false; }
    static void PostTutorialStepEndMessage(const std::string& /*action*/) {}
    void Reset(bool /*onlyIfRunning*/) {}
    void CheckTutorial(TutorialStartType /*moment*/, const std::string& /*key*/, bool /*allowPrecheck*/) {}
};
