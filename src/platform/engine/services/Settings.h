#pragma once

#include <string>
#include <vector>

namespace engine {

// What a person configures by hand, in "settings.json" of the profile. Everything is empty by default; the README
// describes each entry. A missing file is written with its defaults, a damaged one is set aside first.
struct Settings {
    // User ids that are operators.
    std::vector<std::string> operators;
    // The shared server to join; without one the service runs inside the game.
    std::string serverUrl;
    // Where the game sends the player for a new version or a review, and to meet other players.
    std::string storeUrl;
    std::string communityUrl;
    // Where downloadable files are fetched from.
    std::string downloadUrl;
    // Names that the sign-in and the relay are introduced with.
    std::string webClientId;
    std::string relayAppId;
    // The account behind the login screen's test controls.
    std::string testAccountEmail;
    std::string testAccountPassword;

    // The settings in force: the defaults until the launcher assigns the profile's.
    static Settings& current();
    static Settings load(const std::string& path);
};

} // namespace engine
