#pragma once

#include "framework/util/Map.h"
#include "framework/util/String.h"
#include "framework/util/Variant.h"
#include "game/core/CSingletonBase.h"
#include "game/core/ScreenData.h"
#include "game/data/TutorialStartType.h"

#include <memory>
#include <string>
#include <vector>

namespace Messaging {
class Message;
}

class DataTutorialFlow;
class LayerInGameInterface;

// Runs the tutorials of the tutorial-flow table, one step at a time. A step opens the script overlay or performs a
// named action, and ends on a scene message; the manager is offered each of those before the screens. Screens ask at
// fixed moments whether a tutorial should begin. Only completion is saved. See docs/tutorials.md.
class TutorialManager : public CSingletonBase<TutorialManager> {
public:
    static constexpr TutorialStartType kAnyTutorial = TutorialStartType::None;

    // --- Starting and stopping
    // Starts the first tutorial that is due at this moment. A pre-check only notes that there is one.
    void CheckTutorial(TutorialStartType moment, const std::string& key, bool allowPrecheck);
    void PrecheckTutorial(TutorialStartType moment, const std::string& key) { CheckTutorial(moment, key, true); }
    void Reset(bool onlyIfRunning);
    void ClearTutorial();
    void DefeatOnInGame() { Reset(false); }
    bool IsTutorialInProcessing(TutorialStartType startType = kAnyTutorial) const;

    // --- Steps
    // Starts the current step; false when there is none to start.
    bool ProcessTutorial();
    // Passes the current step; true when another follows.
    bool CheckNextStep();
    void ProcesssTutorialComplete();
    // True consumes the message.
    bool HandleMsg(const std::shared_ptr<Messaging::Message>& message);
    void Update(float dt);
    // Whoever has carried out an action ends its step: through the message queue, or before the call returns.
    static void PostTutorialStepEndMessage(const std::string& action);
    static void SendTutorialStepEndMessage(const std::string& action);

    // The running action and its argument text.
    Util::String GetTutorialScript() const { return IsTutorialInProcessing() ? m_CurrentAction : ""; }
    Util::String GetTutorialParameter() const { return IsTutorialInProcessing() ? m_CurrentParameter : ""; }
    bool IsWaitingTutorialItems() const { return m_IsWaitingTutorialItems; }
    void ReceivedMaterialItem();

    // --- For the screens
    // Where a screen leaves the box that the tutorial is to highlight: "x", "y", "width" and "height".
    Util::Map<Util::String, Util::Variant>& GetReservedDataMap() { return m_ReservedDataMap; }
    // Writes that box over the one before, and leaves every other entry, such as the pre-check's, as it is.
    void SetReservedRect(float x, float y, float width, float height);
    void setLayerInGame(LayerInGameInterface* screen) { m_LayerInGame = screen; }
    void replayLastTutorialVideo();
    static Util::String CreateChapterEnterCondition(int chapter, int stage);

private:
    using Steps = std::vector<std::shared_ptr<DataTutorialFlow>>;
    using Arguments = Util::Array<Util::String>;
    static constexpr int kNoTutorial = -1;

    const DataTutorialFlow* currentStep() const;
    bool isAwaitedTrigger(const std::shared_ptr<Messaging::Message>& message) const;
    void advance();

    // The action is taken by value: ending its step may start the next one.
    void runAction(std::string action, const Arguments& arguments);
    // False when the action is not one of the battle screen's.
    bool runBattleAction(const std::string& action, const Arguments& arguments);
    void playVideo(const Arguments& arguments);
    void waitForTrigger(const Arguments& arguments);
    void waitForDelay(const Arguments& arguments);

    int m_TutorialKey = kNoTutorial;
    int m_StepIndex = 0;
    Steps m_Steps;
    TutorialStartType m_StartType = TutorialStartType::None;
    bool m_IsProcessing = false;
    bool m_IsPrechecked = false;
    bool m_IsCompletionSent = false;
    std::string m_WaitingMessage;
    std::string m_CurrentAction;
    std::string m_CurrentParameter;
    float m_ElapsedTime = 0;
    float m_DelayTime = 0;
    std::string m_TriggerKey;
    std::vector<std::string> m_TriggerArgs;
    bool m_IsWaitingTutorialItems = false;
    Util::Map<Util::String, Util::Variant> m_ReservedDataMap;
    ScreenData m_LastVideoData;
    LayerInGameInterface* m_LayerInGame = nullptr;
};
