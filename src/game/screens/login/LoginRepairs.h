#pragma once

class CUserManager;

// What every login does to a record that has just been loaded. Each step stages its changes; the caller flushes.
class LoginRepairs {
public:
    explicit LoginRepairs(CUserManager& store) : _store(store) {}

    // Every step that a login takes with a record that has just loaded, in order. Answers whether it granted the
    // welcome gift, which the caller then shows.
    bool runAll(int now);

    // Whether the record is as the store made it for a new player.
    bool isFirstVisit() const;
    // Grants the welcome gift, equips its weapons, and marks the record so that it is given once.
    void grantReleaseReward();
    static void showReleaseReward();
    // For a returning player.
    void markVisit(int now);

    // Gives a player with an empty master tower its eight base items.
    void checkBaseMasterEquipment();
    // In season 2 a rank league's score could miss its ranking.
    void checkLeagueRankSeason2Bug();
    // In season 1 only the first infinite league was given its season number.
    void checkLeagueInfiniteSeason1Bug();
    // Enters a player who has no league season yet into the current ones.
    void fillSeasonNumbers();

private:
    CUserManager& _store;
};
