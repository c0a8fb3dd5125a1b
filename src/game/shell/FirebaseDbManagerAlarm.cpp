#include "game/online/FirebaseDbManager.h"

#include "game/shell/MyApplication.h"
#include "game/shell/SceneBase.h"

// The cloud manager's network alarm is the running scene's popup, so it is defined here, where scenes are known, and
// the cloud manager knows no scene.
void FirebaseDbManager::showNetworkAlarm()
{
    if (SceneBase* scene = MyApplication::GetCurrentScene())
        scene->ShowNetworkFailLayer();
}
