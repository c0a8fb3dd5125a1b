#include "game/record/ManagerHooks.h"

ManagerHooks& managerHooks()
{
    static ManagerHooks hooks;
    return hooks;
}
