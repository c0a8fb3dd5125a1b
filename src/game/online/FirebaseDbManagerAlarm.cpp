#include "game/online/FirebaseDbManager.h"

#include "game/core/AppSeam.h"

// The network alarm is the running scene's popup, which the cloud manager asks the application for.
void FirebaseDbManager::showNetworkAlarm()
{
    appSeam().networkAlarm();
}
