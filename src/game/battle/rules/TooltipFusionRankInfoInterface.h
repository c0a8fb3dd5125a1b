#pragma once

// The fusion rank tooltip of the battle screen, as the tower board updates it.
class TooltipFusionRankInfoInterface {
public:
    virtual ~TooltipFusionRankInfoInterface() = default;

    virtual void updateRankImage(int slot, int rank) = 0;
};
