/*
 * Defines the scene message's class record and the Create that fills it in.
 */
#include "framework/action_game/NotifyCommonMessage.h"

namespace ActionGame {

// The parent is Messaging::Message because NamedMessage has no class record of its own.
DEFINE_CLASS(NotifyCommonMessage, "NotifyCommonMessage", Messaging::Message);

std::shared_ptr<NotifyCommonMessage> NotifyCommonMessage::Create(const Util::String& name,
                                                                 Util::Array<Util::Variant> arguments)
{
    return makeNamed<NotifyCommonMessage>(name, std::move(arguments));
}

} // namespace ActionGame
