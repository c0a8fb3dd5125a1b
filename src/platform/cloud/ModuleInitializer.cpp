/*
 * Runs set-up functions one after another and leaves the outcome in a future that is already
 * complete on return.
 */
#include "platform/cloud/ModuleInitializer.h"

namespace firebase {

Future<void> ModuleInitializer::Initialize(App* app, void* context, const InitializerFn* functions, size_t count)
{
    const Promise<void> promise;
    // Stored first, so a function that asks for the last result finds this run pending.
    _lastResult = promise.future();
    for (size_t i = 0; i < count; ++i) {
        if (const InitResult result = functions[i](app, context); result != kInitResultSuccess) {
            promise.fail(result, "module " + std::to_string(i) + " could not start");
            return _lastResult;
        }
    }
    promise.succeed();
    return _lastResult;
}

} // namespace firebase
