#pragma once

#include "service/support/Attacker.h"
#include "service/support/Deployment.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Free device accounts on a few addresses, each holding an open room of two of the kind that honest searches look for,
// made outright, or by the game's own kind of search, which makes a room when it finds none, with a filter of the bot's
// own that no other room has, and that make the next account and room as soon as someone comes into theirs; once the
// address may make no more accounts, an account whose room was entered makes the next room itself, on a new link. Bots
// that keep their rooms fresh leave them and make new ones every `churnEvery`. Where there are two servers, the bots
// are dealt out to them by turns. Works on a thread of its own until it is destroyed.
class BotFarm {
public:
    enum class Rooms { MadeOutright, MadeBySearchOfItsOwn };

    BotFarm(const Deployment& deployment, const std::vector<std::string>& addresses, int botsPerAddress,
            std::chrono::milliseconds churnEvery, size_t servers = 1, Rooms rooms = Rooms::MadeOutright);
    BotFarm(const BotFarm&) = delete;
    BotFarm& operator=(const BotFarm&) = delete;
    ~BotFarm();

    // How often someone came into a bot's room.
    int caught() const { return _caught; }

private:
    struct Bot {
        std::shared_ptr<Attacker> attacker;
        size_t link;
        std::string secret;
    };

    bool makeBot(const std::shared_ptr<Attacker>& attacker, const std::string& secret);
    protocol::JoinRoom roomRequest();
    void work();

    std::chrono::milliseconds _churnEvery;
    Rooms _rooms;
    int _lastRoom = 0;
    std::vector<Bot> _bots;
    std::atomic<int> _caught = 0;
    std::atomic<bool> _isStopping = false;
    std::thread _thread;
};
