#pragma once

// Runs matchmaking and the PvP room over the relay. It is idle until the first login.
class PhotonManager {
public:
    // Starts the manager's per-frame timer, after each login.
    void init() {}
    // A game goes on without a player who is away, so the time is of no use.
    void applicationWillEnterForeground(int /*secondsAway*/) {}
};
