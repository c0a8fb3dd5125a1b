#include "apps/launcher/Backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string deviceUserIdWith(const std::string& profile, const std::string& serverUrl)
{
    const Backend backend({.profileFolder = profile, .serverUrl = serverUrl});
    return backend.deviceUserId();
}

// A server that learnt the device secret could otherwise sign in as the player elsewhere.
TEST(Backend, EveryServerHasADeviceAccountOfItsOwn)
{
    std::string profile = std::filesystem::temp_directory_path() / "vexlo-backend-XXXXXX";
    ASSERT_NE(mkdtemp(profile.data()), nullptr);

    const std::string local = deviceUserIdWith(profile, "");
    const std::string shared = deviceUserIdWith(profile, "ws://127.0.0.1:7460");
    EXPECT_FALSE(shared.empty());
    EXPECT_NE(shared, local);
    EXPECT_NE(deviceUserIdWith(profile, "wss://127.0.0.1:7460"), shared);
    EXPECT_NE(deviceUserIdWith(profile, "ws://localhost:7460"), shared);
    EXPECT_EQ(deviceUserIdWith(profile, "ws://127.0.0.1:7460"), shared);
    EXPECT_EQ(deviceUserIdWith(profile, ""), local);

    std::filesystem::remove_all(profile);
}

} // namespace
