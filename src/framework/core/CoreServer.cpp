/*
 * Defines the class record of CoreServer, a direct child of RefCount.
 */
#include "framework/core/CoreServer.h"

namespace Core {

DEFINE_CLASS(CoreServer, "Core::CoreServer", RefCount);

} // namespace Core
