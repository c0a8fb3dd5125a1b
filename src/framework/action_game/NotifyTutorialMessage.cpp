/*
 * Defines the tutorial message's class record and the Create that fills it in.
 */
#include "framework/action_game/NotifyTutorialMessage.h"

namespace ActionGame {

DEFINE_CLASS(NotifyTutorialMessage, "NotifyTutorialMessage", Messaging::Message);

std::shared_ptr<NotifyTutorialMessage> NotifyTutorialMessage::Create(const Util::String& name,
                                                                     Util::Array<Util::Variant> arguments)
{
    // makeNamed starts from the Create() without parameters that DEFINE_CLASS generates.
    return makeNamed<NotifyTutorialMessage>(name, std::move(arguments));
}

} // namespace ActionGame
