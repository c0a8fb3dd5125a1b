/*
 * Defines Message's class information; the Id used for routing is separate.
 */
#include "framework/messaging/Message.h"

namespace Messaging {

DEFINE_CLASS(Message, "Messaging::Message", Core::RefCount);

} // namespace Messaging
