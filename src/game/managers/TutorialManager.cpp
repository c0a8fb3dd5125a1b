/*
 * Runs the tutorials of the flow table, one at a time and step by step. CheckTutorial finds one
 * that is due and loads its steps, ProcessTutorial starts the current step, and HandleMsg waits
 * for the message that ends it and moves on through advance. When the steps run out, ClearTutorial
 * resets the state. Completion is recorded at the step marked for it, which need not be the last,
 * so a tutorial can count as completed while it still runs.
 */
#include "game/managers/TutorialManager.h"

#include "framework/action_game/NotifyTutorialMessage.h"
#include "game/core/AppSeam.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataTutorialFlowList.h"
#include "game/data/ResourceManager.h"
#include "game/data/TextFormat.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kPrecheckedKey = "PRECHECKED_TUTORIAL";

const DataTutorialFlowList& flowTable()
{
    return *ResourceManager::getInstance()->m_tutorialFlowList;
}

bool isCompleted(int tutorial)
{
    return UserInfoManager::getInstance()->IsCompletedTutorial(tutorial);
}

void addToCompleted(int tutorial)
{
    UserInfoManager::getInstance()->PrecompleteTutorialBeforeServerNotification(tutorial);
}

std::string endMessageOf(const std::string& action)
{
    return action + "_EXIT";
}

// StartArg has a different meaning for each start type: a text to match with the key, the number
// of a tutorial, or a chapter.
bool startConditionHolds(const DataTutorialFlow& first, const std::string& key)
{
    using enum TutorialStartType;
    switch (first.getStartType()) {
    case EnterHome:
    case Spare2:
    case OpenStageList:
    case Spare4:
    case OpenRunestoneCreation: return true;
    case EnterGame:
    case SpareInGame13: return appSeam().inBattle();
    case EnterStage:
    case SpareNamed6:
    case SpareNamed7:
    case SpareNamed8:
    case Console: return first.StartArg == key;
    case HomeWhileIncomplete:
    case GameWhileIncomplete: return !isCompleted(first.StartArg.AsInt());
    case ChapterCleared: return userStore().dungeon[GameMode::Normal].max_chapter >= first.StartArg.AsInt();
    default: return false;
    }
}

// Judges a tutorial by its first step alone. A PreTutorial of -1 asks for no earlier tutorial.
bool isDue(const DataTutorialFlow& first, TutorialStartType moment, const std::string& key)
{
    return !isCompleted(first.Key) && first.getStartType() == moment &&
           (first.PreTutorial == -1 || isCompleted(first.PreTutorial)) && startConditionHolds(first, key);
}

} // namespace

// With allowPrecheck this only notes that a tutorial is due; starting it takes a call without that
// flag. When several are due, the first in the table's order wins.
void TutorialManager::CheckTutorial(TutorialStartType moment, const std::string& key, bool allowPrecheck)
{
    if (m_IsProcessing || (allowPrecheck && m_IsPrechecked))
        return;

    const auto& tutorials = flowTable().getTutorials();
    const auto due = std::ranges::find_if(
        tutorials, [&](const auto& tutorial) { return isDue(*tutorial.second.front(), moment, key); });
    if (due == tutorials.end())
        return;

    if (allowPrecheck) {
        m_IsPrechecked = true;
        if (!m_ReservedDataMap.Contains(kPrecheckedKey))
            m_ReservedDataMap.Add(kPrecheckedKey, moment);
        return;
    }
    m_IsProcessing = true;
    m_TutorialKey = due->first;
    m_StepIndex = 0;
    m_Steps = due->second;
    m_IsCompletionSent = false;
    m_StartType = moment;
    ProcessTutorial();
}

void TutorialManager::Reset(bool onlyIfRunning)
{
    if (onlyIfRunning && m_TutorialKey == kNoTutorial)
        return;

    m_TutorialKey = kNoTutorial;
    m_StepIndex = 0;
    m_Steps.clear();
    m_IsProcessing = m_IsPrechecked = m_IsCompletionSent = m_IsWaitingTutorialItems = false;
    m_WaitingMessage.clear();
    m_CurrentAction.clear();
    m_CurrentParameter.clear();
    m_ReservedDataMap.Clear();
    // What an abandoned step was waiting for must not pass a step of the next run.
    m_TriggerKey.clear();
    m_TriggerArgs.clear();
    m_DelayTime = 0;
}

