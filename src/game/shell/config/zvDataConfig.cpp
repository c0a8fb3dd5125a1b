/*
 * Registers the switches as properties and derives the test accounts and the tutorial list from
 * them. Setup reads the property arrays, so it belongs after they are loaded, and it may run
 * again, as it rebuilds its results.
 */
#include "game/shell/config/zvDataConfig.h"

#include "framework/property/Properties.h"
#include "game/data/UtilManager.h"

#include <set>

DEFINE_PROPERTIES(zvDataConfig)
{
    PROPERTY(CreateNewChecksum);
    PROPERTY(SkipToCheckChecksum);
    PROPERTY(TestAccount);
    PROPERTY(TutorialTest);
    PROPERTY(ShowTutorialTouchArea);
}

namespace {

std::string entry(const Util::Array<Util::String>& texts, int index)
{
    return index < texts.Size() ? texts[index].str() : std::string();
}

std::vector<int> numbersIn(const std::string& text)
{
    std::vector<int> numbers;
    UtilManager::ExtractNumbersFromString(text, numbers);
    return numbers;
}

} // namespace

void zvDataConfig::Setup()
{
    firstTestAccount = entry(TestAccount, 0);
    secondTestAccount = entry(TestAccount, 1);

    tutorialTestList.clear();
    std::set<int> tutorials;
    if (const std::string upTo = entry(TutorialTest, 0); !upTo.empty()) {
        tutorialTestList.push_back(-1);
        for (int tutorial = UtilManager::ExtractNumberFromString(upTo); tutorial >= 0; --tutorial)
            tutorials.insert(tutorial);
    }
    for (const int further : numbersIn(entry(TutorialTest, 1)))
        tutorials.insert(further);
    for (const int leftOut : numbersIn(entry(TutorialTest, 2)))
        tutorials.erase(leftOut);
    // The set gives ascending order without duplicates: 3 in the first entry, 7 and 9 in the
    // second and 1 in the third make -1, 0, 2, 3, 7, 9.
    tutorialTestList.insert(tutorialTestList.end(), tutorials.begin(), tutorials.end());
}
