#include "game/screens/login/LayerLoginWithFirebase.h"
#include "platform/cloud/App.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Credential.h"
#include "platform/device/GoogleSignIn.h"
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "support/game/DrivenGame.h"

#include <string>

namespace {

using DeviceSignInFailureTest = DrivenGame;

// Past the service's bound on device sign-ins from one address, whatever share of it the address is given.
constexpr int kMostSignIns = 10 * protocol::kDefaultDeviceSignInsPerAddress;

// Only a sign-in that got no answer sends the player to check the connection; the server's own answer is a refusal.
TEST(DeviceSignInFailureKeyTest, OnlyNoAnswerBlamesTheConnection)
{
    using namespace firebase::auth;
    const struct {
        int error;
        const char* key;
    } cases[] = {{kAuthErrorNetworkRequestFailed, "LOGIN_FAILED_DEVICE"},
                 {kAuthErrorTooManyRequests, "LOGIN_REFUSED_DEVICE"},
                 {kAuthErrorInvalidCredential, "LOGIN_REFUSED_DEVICE"},
                 {kAuthErrorFailure, "LOGIN_REFUSED_DEVICE"}};
    for (const auto& [error, key] : cases)
        EXPECT_STREQ(LayerLoginWithFirebase::deviceSignInFailureKey(error), key) << error;
}

// The panel says what went wrong: no answer, the server's bound on device sign-ins, or the device's own file.
TEST_F(DeviceSignInFailureTest, ThePanelTellsNoAnswerFromARefusalAndADamagedFile)
{
    run("requests fail sign-in\nawait LayerLoginWithFirebase\ntap btn_gpg_login\n"
        "await LayerLoginWithFirebase/login_fail_gpgs\nexpect-text login_fail_gpgs (connection|연결)"
        "\ntap login_fail_gpgs/btn_retry_login\nawait LayerLoginWithFirebase/all_login_method");

    // Other players behind the same address spend its device sign-ins of this minute.
    google::signin::GoogleSignIn device;
    device.Configure({.request_auth_code = true});
    const std::string secret = device.SignIn().Result()->GetServerAuthCode();
    firebase::auth::Auth& auth = *firebase::auth::Auth::GetAuth(firebase::App::GetInstance());
    run("requests pass");
    int error = 0;
    for (int i = 0; i < kMostSignIns && error == 0; ++i) {
        const auto result = auth.SignInWithCredential(firebase::auth::PlayGamesAuthProvider::GetCredential(secret));
        run("await-saved");
        error = result.error();
    }
    ASSERT_EQ(error, firebase::auth::kAuthErrorTooManyRequests);
    run("tap btn_gpg_login\nawait LayerLoginWithFirebase/login_fail_gpgs\n"
        "expect-text login_fail_gpgs (refused|거절)"
        "\ntap login_fail_gpgs/btn_retry_login\nawait LayerLoginWithFirebase/all_login_method");

    google::signin::GoogleSignIn::SetSecretFile("");
    run("tap btn_gpg_login\nawait LayerLoginWithFirebase/login_fail_gpgs\n"
        "expect-text login_fail_gpgs (damaged|손상)");
}

} // namespace
