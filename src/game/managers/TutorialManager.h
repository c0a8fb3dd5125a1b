#pragma once

#include "framework/util/Map.h"
#include "framework/util/String.h"
#include "framework/util/Variant.h"
#include "game/data/TutorialStartType.h"
#include "game/shell/CSingletonBase.h"

#include <memory>
#include <string>

namespace Messaging {
class Message;
}

class LayerInGameVexloDefense;

// Runs the tutorials step by step over the screens. It does not start any yet, so it is always idle.
class TutorialManager : public CSingletonBase<TutorialManager> {
public:
    static constexpr int kAnyTutorial = -1;

    void Update(float /*dt*/) {}
    // True consumes the message.
    bool HandleMsg(const std::shared_ptr<Messaging::Message>& /*message*/) { return false; }
    bool IsTutorialInProcessing(int /*key*/ = kAnyTutorial) const { return false; }
    static void PostTutorialStepEndMessage(const std::string& /*action*/) {}
    void SendTutorialStepEndMessage(const std::string& /*action*/) {}
    void DefeatOnInGame() {}
    void setLayerInGame(LayerInGameVexloDefense* /*screen*/) {}
    // Where a screen leaves the box that the tutorial is to highlight.
    Util::Map<Util::String, Util::Variant>& GetReservedDataMap() { return m_reservedData; }
    void Reset(bool /*onlyIfRunning*/) {}
    void CheckTutorial(TutorialStartType /*moment*/, const std::string& /*key*/, bool /*allowPrecheck*/) {}

private:
    Util::Map<Util::String, Util::Variant> m_reservedData;
};
