#pragma once

#include "game/core/CSingletonBase.h"

#include <map>
#include <memory>
#include <vector>

class CUnitBase;

// Keeps which units of the running game belong to which button of the map.
class InGameManager : public CSingletonBase<InGameManager> {
public:
    void addButtonLinkedUnits(int buttonKey, std::shared_ptr<CUnitBase> unit);
    // In the order in which they were added.
    std::vector<std::shared_ptr<CUnitBase>> getButtonLinkedUnits(int buttonKey) const;
    // Forgets the links; the in-game scene calls it when it exits.
    void reset();

private:
    std::multimap<int, std::shared_ptr<CUnitBase>> buttonLinkedUnits;
};
