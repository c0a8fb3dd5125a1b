// A player's record as it comes from the database, written as JSON: it loads, or the game stops with a line that says
// the record is malformed. Either way nothing else breaks; a loaded record rebuilds the managers as a login does and
// saves what loading staged.

#include "game/managers/UserInfoManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/protocol/Json.h"
#include "support/game/RecordFixture.h"

#include <stdexcept>
#include <string>

namespace {

class Loader final : public RecordFixture {
public:
    Loader() { SetUp(); }

    void loadOnce(const firebase::Variant& record)
    {
        load(record);
        if (engine::stopState() == engine::StopState::Running) {
            UserInfoManager::getInstance()->resetFromUserDb();
            store().flushStackedDbEntry();
        }
        (void)takeMessages();
        (void)takeAssertions();
        engine::resetDiagnostics();
    }

private:
    void TestBody() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Loader* loader = new Loader;
    firebase::Variant record;
    try {
        record = protocol::fromJson(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    loader->loadOnce(record);
    return 0;
}
