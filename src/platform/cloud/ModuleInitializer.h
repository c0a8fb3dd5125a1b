#pragma once

#include "platform/cloud/App.h"
#include "platform/cloud/Future.h"

#include <cstddef>

namespace firebase {

// Runs a list of set-up functions in order, stopping at the first that fails, and reports the outcome as a future.
class ModuleInitializer {
public:
    using InitializerFn = InitResult (*)(App* app, void* context);

    // The functions run inside this call, so the context need not outlive it.
    Future<void> Initialize(App* app, void* context, const InitializerFn* functions, size_t count);
    Future<void> InitializeLastResult() const { return _lastResult; }

private:
    Future<void> _lastResult;
};

} // namespace firebase
