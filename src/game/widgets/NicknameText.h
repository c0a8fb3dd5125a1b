#pragma once

#include <optional>
#include <string>

// A nickname is drawn on every player's screen, in the title font's labels, so the game keeps to one rule for all of
// them: a name is drawn as it was typed or not at all. The nickname popup refuses what it cannot draw, and a name
// that came in another way (another client, an operator's write) is shown as a stand-in that says so.

// The name as it was typed when the labels draw it truly, else the stand-in. The stand-in holds spaces, which no
// nickname may, so nobody takes it for a player's name.
std::string shownNickname(const std::string& nickname);

// Names what the labels cannot draw truly in a nickname, in words that the popup's message can take, or nothing when
// they draw all of it.
std::optional<std::string> undrawableInNickname(const std::string& nickname);
