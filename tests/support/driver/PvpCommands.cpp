// The commands that PvP scenarios need: the developer switches of a match, a pace that other processes can keep up
// with, words that the players of a match tell one another, and a player who stalls or drops out without a word.

#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataDungeonList.h"
#include "game/data/GameMode.h"
#include "game/data/ResourceManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/NetworkLogic.h"
#include "game/pvp/PhotonManager.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/ui/ImageView.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"
#include "support/driver/NodePath.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace drive {
namespace {

// Long enough for another player to sign in on a loaded machine.
constexpr double kAwaitToldSeconds = 120.0;

void setSwitch(Driver&, Arguments& in)
{
    const std::string name = in.word();
    const std::string state = in.word();
    if (state != "on" && state != "off")
        throw Failure("a switch is on or off, not " + state);
    CGameStatus& status = gameStatus();
    bool* flag = name == "singleplay" ? &status.singlePlay : name == "offlineplay" ? &status.offlinePlay : nullptr;
    if (!flag)
        throw Failure("no developer switch is called " + name);
    *flag = state == "on";
}

// 3 travels as an int, 3.5 as a float, anything else as a text.
ExitGames::Common::Object valueOf(const std::string& text)
{
    if (std::regex_match(text, std::regex("-?\\d+")))
        return std::stoi(text);
    if (std::regex_match(text, std::regex("-?\\d+\\.\\d*")))
        return std::stof(text);
    return text;
}

// Whatever another player could send: any code, any keys, any values.
void sendRaw(Driver& driver, Arguments& in)
{
    const auto code = static_cast<int>(in.number());
    ExitGames::Common::Hashtable content;
    while (!in.empty()) {
        const auto [key, value] = in.keyAndValue();
        content.put(static_cast<uint8_t>(std::stoi(key)), valueOf(value));
    }
    UserInfoManager::getPhotonManager()->getNetworkLogic().sendEvent(static_cast<unsigned char>(code), &content);
    driver.step();
}

void pace(Driver& driver, Arguments& in)
{
    driver.setPace(in.number());
}

// The players of a match share a folder, in which a word that one of them has told is a file. What each process does
// takes as long as the machine lets it, so a scenario that needs one player's step to come before another's says so
// with a word rather than with a wait.
std::filesystem::path toldWordFile(const std::string& word)
{
    const char* folder = std::getenv("VEXLO_MATCH_FOLDER");
    if (!folder || !*folder)
        throw Failure("only the players of a match can tell one another anything");
    static const std::regex kWord("[a-z0-9-]+");
    if (!std::regex_match(word, kWord))
        throw Failure("'" + word + "' is not a word of small letters, digits and dashes");
    return std::filesystem::path(folder) / word;
}

void tell(Driver&, Arguments& in)
{
    const std::filesystem::path file = toldWordFile(in.word());
    if (!std::ofstream(file))
        throw Failure("cannot write " + file.string());
}

void awaitTold(Driver& driver, Arguments& in)
{
    const std::string word = in.word();
    const std::filesystem::path file = toldWordFile(word);
    if (!driver.waitUntil([&] { return std::filesystem::exists(file); }, in.numberOr(kAwaitToldSeconds)))
        throw Failure("nobody told " + word);
}

// As a busy machine may hold a process up: no frame for so long, while the others go on as far as they may.
void stall(Driver&, Arguments& in)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(in.number() * kSlowdown));
}

// As a killed process: no goodbye to the server, no clean shutdown.
[[noreturn]] void vanish(Driver&, Arguments&)
{
    std::fflush(nullptr);
    std::_Exit(0);
}

bool isShown(const engine::Node* node)
{
    for (; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

// The shown pictures below a node whose names match.
int countShownPictures(const engine::Node& root, const std::regex& name)
{
    int count = 0;
    for (const engine::Node* child : root.getChildren()) {
        std::string picture;
        if (const auto* image = dynamic_cast<const engine::ui::ImageView*>(child))
            picture = image->getPicture();
        else if (const auto* sprite = dynamic_cast<const engine::Sprite*>(child))
            picture = sprite->getPicture();
        if (isShown(child) && std::regex_search(picture, name))
            ++count;
        count += countShownPictures(*child, name);
    }
    return count;
}

// An opponent's board, as the player sees it: tower dots and enemy marks.
void awaitMiniBoard(Driver& driver, Arguments& in)
{
    const std::string path = in.word();
    const auto towers = static_cast<int>(in.number());
    const auto enemies = static_cast<int>(in.number());
    const double seconds = in.numberOr(Driver::kPatience);
    static const std::regex kTowerDot("tower_s/d_[ne]_[0-9]+\\.png$");
    static const std::regex kEnemyMark("common/enemy_s_[0-9eb]+\\.png$");
    int shownTowers = 0;
    int shownEnemies = 0;
    const bool seen = driver.waitUntil(
        [&] {
            const engine::Node* view = findShown(path);
            if (!view)
                return false;
            shownTowers = countShownPictures(*view, kTowerDot);
            shownEnemies = countShownPictures(*view, kEnemyMark);
            return shownTowers >= towers && shownEnemies >= enemies;
        },
        seconds);
    if (!seen)
        throw Failure(path + " shows " + std::to_string(shownTowers) + " towers and " + std::to_string(shownEnemies) +
                      " enemies");
}

// The running PvP game must be as strong as the normal chapter that its room agreed on.
void expectPvpStrength(Driver&, Arguments& in)
{
    const auto chapter = static_cast<int>(in.number());
    const auto local = UserInfoManager::getPhotonManager()->getLocalPlayerData();
    // A player who has reached no chapter yet plays the first.
    const int agreed = local ? std::max(local->agreedChapter, 1) : 0;
    if (agreed != chapter)
        throw Failure("the room agreed on chapter " + std::to_string(agreed));
    const auto& rule = CEnv::getInstance()->getGameRule();
    const auto played = rule ? rule->getDataDungeonMain() : nullptr;
    const auto model = ResourceManager::getInstance()->m_dungeonList->GetDataDungeonMain(GameMode::Normal, chapter);
    if (!played || played->_gameMode != GameMode::Pvp || !model)
        throw Failure("no PvP game of chapter " + std::to_string(chapter) + " is running");
    if (played->_redHpPerPhase != model->_redHpPerPhase || played->_blueHpPerPhase != model->_blueHpPerPhase ||
        played->_enemyArmorPerPhase != model->_enemyArmorPerPhase)
        throw Failure("the enemies are not as strong as in chapter " + std::to_string(chapter));
}

const Command kCommands[] = {
    {"switch NAME on|off", "sets a developer switch: singleplay, offlineplay", setSwitch},
    {"pace F", "runs at most F seconds of game time a second (0: as fast as it goes)", pace, Command::Needs::Nothing},
    {"pvp-send CODE [KEY=VALUE...]", "sends an event to the room as it stands; 3 is an int, 3.5 a float", sendRaw},
    {"tell WORD", "lets the other players of the match know WORD", tell, Command::Needs::Nothing},
    {"await-told WORD [S]", "runs until another player of the match has told WORD (120 by default)", awaitTold},
    {"stall S", "runs no frame for S seconds of real time", stall},
    {"vanish", "ends the process at once, as a crash does", vanish},
    {"await-mini-board PATH TOWERS ENEMIES [S]", "runs until the opponent's view shows so many towers and enemies",
     awaitMiniBoard},
    {"expect-pvp-strength CHAPTER", "the PvP game runs with the agreed chapter's enemy strengths", expectPvpStrength},
};

} // namespace
} // namespace drive
