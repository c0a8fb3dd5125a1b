/*
 * Defines Handler's class information, with Core::RefCount as its parent class.
 */
#include "framework/messaging/Handler.h"

namespace Messaging {

DEFINE_CLASS(Handler, "Messaging::Handler", Core::RefCount);

} // namespace Messaging
