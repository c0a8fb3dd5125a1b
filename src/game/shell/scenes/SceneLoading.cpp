/*
 * Offers a message to SceneBase first, and on an unclaimed "START_NEXT_SCENE" changes to the scene
 * that SetNextScene stored beforehand.
 */
#include "game/shell/scenes/SceneLoading.h"

#include "game/shell/MyApplication.h"

bool SceneLoading::HandleMessage(const MessagePtr& message)
{
    if (SceneBase::HandleMessage(message))
        return true;
    if (!isMessage(message, "START_NEXT_SCENE"))
        return false;
    MyApplication::ChangeState(m_nextScene);
    return true;
}
