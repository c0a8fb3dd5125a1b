/*
 * Turns the rows of the tutorial table into steps, files them by tutorial key and answers
 * questions about them. Setup must run before the lookups, since it prepares each step and fills
 * the map that they read. Check rejects a tutorial with competing final rewards. The getters by
 * key share one existence test, so an unknown key gives an empty result or -1.
 */
#include "game/data/DataTutorialFlowList.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataTableSupport.h"
#include "game/data/UtilManager.h"

#include <algorithm>

DEFINE_PROPERTIES(DataTutorialFlow)
{
    PROPERTY(Key);
    PROPERTY(Title);
    PROPERTY(Desc);
    PROPERTY(PreTutorial);
    PROPERTY(StartCond);
    PROPERTY(StartArg);
    PROPERTY(SameTutorials);
    PROPERTY(Func);
    PROPERTY(FuncArg1);
    PROPERTY(FuncArg2);
    PROPERTY(IsStepToSendCompletionPacket);
    PROPERTY(MaterialItemSetIndex);
    PROPERTY(FinalRewardItemSetIndex);
}

void DataTutorialFlow::Setup()
{
    // The raw number is tested before the cast, so the cast yields either Action or Script.
    if (Func != toInt(TutorialFuncType::Action) && Func != toInt(TutorialFuncType::Script)) {
        engine::stopApplication(formatA("tutorial %d has a step with Func %d", Key, Func));
        return;
    }
    FuncType = static_cast<TutorialFuncType>(Func);

    SameTutorialKeys.clear();
    UtilManager::ExtractNumbersFromString(SameTutorials, SameTutorialKeys);
    // Drops the tutorial's own key: in a row with Key 5, the numbers 3, 5, 7 become 3, 7.
    if (const auto own = std::ranges::find(SameTutorialKeys, Key); own != SameTutorialKeys.end())
        SameTutorialKeys.erase(own);
}

void DataTutorialFlow::setChecksum(std::ostringstream& text)
{
    // Title and Desc are left out, so rewording them does not change the checksum.
    DataTable::writeColumns(text, Key, PreTutorial, StartCond, StartArg, SameTutorials, Func, FuncArg1, FuncArg2,
                            IsStepToSendCompletionPacket, MaterialItemSetIndex, FinalRewardItemSetIndex);
}

DEFINE_DATA_LIST(DataTutorialFlowList)

void DataTutorialFlowList::Setup()
{
    stepsByTutorial.clear();
    installEach([this](const auto& step) {
        step->Setup();
        stepsByTutorial[step->Key].push_back(step);
    });
}

bool DataTutorialFlowList::Check()
{
    for (const auto& [key, steps] : stepsByTutorial) {
        if (std::ranges::count_if(steps, [](const auto& step) { return step->FinalRewardItemSetIndex != -1; }) > 1) {
            AssertData(formatA("WRONG FINAL REWARD ITEM SET!! || KEY[%d]", key));
            return false;
        }
    }
    return DataListBase::Check();
}

const DataTutorialFlowList::Steps& DataTutorialFlowList::getSteps(int key) const
{
    // Static, because the caller gets a reference that must outlive this call.
    static const Steps noSteps;
    return IsTutorialExist(key) ? stepsByTutorial.at(key) : noSteps;
}

bool DataTutorialFlowList::IsTutorialExist(int key) const
{
    return stepsByTutorial.contains(key);
}

const std::vector<int>& DataTutorialFlowList::GetSameTutorials(int key) const
{
    static const std::vector<int> noKeys;
    // front() is valid here because Setup creates an entry only together with its first step.
    return IsTutorialExist(key) ? getSteps(key).front()->SameTutorialKeys : noKeys;
}

int DataTutorialFlowList::getCheatkeyTutorialIndex(const std::string& name) const
{
    // The map runs in ascending key order, so the lowest matching key wins.
    for (const auto& [key, steps] : stepsByTutorial) {
        if (makelowerA(steps.front()->StartArg) == makelowerA(name))
            return key;
    }
    return -1;
}

Util::String DataTutorialFlowList::GetTitle(int key) const
{
    for (const auto& step : getSteps(key)) {
        if (!step->Title.IsEmpty())
            return step->Title;
    }
    return {};
}

int DataTutorialFlowList::GetLastStep(int key) const
{
    // Four steps give 3, an unknown tutorial 0 - 1 = -1. The cast comes first because the unsigned
    // size would wrap around.
    return static_cast<int>(getSteps(key).size()) - 1;
}

int DataTutorialFlowList::GetFinalRewardItemSetIndex(int key) const
{
    for (const auto& step : getSteps(key)) {
        if (step->FinalRewardItemSetIndex > 0)
            return step->FinalRewardItemSetIndex;
    }
    return -1;
}
