#pragma once

#include <string>

// The folder that holds one player's settings and save. Opening it makes it the engine's writable folder, puts its
// settings in force and keeps other games out until it is closed.
class Profile {
public:
    // "vexlo-defense" under XDG_DATA_HOME.
    static std::string defaultFolder();

    // Creates the folder if need be. Throws, with words for the player, when it is unusable or in use.
    explicit Profile(const std::string& folder);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    ~Profile();

private:
    int lock_ = -1;
};
