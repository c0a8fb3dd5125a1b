#include "game/data/RecordHooks.h"

RecordHooks& recordHooks()
{
    static RecordHooks hooks;
    return hooks;
}
