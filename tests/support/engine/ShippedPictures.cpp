#include "support/engine/ShippedPictures.h"

#include "platform/engine/services/Files.h"

#include <regex>
#include <sstream>

namespace {
// The battle's pictures lie on a sheet of their own, or on several: battle.png, battle_2.png and so on.
const std::regex kBattleSheet("\tatlas/battle(_[0-9]+)?\\.png\t");
} // namespace

std::vector<std::string> battlePictures()
{
    std::vector<std::string> pictures;
    std::istringstream index(engine::Files::read("atlas/index.txt").value_or(""));
    for (std::string line; std::getline(index, line);) {
        if (std::regex_search(line, kBattleSheet))
            pictures.push_back(line.substr(0, line.find('\t')));
    }
    return pictures;
}
