#pragma once

#include "game/core/EnumValue.h"

// The moment at which a tutorial may begin. The Spare values are tested like their neighbours; no screen asks
// for them.
enum class TutorialStartType : int {
    None = -1,
    EnterHome = 0,
    EnterGame = 1,
    Spare2 = 2,
    OpenStageList = 3,
    Spare4 = 4,
    EnterStage = 5, // StartArg: the stage key
    SpareNamed6 = 6,
    SpareNamed7 = 7,
    SpareNamed8 = 8,
    HomeWhileIncomplete = 9,  // StartArg: a tutorial that is not completed
    GameWhileIncomplete = 10, // the same
    Console = 11,             // StartArg: the name typed in
    ChapterCleared = 12,      // StartArg: the chapter
    SpareInGame13 = 13,
    OpenRunestoneCreation = 14,
};

// What a tutorial step does.
enum class TutorialFuncType : int { Action = 0, Script = 1 };
