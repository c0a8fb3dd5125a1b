#pragma once

#include "game/data/DataBase.h"
#include "game/data/TutorialStartType.h"

#include <vector>

// One step of a tutorial. The first step also says what starts the tutorial and which others are done with it.
class DataTutorialFlow final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataTutorialFlow)

    void setChecksum(std::ostringstream& text) override;
    void Setup();

    TutorialStartType getStartType() const { return static_cast<TutorialStartType>(StartCond); }

    int Key = 0;
    Util::String Title;
    Util::String Desc;
    int PreTutorial = -1;
    int StartCond = -1;
    Util::String StartArg;
    std::vector<int> SameTutorialKeys;
    TutorialFuncType FuncType = TutorialFuncType::Action;
    Util::String FuncArg1; // the action's name, or the script
    Util::String FuncArg2; // the action's arguments, or the script's message key
    bool IsStepToSendCompletionPacket = false;
    int MaterialItemSetIndex = -1;
    int FinalRewardItemSetIndex = -1;

private:
    int Func = 0;
    Util::String SameTutorials;
};
