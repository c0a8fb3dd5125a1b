#pragma once

#include "game/data/ItemDb.h"

#include <string>

// The player's best entry of one ranking; also one line of a league's top list.
struct RankingDb {
    int score = 0;
    std::string nick;     // top lists only
    std::string data;     // describes the game or the item that made the score
    bool no_score = true; // not counted in the server's ranking yet
    ItemDb data_item;     // best-item rankings: the item that `data` describes
};
