// The commands that bring a player to the lobby and fill their pockets.

#include "apps/launcher/Launcher.h"
#include "game/data/DataItemList.h"
#include "game/data/DataTutorialFlowList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/screens/login/LoginMethod.h"
#include "game/shell/LayerBase.h"
#include "platform/cloud/Auth.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/Settings.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"
#include "support/driver/NodePath.h"

namespace drive {
namespace {

// Each of the three waits in signIn gets this limit anew.
constexpr double kLoginSeconds = 30;
constexpr const char* kPassword = "password1";

// Leaves the account signed in, as an earlier run would have, and answers its user id.
std::string openEmailSession(Backend& backend, const std::string& name)
{
    firebase::auth::Auth& auth = *firebase::auth::Auth::GetAuth(firebase::App::GetInstance());
    const std::string email = name + "@example.com";
    // Signing in comes first, so a name used before gets its old account back, and only a refusal
    // leads to creating one. Each result is read after settle(), because a future that is still
    // pending has no result and would look like a refusal.
    auto result = auth.SignInWithEmailAndPassword(email, kPassword);
    backend.settle();
    if (!result.result()) {
        result = auth.CreateUserWithEmailAndPassword(email, kPassword);
        backend.settle();
    }
    if (!result.result())
        throw Failure(email + " cannot sign in: " + result.error_message());
    return backend.signedInUserId();
}

// Marks every tutorial of the flow list as completed in the record, flushes that, and then has
// UserInfoManager take it over from there. It writes into the loaded record, so signIn calls it
// only once is_loaded is true.
void completeTutorials()
{
    for (const auto& [key, steps] : ResourceManager::getInstance()->m_tutorialFlowList->getTutorials())
        userStore().common.tutorial_state[key] = TutorialState::Completed;
    userStore().stackDataToFlush("common", "tutorial_state");
    userStore().flushStackedDbEntry();
    UserInfoManager::getInstance()->SetCompletedTutorialsFromDb();
}

// The choice of methods waits for a tap when the game was launched before the command.
void chooseDeviceAccountIfAsked(Driver& driver)
{
    // findShown gives null while the choice is not on the screen, so this can be called on every
    // frame of the login.
    const engine::Node* button = findShown("LayerLoginWithFirebase/btn_gpg_login");
    if (button && Driver::isReachable(*button))
        driver.touch(button->getWorldBox().center());
}

// Sets up the session, the login method and the operators first, then launches and follows the
// login to the lobby. The optional words are accepted in one fixed order: as NAME, then operator
// or self-operator, then tutorials.
void signIn(Driver& driver, Arguments& in)
{
    Backend& backend = driver.launcher().backend();
    const bool byEmail = in.accept("as");
    const std::string userId = byEmail ? openEmailSession(backend, in.word()) : backend.deviceUserId();
    // The stored method has to match the account prepared above: email for a named player,
    // otherwise the device account.
    engine::KeyValueStore::instance().setInt(kLastLoginMethodKey, byEmail ? LOGIN_METHOD_EMAIL : LOGIN_METHOD_GPG);
    if (in.accept("operator")) {
        backend.addOperator(userId);
        engine::Settings::current().operators.push_back(userId);
    } else if (in.accept("self-operator")) {
        // Only the game believes it: the server was never told.
        engine::Settings::current().operators.push_back(userId);
    }
    const bool keepsTutorials = in.accept("tutorials");

    driver.launch();
    const auto giveUp = [] { throw Failure("the login did not reach the lobby"); };
    // Stepped by hand, since the button may turn up on any frame and has to be tapped then. The
    // limit is counted in frames of kStep, not in real time.
    for (int frame = 0; !userStore().is_loaded; ++frame) {
        if (frame * Driver::kStep > kLoginSeconds)
            giveUp();
        chooseDeviceAccountIfAsked(driver);
        driver.step();
    }
    if (!keepsTutorials)
        completeTutorials();

    // A popup with items may come up before the lobby does, so either one ends this wait; the
    // popup is closed below only if no lobby is shown.
    if (!driver.waitUntil([] { return findShown("LayerItemGetPopup") || findShown("LayerLobby"); }, kLoginSeconds))
        giveUp();
    if (!findShown("LayerLobby"))
        driver.touch(driver.reach("LayerItemGetPopup/auto_back"));
    driver.awaitShown("LayerLobby", kLoginSeconds);
    // A lobby that is shown may still hold touches back, and a command that taps right away would
    // then tap in vain.
    driver.waitUntil([] { return !LayerBase::GetMainLayer()->IsTouchBlocked(); });
}

// The common end of the gift commands: flush the record, post the message about changed assets,
// and run one frame. giveEach calls it once after its loop, however many pieces it granted.
void saveGifts(Driver& driver)
{
    userStore().flushStackedDbEntry();
    postMessage("update_asset");
    driver.step();
}

void give(Driver& driver, Arguments& in)
{
    // The item is read in a statement of its own, so that it is surely taken from the line before
    // the amount.
    const auto item = static_cast<ItemIndex>(in.number());
    UserManagerHelper::saveStackableItemData(item, static_cast<int>(in.number()));
    saveGifts(driver);
}

// Fills the first free master slot in place and answers whether that slot holds something
// afterwards; a full inventory answers false without touching anything.
bool dropMaster(ItemIndex index, int rank)
{
    constexpr int kInnerLevel = 300;
    // Taken by reference, so that the slot filled below is the record's own and not a copy.
    auto& slots = userStore().item2;
    // The projection compares each slot's valid flag with false, which finds the first free one.
    const auto slot = std::ranges::find(slots, false, &ItemDb::valid);
    if (slot == slots.end())
        return false;
    DataItemList& items = *ResourceManager::getInstance()->m_itemList;
    items.dropMasterEquipment(&*slot, items.getData(index), static_cast<ItemRank>(rank), kInnerLevel);
    return slot->valid;
}

// Repeats a grant that takes an item and one number.
void giveEach(Driver& driver, Arguments& in, const std::function<bool(ItemIndex, int)>& grant)
{
    const auto item = static_cast<ItemIndex>(in.number());
    // What this number means is up to the grant: a rank for give-equipment and drop-master, a
    // level for give-master.
    const auto quality = static_cast<int>(in.number());
    // COUNT is one if left out, and zero or less grants nothing. With COUNT 3 and two free slots,
    // two pieces are granted and the third attempt throws before saveGifts is reached.
    for (auto count = static_cast<int>(in.numberOr(1)); count > 0; --count) {
        if (!grant(item, quality))
            throw Failure("no slot is free");
    }
    saveGifts(driver);
}

void giveEquipment(Driver& driver, Arguments& in)
{
    // The lambda only turns the plain number into an ItemRank, to fit the signature that giveEach
    // expects.
    giveEach(driver, in, [](ItemIndex item, int rank) {
        return UserManagerHelper::saveEquipmentItemData(item, static_cast<ItemRank>(rank));
    });
}

// sign-in launches the game itself, so it is declared to need nothing beforehand. The gift
// commands keep the default need, as they work on the player's record.
const Command kCommands[] = {
    {"sign-in [as NAME] [operator|self-operator] [tutorials]",
     "goes to the lobby with the device account or NAME@example.com; tutorials count as done unless asked for; "
     "a self-operator is one in the game's settings only",
     signIn, Command::Needs::Nothing},
    {"community URL", "sets the community address of the game's settings, which is empty by default",
     [](Driver&, Arguments& in) { engine::Settings::current().communityUrl = in.word(); }, Command::Needs::Nothing},
    {"give ITEM AMOUNT", "adds to a stackable good (100 gold, 101 gems, 102 tickets); a negative amount takes", give},
    {"give-equipment ITEM RANK [COUNT]", "puts equipment or runestones into the next free slots", giveEquipment},
    {"give-master ITEM LEVEL [COUNT]", "the same for master equipment",
     [](Driver& driver, Arguments& in) { giveEach(driver, in, UserManagerHelper::saveBaseMasterEquipmentItemData); }},
    {"drop-master ITEM RANK [COUNT]", "master equipment of a rank, with rolled options",
     [](Driver& driver, Arguments& in) { giveEach(driver, in, dropMaster); }},
};

} // namespace
} // namespace drive
