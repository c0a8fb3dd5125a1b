/*
 * Checks sign-up, sign-in, sessions and the device account from the client's side, by the codes
 * and values that come back. A stranger has no account until it joins, signs in or is given the
 * session file of one that did, while a player is signed in from the start. `join` and `signIn`
 * each send one request and wait for its code, and a `get` afterwards shows whether the client may
 * read, with "error 2" where it may not. The session and the device secret are files in the
 * deployment's folder, which the tests read, copy and damage directly.
 */
#include "platform/cloud/PrivateFile.h"
#include "platform/device/GoogleSignIn.h"
#include "platform/protocol/Limits.h"
#include "service/support/ContractTest.h"

#include <filesystem>

using namespace firebase::auth;
namespace fs = std::filesystem;

namespace {

class AccountContract : public ContractTest {};
RUN_ON_EVERY_TOPOLOGY(AccountContract);

constexpr const char* kEmail = "ann@example.com";
constexpr const char* kPassword = "correct9horse";
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Gives the error code of the sign-up, with 0 for success. The code is taken from the last result,
// so a second call on the same client must wait until this one has returned.
int join(TestClient& client, const std::string& email, const std::string& password)
{
    client.app.auth().CreateUserWithEmailAndPassword(email, password);
    return client.await(client.app.auth().CreateUserWithEmailAndPasswordLastResult());
}

int signIn(TestClient& client, const std::string& email, const std::string& password)
{
    client.app.auth().SignInWithEmailAndPassword(email, password);
    return client.await(client.app.auth().SignInWithEmailAndPasswordLastResult());
}

TEST_P(AccountContract, EmailAccountsAnswerWithTheCodesThatTheLoginScreenKnows)
{
    TestClient& ann = stranger();
    ASSERT_EQ(join(ann, kEmail, kPassword), 0);
    // Left in the record so that the sign-in by credential at the end can show that it reached
    // this same account.
    EXPECT_EQ(ann.set(ann.home() + "/gold", "1"), 0);

    TestClient& other = stranger();
    // Addresses that differ only in case are one account, so this one is already taken.
    EXPECT_EQ(join(other, "ANN@example.com", "another1234"), kAuthErrorEmailAlreadyInUse);
    EXPECT_EQ(join(other, "bob@example", kPassword), kAuthErrorInvalidEmail);
    EXPECT_EQ(join(other, "bob@example.com", "short"), kAuthErrorWeakPassword);
    EXPECT_EQ(signIn(other, "", kPassword), kAuthErrorMissingEmail);
    EXPECT_EQ(signIn(other, kEmail, ""), kAuthErrorMissingPassword);
    EXPECT_EQ(signIn(other, "bob@example.com", kPassword), kAuthErrorUserNotFound);
    EXPECT_EQ(signIn(other, kEmail, "another1234"), kAuthErrorWrongPassword);
    // A password longer than any account may have is wrong, and is still told apart from no account.
    const std::string tooLong(protocol::kMaxPasswordBytes + 1, 'x');
    EXPECT_EQ(signIn(other, kEmail, tooLong), kAuthErrorWrongPassword);
    EXPECT_EQ(signIn(other, "bob@example.com", tooLong), kAuthErrorUserNotFound);
    // The password is right here, so the code can come only from the missing network.
    other.app.connection().setNetworkUp(false);
    EXPECT_EQ(signIn(other, kEmail, kPassword), kAuthErrorNetworkRequestFailed);
    other.app.connection().setNetworkUp(true);
    // After all these failures the client must still be signed out.
    EXPECT_EQ(other.get(ann.home()), "error 2");

    const auto future = other.app.auth().SignInWithCredential(EmailAuthProvider::GetCredential(kEmail, kPassword));
    ASSERT_EQ(other.await(future), 0);
    EXPECT_EQ((*future.result())->email(), kEmail);
    EXPECT_EQ(other.get(other.home() + "/gold"), "1");
}

TEST_P(AccountContract, GuessingIsCutShort)
{
    ASSERT_EQ(join(stranger(), kEmail, kPassword), 0);
    TestClient& thief = stranger();
    int guesses = 0;
    // The limit of 20 ends the loop even if guesses are never cut short. Five guesses are answered
    // as wrong, and the sixth gets another code, which ends the loop uncounted.
    while (guesses < 20 && signIn(thief, kEmail, "guess1234") == kAuthErrorWrongPassword)
        ++guesses;
    EXPECT_EQ(guesses, 5);
    // Even the right password is refused by now, though a sign-up from the same client still
    // passes.
    EXPECT_EQ(signIn(thief, kEmail, kPassword), kAuthErrorTooManyRequests);
    EXPECT_EQ(join(thief, "bob@example.com", kPassword), 0);
}

TEST_P(AccountContract, PasswordHashesHoldUpNobodyElse)
{
    constexpr int kJoiners = 24;
    TestClient& me = player();
    std::vector<TestClient*> joiners;
    for (int i = 0; i < kJoiners; ++i) {
        TestClient& joiner = stranger();
        // Opens the link, so that the sign-up leaves at once.
        ASSERT_EQ(joiner.get("/server/common"), "error 2");
        joiner.app.auth().CreateUserWithEmailAndPassword("p" + std::to_string(i) + "@example.com", kPassword);
        joiners.push_back(&joiner);
    }

    // Sent after all the sign-ups, this read must be answered while at least one of them is still
    // unfinished.
    ASSERT_EQ(me.get(me.home()), "null");
    int joined = 0;
    for (TestClient* joiner : joiners) {
        // A future completes only in its client's update, so each client needs one before its
        // status counts.
        joiner->app.Update();
        const auto& result = joiner->app.auth().CreateUserWithEmailAndPasswordLastResult();
        joined += result.status() == firebase::kFutureStatusComplete ? 1 : 0;
    }
    EXPECT_LT(joined, kJoiners) << "the read waited for every hash";
    for (TestClient* joiner : joiners)
        EXPECT_EQ(joiner->await(joiner->app.auth().CreateUserWithEmailAndPasswordLastResult()), 0);
}

TEST_P(AccountContract, ASignInSurvivesARestartUntilItIsRevoked)
{
    // The session lies one folder down because the search below does not descend into folders: the
    // file that rightly holds the token is thus left out of it.
    const std::string file = deployment.folder() + "/profile/session";
    TestClient& first = stranger(file);
    ASSERT_EQ(join(first, kEmail, kPassword), 0);
    const std::string home = first.home();
    EXPECT_EQ(fs::status(file).permissions(), kOwnerOnly);

    // Neither the database nor a log holds the token or the password.
    const std::string token = cloud::readPrivateFile(file)->substr(0, protocol::kSecretLength);
    for (const auto& entry : fs::directory_iterator(deployment.folder())) {
        const std::string bytes = entry.is_regular_file() ? cloud::readPrivateFile(entry.path()).value() : "";
        EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(kPassword), std::string::npos) << entry.path();
    }