void TutorialManager::SetReservedRect(float x, float y, float width, float height)
{
    const std::pair<const char*, float> entries[] = {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    for (const auto& [key, value] : entries) {
        // Overwrites an entry that is already held, so the rectangle can be set again during the
        // same run.
        if (Util::Variant* held = m_ReservedDataMap.Find(Util::String(key)))
            *held = value;
        else
            m_ReservedDataMap.Add(key, value);
    }
}

void TutorialManager::ClearTutorial()
{
    // Must come before Reset, which wipes both the flag and the key. A tutorial left before its
    // completion step is not marked here and can become due again.
    if (m_IsCompletionSent)
        addToCompleted(m_TutorialKey);
    Reset(false);
}

bool TutorialManager::IsTutorialInProcessing(TutorialStartType startType) const
{
    if (startType == kAnyTutorial)
        return m_IsProcessing || m_IsPrechecked;
    if (startType != m_StartType)
        return false;
    if (!m_IsPrechecked)
        return m_IsProcessing;
    const Util::Variant* prechecked = m_ReservedDataMap.Find(kPrecheckedKey);
    return prechecked && prechecked->GetEnum<TutorialStartType>() == startType;
}

const DataTutorialFlow* TutorialManager::currentStep() const
{
    return m_IsProcessing && m_StepIndex < std::ssize(m_Steps) ? m_Steps[m_StepIndex].get() : nullptr;
}

// Starts the current step without moving the index. False means that there is no step or that it
// names no action; HandleMsg can pass a step without an action only by a trigger.
bool TutorialManager::ProcessTutorial()
{
    const DataTutorialFlow* step = currentStep();
    if (!step)
        return false;

    m_CurrentParameter.clear();
    if (step->MaterialItemSetIndex > 0)
        m_IsWaitingTutorialItems = true;

    if (step->FuncType == TutorialFuncType::Script) {
        LayerManager::Show(
            "LayerUITutorial",
            {{"script", step->FuncArg1}, {"msg_key", step->FuncArg2}, {"from_scene_type", appSeam().sceneType()}});
        return true;
    }
    if (step->FuncArg1.IsEmpty())
        return false;

    m_CurrentAction = step->FuncArg1.str();
    // Set before runAction: SendTutorialStepEndMessage calls HandleMsg directly, so a message sent
    // during the action must already find what it has to match.
    m_WaitingMessage = endMessageOf(m_CurrentAction);
    m_CurrentParameter = step->FuncArg2.str();
    runAction(m_CurrentAction, step->FuncArg2.Tokenize(","));
    return true;
}

bool TutorialManager::CheckNextStep()
{
    const DataTutorialFlow* step = currentStep();
    if (!step)
        return false;

    if (step->IsStepToSendCompletionPacket) {
        m_IsCompletionSent = true;
        ProcesssTutorialComplete();
    }
    ++m_StepIndex;
    // m_WaitingMessage keeps its old text here. Without this line, a second end message of the
    // finished action would also end a following step that has no action.
    m_CurrentAction.clear();
    if (currentStep())
        return true;

    ClearTutorial();
    return false;
}

void TutorialManager::advance()
{
    if (CheckNextStep())
        ProcessTutorial();
}

void TutorialManager::ProcesssTutorialComplete()
{
    auto& states = userStore().common.tutorial_state;
    // Marks the tutorial and tests its former state in one go; a second completion stops the
    // application.
    if (std::exchange(states[m_TutorialKey], TutorialState::Completed) == TutorialState::Completed) {
        engine::stopApplication(formatText("tutorial %d is completed twice", m_TutorialKey));
        return;
    }
    for (const int same : flowTable().GetSameTutorials(m_TutorialKey)) {
        if (!flowTable().IsTutorialExist(same)) {
            engine::stopApplication(formatText("tutorial %d completes the unknown tutorial %d", m_TutorialKey, same));
            return;
        }
        states[same] = TutorialState::Completed;
        addToCompleted(same);
    }

    // Counted after the same tutorials are marked, so they are included: with 4 completed before,
    // this one and one more same tutorial report 6. The quest update comes before the flush, so
    // that what it stages is written too.
    const auto completed =
        std::ranges::count_if(states, [](const auto& state) { return state.second == TutorialState::Completed; });
    UserInfoManager::getQuestManager()->updateByConstValue(QuestCompleteType::TutorialsCompleted,
                                                           static_cast<int>(completed));
    userStore().stackDataToFlush("common", "tutorial_state");
    userStore().flushStackedDbEntry();
    addToCompleted(m_TutorialKey);
}

bool TutorialManager::HandleMsg(const MessagePtr& message)
{
    const DataTutorialFlow* step = currentStep();
    if (!step)
        return false;

    // A script step ends on INPUT_EVENT_END, any other on the message of its own action, such as
    // DELAY_TIME_EXIT for DELAY_TIME.
    const bool endsStep = step->FuncType == TutorialFuncType::Script
                              ? isMessage(message, "INPUT_EVENT_END")
                              : !m_CurrentAction.empty() && (isMessage(message, m_WaitingMessage) ||
                                                             isTutorialMessage(message, m_WaitingMessage));
    if (endsStep) {
        advance();
        return true;
    }

    // A trigger is news for the screens too, so it is never consumed.
    if (isAwaitedTrigger(message)) {
        // Cleared before advance, because clearing afterwards would wipe a trigger that the next
        // step sets for itself.
        m_TriggerKey.clear();
        m_TriggerArgs.clear();
        advance();
    }
    return false;
}

bool TutorialManager::isAwaitedTrigger(const MessagePtr& message) const
{
    // Argument 0 is the trigger key and the awaited arguments follow from 1, so two awaited
    // arguments need at least three in the message. Further ones are ignored.
    if (!isMessage(message, "TRIGGER") || messageArgumentCount(message) <= std::ssize(m_TriggerArgs) ||
        m_TriggerKey != messageArgument(message, 0).GetString())
        return false;

    int index = 0;
    return std::ranges::all_of(m_TriggerArgs, [&](const std::string& awaited) {
        return awaited == messageArgument(message, ++index).GetString();
    });
}

void TutorialManager::Update(float dt)
{
    if (!m_IsProcessing || m_DelayTime <= 0)
        return;
    m_ElapsedTime += dt;
    if (m_ElapsedTime >= m_DelayTime) {
        // Zero means that no delay is running, so the message goes out once per delay.
        m_DelayTime = 0;
        PostTutorialStepEndMessage("DELAY_TIME");
    }
}

void TutorialManager::PostTutorialStepEndMessage(const std::string& action)
{
    if (getInstance()->IsTutorialInProcessing())
        postMessage(endMessageOf(action));
}

// Handles the message within the call, so the next step may have started on return.
// PostTutorialStepEndMessage goes through postMessage instead.
void TutorialManager::SendTutorialStepEndMessage(const std::string& action)
{
    getInstance()->HandleMsg(ActionGame::NotifyCommonMessage::Create(endMessageOf(action)));
}

void TutorialManager::ReceivedMaterialItem()
{
    // ProcessTutorial raises this flag for a step with a material item set. It is lowered
    // whichever step is current, while the message ends only a step whose action is
    // WAIT_SERVER_ITEM.
    m_IsWaitingTutorialItems = false;
    PostTutorialStepEndMessage("WAIT_SERVER_ITEM");
}

Util::String TutorialManager::CreateChapterEnterCondition(int chapter, int stage)
{
    // Chapter 3, stage 7 gives 307. The two digits of the stage keep chapter 1, stage 12 (112)
    // apart from chapter 11, stage 2 (1102).
    return formatText("%d%02d", chapter, stage);
}
