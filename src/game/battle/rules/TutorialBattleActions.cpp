/*
 * Maps the action names of tutorial steps to calls on the battle screen through one constant
 * table. Both public functions look a name up in that table, so the answer about the argument and
 * the action that runs can't drift apart. Most rows forward straight to the screen, turning the
 * text argument into a bool or an enum on the way; the row for SP goes to the player's unit
 * instead. Nothing is kept between calls.
 */
#include "game/battle/rules/TutorialBattleActions.h"

#include "framework/util/String.h"
#include "game/battle/board/PlayerBase.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <map>

namespace {

using Battle = LayerInGameInterface;
using Argument = const Util::String&;

// What a step can ask of the battle screen. Each of these is done at once.
struct BattleAction {
    // Only reported to the caller; running an action doesn't check it, and a row with false here
    // ignores whatever argument it is handed.
    bool takesArgument;
    // A plain function pointer, so the lambdas in the table must capture nothing and get all they
    // need as parameters.
    void (*run)(Battle& battle, Argument argument);
};

// Casts the number as it comes, with no range check: "1" becomes IngameButtonGroupType::Upgrade,
// and a number without an enumerator is passed on to the screen too.
template <class Enum>
Enum asEnum(Argument argument)
{
    return static_cast<Enum>(argument.AsInt());
}

// The keys are views of string literals, which live as long as the program. A key built at run
// time would dangle here.
const std::map<std::string_view, BattleAction> kBattleActions{
    {"PAUSE_INGAME", {false, [](Battle& battle, Argument) { battle.pauseGame(); }}},
    {"RESUME_INGAME", {false, [](Battle& battle, Argument) { battle.resumeGame(); }}},
    {"SHOW_INGAME_TOP_UI", {false, [](Battle& battle, Argument) { battle.setTopUiVisible(true); }}},
    {"HIDE_INGAME_TOP_UI", {false, [](Battle& battle, Argument) { battle.setTopUiVisible(false); }}},
    {"SHOW_PAUSE_BUTTON", {false, [](Battle& battle, Argument) { battle.setPauseButtonVisible(true); }}},
    {"HIDE_PAUSE_BUTTON", {false, [](Battle& battle, Argument) { battle.setPauseButtonVisible(false); }}},
    {"LOCK_ALL_COMMAND_BUTTONS",
     {true, [](Battle& battle, Argument locked) { battle.setAllCommandButtonLocked(locked.AsBool()); }}},
    {"UNLOCK_GROUP_BUTTON",
     {true, [](Battle& battle, Argument group) { battle.unlockGroupButton(asEnum<IngameButtonGroupType>(group)); }}},
    {"UNLOCK_COMMAND_BUTTON",
     {true, [](Battle& battle, Argument command) { battle.unlockCommandButton(asEnum<InGameCommandType>(command)); }}},
    {"TOUCH_BUTTON_GROUP",
     {true, [](Battle& battle, Argument group) { battle.changeButtonGroup(asEnum<IngameButtonGroupType>(group)); }}},
    {"TOUCH_COMMAND_BUTTON",
     {true, [](Battle& battle, Argument command) { battle.onButtonCommand(asEnum<InGameCommandType>(command)); }}},
    {"GAIN_SP",
     {true,
      [](Battle&, Argument amount) {
          // The screen isn't involved: the SP goes to the player's unit, and without one the step
          // gives nothing.
          if (const auto player = UserInfoManager::getCharacterManager()->getPlayerUnit(); engine::verify(player))
              player->gainSp(amount.AsInt());
      }}},
    {"SHOW_TOOLTIP_BUTTON",
     {true, [](Battle& battle, Argument tooltip) { battle.showTooltipButton(asEnum<IngameTooltipType>(tooltip)); }}},
};

} // namespace

std::optional<bool> tutorialBattleActionTakesArgument(std::string_view action)
{
    const auto found = kBattleActions.find(action);
    return found == kBattleActions.end() ? std::optional<bool>() : found->second.takesArgument;
}

void runTutorialBattleAction(LayerInGameInterface& battle, std::string_view action, const Util::String& argument)
{
    if (const auto found = kBattleActions.find(action); found != kBattleActions.end())
        found->second.run(battle, argument);
}
