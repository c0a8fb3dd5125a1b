#include "game/online/FirebaseDbManager.h"

#include "game/core/AppSeam.h"

bool FirebaseDbManager::isRefusal(int error)
{
    return error != firebase::database::kErrorNone && error != firebase::database::kErrorNetworkError;
}

// The network alarm is the running scene's popup, which the cloud manager asks the application for. It blames the
// network only where no answer came.
void FirebaseDbManager::showNetworkAlarm(int error)
{
    appSeam().networkAlarm(isRefusal(error));
}
