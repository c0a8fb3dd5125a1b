#pragma once

// What the goal in the middle of an action map offers to the flow of pattern phases.
class CenterBase {
public:
    virtual ~CenterBase() = default;

    virtual void beginPattern() = 0;
    virtual void endPattern() = 0;
    virtual void showReachAction() = 0;
    virtual void restoreCenter() {}
    virtual void resetByBossKill() {}
};