    // Copied now, since signing out deletes the file and the old token is needed once more below.
    fs::copy_file(file, file + "-copy");
    TestClient& second = stranger(file);
    ASSERT_EQ(second.home(), home);
    // Begun but not awaited: a write sent just before the sign-out must still succeed.
    const auto lastWrite = second.at(home + "/gold").SetValue(7);
    second.app.auth().SignOut();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(second.await(lastWrite), 0);
    EXPECT_EQ(second.get(home), "error 2");

    TestClient& withOldToken = stranger(file + "-copy");
    // The copy still holds the token, but the server has revoked it, and the refusal leaves the
    // client with no user.
    EXPECT_EQ(withOldToken.get(home), "error 2");
    EXPECT_EQ(withOldToken.app.auth().current_user(), nullptr);
}

TEST_P(AccountContract, TheDeviceAccountIsTheSameEveryTime)
{
    using google::signin::GoogleSignIn;
    const std::string file = deployment.folder() + "/device-secret";
    GoogleSignIn::SetSecretFile(file);
    GoogleSignIn device;
    device.Configure({.request_auth_code = true});

    const std::string uid = stranger().signIn(device.SignIn().Result()->GetServerAuthCode());
    EXPECT_EQ(uid, GoogleSignIn::GetDeviceUserId());
    EXPECT_EQ(stranger().signIn(device.SignIn().Result()->GetServerAuthCode()), uid);
    EXPECT_NE(player().uid(), uid);
    // The user id is no sign-in code, so knowing it does not open the account.
    EXPECT_THROW(stranger().signIn(uid), std::runtime_error);
    EXPECT_EQ(fs::status(file).permissions(), kOwnerOnly);

    // A damaged secret makes the sign-in fail and stays as it is. Writing a new one over it would
    // turn the device into another account.
    cloud::writePrivateFile(file, "damaged");
    EXPECT_NE(device.SignIn().Status(), 0);
    EXPECT_EQ(cloud::readPrivateFile(file), "damaged");
}

} // namespace
