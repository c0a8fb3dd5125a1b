#pragma once

#include "game/data/DataListForms.h"
#include "game/data/DataTutorialFlow.h"

#include <map>
#include <string>
#include <vector>

// The tutorial-flow table: the steps of every tutorial, in file order.
class DataTutorialFlowList final : public OrderedDataList<DataTutorialFlow> {
    DECLARE_CLASS_WITH_PROPERTIES(DataTutorialFlowList)

    using Steps = std::vector<std::shared_ptr<DataTutorialFlow>>;

    void Setup();
    bool Check() override;

    // Every tutorial by its key; each has at least one step.
    const std::map<int, Steps>& getTutorials() const { return stepsByTutorial; }
    // Empty for an unknown tutorial.
    const Steps& getSteps(int key) const;

    bool IsTutorialExist(int key) const;
    const std::vector<int>& GetSameTutorials(int key) const;
    // The first tutorial whose StartArg is the name, in any case; -1 when there is none.
    int getCheatkeyTutorialIndex(const std::string& name) const;
    Util::String GetTitle(int key) const;
    int GetLastStep(int key) const;
    int GetFinalRewardItemSetIndex(int key) const;

private:
    std::map<int, Steps> stepsByTutorial;
};
