/*
 * Carries out the action of one tutorial step. runAction picks a handler by the action's name; a
 * name it has no branch for goes to runBattleAction and, if that declines, through the scene
 * message queue to the screens. Actions that are over at once post the step-end message here,
 * while guide pages, videos, triggers and positive delays return with the step still open. The
 * awaited trigger, the delay and the last video's data stay in the manager's fields after the
 * call.
 */
#include "game/managers/TutorialManager.h"

#include "framework/action_game/NotifyTutorialMessage.h"
#include "game/core/AppSeam.h"
#include "game/core/SceneMessage.h"
#include "game/data/TextFormat.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

using Arguments = Util::Array<Util::String>;

// An argument that the table left out reads as an empty text.
Util::String argumentAt(const Arguments& arguments, int index)
{
    return index < arguments.Size() ? arguments[index] : Util::String();
}

bool requireOneArgument(const std::string& action, const Arguments& arguments)
{
    if (arguments.Size() != 1)
        engine::stopApplication("the tutorial action " + action + " takes one argument");
    // The count is tested again so that a caller skips the action, and does not index an empty
    // list, if stopApplication returns.
    return arguments.Size() == 1;
}

void showGuidePage(const char* type, const char* headKey, const Arguments& arguments)
{
    engine::verify(arguments.Size() == 2);
    LayerManager::Show("LayerTutorialNavigation",
                       {{"type", type}, {headKey, argumentAt(arguments, 0)}, {"desc_key", argumentAt(arguments, 1)}});
}

// Completion is held twice, in UserInfoManager's set and in the record. The set's erase does not
// touch the record, so both are changed here. A tutorial that is absent or not completed is left
// alone, and nothing is written.
void reopenTutorial(int tutorial)
{
    auto& states = userStore().common.tutorial_state;
    const auto state = states.find(tutorial);
    if (state == states.end() || state->second != TutorialState::Completed)
        return;
    UserInfoManager::getInstance()->substractCompletedTutorial(tutorial);
    state->second = TutorialState::NotCompleted;
    userStore().stackDataToFlush("common", "tutorial_state");
    userStore().flushStackedDbEntry();
}

// Does not end the step: whoever carries out the action has to do that.
void handToScreens(const std::string& action, const Arguments& arguments)
{
    auto message = ActionGame::NotifyTutorialMessage::Create(action);
    for (const Util::String& argument : arguments)
        message->arguments.Append(Util::Variant(argument));
    sceneMessageQueue().push_back(std::move(message));
}

} // namespace

void TutorialManager::runAction(std::string action, const Arguments& arguments)
{
    if (action == "NAVI_DESC") {
        showGuidePage("desc", "title_key", arguments);
    } else if (action == "NAVI_IMAGE") {
        showGuidePage("image", "image_path", arguments);
    } else if (action == "PLAY_VIDEO") {
        playVideo(arguments);
    } else if (action == "GO_HOME") {
        // The end message is queued before the scene change is requested; GO_LOBBY does it in the
        // opposite order.
        PostTutorialStepEndMessage(action);
        appSeam().changeScene(ENUM_SCENE::OutGame);
    } else if (action == "GO_LOBBY") {
        appSeam().changeScene(ENUM_SCENE::OutGame);
        PostTutorialStepEndMessage(action);
    } else if (action == "WAIT_TRIGGER") {
        waitForTrigger(arguments);
    } else if (action == "DELAY_TIME") {
        waitForDelay(arguments);
    } else if (action == "SHOW_ACHIEVEMENT_POPUP") {
        // Where there is no such screen, nobody else would end the step.
        if (!LayerManager::Show("LayerAchievementPopup"))
            PostTutorialStepEndMessage(action);
    } else if (action == "RESET_TUTO") {
        if (!requireOneArgument(action, arguments))
            return;
        reopenTutorial(arguments[0].AsInt());
        PostTutorialStepEndMessage(action);
    } else if (action == "END_TUTO") {
        PostTutorialStepEndMessage(action);
    } else if (!runBattleAction(action, arguments)) {
        handToScreens(action, arguments);
    }
}

bool TutorialManager::runBattleAction(const std::string& action, const Arguments& arguments)
{
    // Three outcomes: no value means it is not a battle action, false means it takes no argument,
    // true means it needs exactly one. The test below is for presence, not for the bool inside.
    const std::optional<bool> takesArgument = appSeam().battleActionTakesArgument(action);
    if (!takesArgument)
        return false;

    if (!m_LayerInGame) {
        engine::stopApplication("the tutorial action " + action + " needs a battle");
    } else if (!*takesArgument || requireOneArgument(action, arguments)) {
        appSeam().runBattleAction(*m_LayerInGame, action, argumentAt(arguments, 0));
        PostTutorialStepEndMessage(action);
    }
    // True even when the action could not run, so that runAction does not also hand it to the
    // screens.
    return true;
}

// The file, the title, and then each subtitle's time and text.
void TutorialManager::playVideo(const Arguments& arguments)
{
    // The least is a file, a title and one subtitle pair; an odd count would leave a time without
    // its text.
    engine::verify(arguments.Size() >= 4);
    engine::verify(arguments.Size() % 2 == 0);

    // Assigning the whole map drops the subtitles of an earlier, longer video.
    m_LastVideoData = {
        {"video_path", argumentAt(arguments, 0)}, {"title_key", argumentAt(arguments, 1)}, {"is_replay", false}};
    // With six arguments, 2 and 3 become smi_time_0 and smi_key_0, and 4 and 5 become smi_time_1
    // and smi_key_1. The bound on at + 1 keeps half a pair from being read.
    for (int subtitle = 0, at = 2; at + 1 < arguments.Size(); ++subtitle, at += 2) {
        m_LastVideoData[formatText("smi_time_%d", subtitle)] = arguments[at].AsFloat();
        m_LastVideoData[formatText("smi_key_%d", subtitle)] = Util::Variant(arguments[at + 1]);
    }
    LayerManager::Show("LayerTutorialVideo", m_LastVideoData);
}

void TutorialManager::replayLastTutorialVideo()
{
    if (m_LastVideoData.empty()) {
        engine::stopApplication("no tutorial video has been shown");
        return;
    }
    // The flag stays set in the stored data until playVideo replaces it.
    m_LastVideoData["is_replay"] = true;
    LayerManager::Show("LayerTutorialVideo", m_LastVideoData);
}

void TutorialManager::waitForTrigger(const Arguments& arguments)
{
    engine::verify(arguments.Size() >= 1);
    m_TriggerKey = argumentAt(arguments, 0).str();
    // The list is appended to below, so arguments of an earlier trigger would otherwise remain.
    m_TriggerArgs.clear();
    for (int at = 1; at < arguments.Size(); ++at)
        m_TriggerArgs.push_back(arguments[at].str());
}

void TutorialManager::waitForDelay(const Arguments& arguments)
{
    engine::verify(arguments.Size() == 1);
    m_DelayTime = argumentAt(arguments, 0).AsFloat();
    m_ElapsedTime = 0;
    // A delay of zero or less, which includes a missing argument that reads as 0, ends the step
    // through the queue at once.
    if (m_DelayTime <= 0)
        PostTutorialStepEndMessage("DELAY_TIME");
}
