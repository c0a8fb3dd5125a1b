/*
 * Looks up a message's argument by its position.
 */
#include "framework/action_game/NamedMessage.h"

namespace ActionGame {

const Util::Variant& NamedMessage::GetArgument(int index) const
{
    // Static, because the reference returned has to outlive the call.
    static const Util::Variant absent;
    return arguments.IsValidIndex(index) ? arguments[index] : absent;
}

} // namespace ActionGame
