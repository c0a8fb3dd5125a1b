/*
 * Gets a player signed in and hands the user over to the database. A Google sign-in takes two
 * requests, one for an auth code and one for the Firebase user that the code stands for, while
 * email takes one. Each request raises a pending flag, and a poll method takes the answer once it
 * is in and lowers the flag. Both paths end in onSignedIn, which stores the user id before the
 * database starts. A failure shows the result code and leaves the player on a login panel.
 * initAuth has to run before a Google sign-in, as it creates the object that performs it.
 */
#include "game/screens/login/LayerLoginWithFirebase.h"

#include "game/core/DebugLog.h"
#include "game/data/TextFormat.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/login/EmailForm.h"
#include "game/shell/MyApplication.h"
#include "platform/cloud/Auth.h"
#include "platform/device/Analytics.h"
#include "platform/device/GoogleSignIn.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/ui/Text.h"
#include "platform/protocol/Errors.h"

namespace {

constexpr SubDebugLogType kTopic = SubDebugLogType::FIREBASE;
// Lets the progress panel come in before a sign-in starts.
constexpr float kSignInDelay = 0.45f;

// True once for each request, when its answer is in.
bool takeAnswer(bool& isPending, const firebase::Future<firebase::auth::User*>& result)
{
    // The status is tested first, so a request that is still running keeps its flag. The exchange
    // then lowers the flag and answers with its old value. A finished result stays readable in
    // later frames, and without the flag it would be handled again in each of them.
    return result.status() == firebase::kFutureStatusComplete && std::exchange(isPending, false);
}

} // namespace

const char* LayerLoginWithFirebase::deviceSignInFailureKey(int authError)
{
    // No answer came: the link failed or timed out. Any other code is the server's own answer.
    return authError == firebase::auth::kAuthErrorNetworkRequestFailed ? "LOGIN_FAILED_DEVICE" : "LOGIN_REFUSED_DEVICE";
}

// The reason is written into the LOGIN_UI_GPG_FAILED panel whichever panel is shown next. Callers
// do this before goToLoginUi, so the text is in place if the fallback is that panel.
void LayerLoginWithFirebase::showDeviceSignInFailure(const char* key)
{
    setChildText(_loginUis.at(LOGIN_UI_GPG_FAILED)->_panelNode, "text_reason", uiText(key));
}

firebase::auth::Auth& LayerLoginWithFirebase::auth()
{
    return *firebase::auth::Auth::GetAuth(firebase::App::GetInstance());
}

void LayerLoginWithFirebase::initAuth()
{
    debugLog(DebugLogType::Notice, kTopic, "Initializing the Auth with Firebase API.");
    if (const firebase::auth::User* user = auth().current_user())
        debugLog(DebugLogType::Notice, kTopic, "Current user %s is already signed in.", user->display_name().c_str());
    else
        debugLog(DebugLogType::Notice, kTopic, "No user signed in at creation time.");

    google::signin::GoogleSignIn::Configuration configuration;
    configuration.use_game_signin = true;
    configuration.web_client_id = engine::Settings::current().webClientId;
    // pollGoogleSignIn builds the Firebase credential from the server auth code, so the sign-in
    // has to ask for one.
    configuration.request_auth_code = true;
    _googleSignIn = std::make_unique<google::signin::GoogleSignIn>();
    _googleSignIn->Configure(configuration);

    // A poll ignores a result whose flag is down, so a late answer to an earlier one of these
    // three requests is dropped.
    _isJoinPending = false;
    _isEmailSignInPending = false;
    _isGoogleSignInPending = false;
}

// The method and the fallback panel are set at once, not after the delay, so they are known before
// the sign-in can fail. Any method other than email leads to the Google sign-in.
void LayerLoginWithFirebase::scheduleSignIn(LoginMethod method, LoginUiType fallback)
{
    _loginMethod = method;
    _fallbackLoginUi = fallback;
    CallFuncAfterDelay(
        [this, method] { method == LOGIN_METHOD_EMAIL ? lazyButtonLoginWithEmail() : lazyButtonLoginWithGpg(); },
        kSignInDelay);
}

void LayerLoginWithFirebase::lazyButtonLoginWithGpg()
{
    _googleSignIn->SignIn();
    // From here on pollGoogleSignIn waits for the answer.
    _isGoogleSignInPending = true;
    _gauge.raiseTo(LoginProgress::SignInAsked);
}

// A retry starts at once, without the delay of scheduleSignIn, and another failure leads to the
// panel with all methods.
void LayerLoginWithFirebase::onButtonRetryLoginByGpg()
{
    _loginMethod = LOGIN_METHOD_GPG;
    _fallbackLoginUi = LOGIN_UI_ALL_METHODS;
    lazyButtonLoginWithGpg();
}

// Does nothing until a requested sign-in has its answer. A success is only half the way: it starts
// the credential request, whose answer pollCredentialSignIn takes.
void LayerLoginWithFirebase::pollGoogleSignIn()
{
    if (!_isGoogleSignInPending || _googleSignIn->GetLastSignInResult().Pending())
        return;
    // Lowered before the outcome is looked at, so that failure and success both end the wait.
    _isGoogleSignInPending = false;

    const google::signin::GoogleSignInFuture& result = _googleSignIn->GetLastSignInResult();
    if (result.Status() != google::signin::GoogleSignInFuture::kSuccess) {
        debugLog(DebugLogType::Warning, kTopic, "Player failed to signed in to Google Play! (status: %d)",
                 result.Status());
        showDeviceSignInFailure("LOGIN_FAILED_DEVICE_FILE");
        goToLoginUi(_fallbackLoginUi);
        showResultCode("GooglePlayLogin : %d", result.Status());
        return;
    }

    debugLog(DebugLogType::Notice, kTopic, "Player signed in to Google Play.");
    // Google's auth code is turned into a Play Games credential, with which Firebase signs in. The
    // call returns before the answer is known, hence the second pending flag.
    auth().SignInWithCredential(
        firebase::auth::PlayGamesAuthProvider::GetCredential(result.Result()->GetServerAuthCode()));
    _isCredentialSignInPending = true;
    _gauge.raiseTo(LoginProgress::CredentialSent);
}

void LayerLoginWithFirebase::pollCredentialSignIn()
{
    // This is the future of the latest credential request. Before the first request its status is
    // invalid rather than complete, so takeAnswer says no.
    const UserFuture result = auth().SignInWithCredentialLastResult();
    if (!takeAnswer(_isCredentialSignInPending, result))
        return;

    if (result.error() != firebase::auth::kAuthErrorNone) {
        debugLog(DebugLogType::Warning, kTopic, "Sign in failed with error(%d) %s", result.error(),
                 result.error_message());
        showDeviceSignInFailure(deviceSignInFailureKey(result.error()));
        goToLoginUi(_fallbackLoginUi);
        showResultCode("CredentialResult : %d", result.error());
        return;
    }

    // The future holds a pointer to a user pointer, hence the two dereferences. They have to stay
    // below the error check, as a failed request has no user to read.
    const firebase::auth::User& user = **result.result();
    debugLog(DebugLogType::Notice, kTopic, "Sign in succeeded for %s", user.display_name().c_str());
    debugLog(DebugLogType::Notice, kTopic, "User::uid => %s", user.uid().c_str());
    onSignedIn(user, LOGIN_METHOD_GPG);
}

// Uses the user that Firebase still holds from an earlier sign-in, so no request is sent and no
// password is needed. Without such a user the gauge is reset and the player gets the fallback
// panel.
void LayerLoginWithFirebase::lazyButtonLoginWithEmail()
{
    if (const firebase::auth::User* user = auth().current_user()) {
        onSignedInByEmail(*user, kAutomaticSignInLines);
    } else {
        resetGauge();
        goToLoginUi(_fallbackLoginUi);
    }
}

void LayerLoginWithFirebase::onButtonLoginByEmail()
{
    _fallbackLoginUi = LOGIN_UI_ALL_METHODS;
    // The panel is tested before the form, so a press that comes while another panel is current
    // neither checks the form nor opens a popup.
    if (_currentLoginUi != LOGIN_UI_EMAIL_LOGIN || !submitForm(emailLoginUi()))
        return;
    debugLog(DebugLogType::Notice, kTopic, "Signing in by Email...");
    _isEmailSignInPending = true;
    auth().SignInWithEmailAndPassword(emailLoginUi().email(), emailLoginUi().password());
}

void LayerLoginWithFirebase::onButtonJoinAndLoginByEmail()
{
    // A join falls back to its own panel, where a login by email falls back to the panel with all
    // methods.
    _fallbackLoginUi = LOGIN_UI_EMAIL_JOIN;
    if (_currentLoginUi != LOGIN_UI_EMAIL_JOIN || !submitForm(emailJoinUi()))
        return;
    debugLog(DebugLogType::Notice, kTopic, "Join by Email...");
    _isJoinPending = true;
    auth().CreateUserWithEmailAndPassword(emailJoinUi().email(), emailJoinUi().password());
}

// The common start of login and join. A form that fails its check returns before the method, the
// gauge and the touch blocker are changed, so the player can go on typing.
bool LayerLoginWithFirebase::submitForm(EmailForm& form)
{
    if (!form.verify()) {
        LayerManager::ShowPopup("need_to_correct_join_info");
        return false;
    }
    _loginMethod = LOGIN_METHOD_EMAIL;
    _gauge.raiseTo(LoginProgress::SignInAsked);
    // Keeps further presses away while the request runs. pollEmailRequest takes the blocker down
    // again when the answer is an error.
    SetTouchBlockerVisible(true, kLoginBlocker);
    return true;
}

// Serves login and join alike. The flag, result, form and lines must belong to the same request,
// or an error would show up on the wrong form.
void LayerLoginWithFirebase::pollEmailRequest(bool& isPending, const UserFuture& result, EmailForm& form,
                                              const EmailRequestLines& lines)
{
    if (!takeAnswer(isPending, result))
        return;
    if (result.error() == firebase::auth::kAuthErrorNone) {
        onSignedInByEmail(**result.result(), lines);
        return;
    }

    // The failure line is a format that takes the error number first and the message second.
    debugLog(DebugLogType::Warning, kTopic, lines.failure, result.error(), result.error_message());
    SetTouchBlockerVisible(false, kLoginBlocker);
    // The gauge's raiseTo never lowers its target, so a failed attempt needs a reset before the
    // next one can start from the beginning.
    resetGauge();
    form.showAuthError(result.error());
    showResultCode(lines.resultCode, result.error());
}

// The format needs exactly one integer placeholder: "CredentialResult : %d" with code 3 shows
// "CredentialResult : 3".
void LayerLoginWithFirebase::showResultCode(const char* format, int code)
{
    _lastErrorCodeText->setText(formatText(format, code));
}

void LayerLoginWithFirebase::onSignedInByEmail(const firebase::auth::User& user, const EmailRequestLines& lines)
{
    debugLog(DebugLogType::Notice, kTopic, lines.success, user.email().c_str());
    debugLog(DebugLogType::Notice, kTopic, lines.uid, user.uid().c_str());
    // onSignedIn can return early, so the address is stored before it is called.
    engine::KeyValueStore::instance().setString(kLastEmailKey, user.email());
    onSignedIn(user, LOGIN_METHOD_EMAIL);
}

void LayerLoginWithFirebase::onSignedIn(const firebase::auth::User& user, LoginMethod method)
{
    // The record of an earlier sign-in has come after all. It must never be saved under another user id.
    const auto database = UserInfoManager::getFirebaseDbManager();
    if (database->didFullQuery())
        return;

    firebase::analytics::LogEvent("login");
    engine::KeyValueStore::instance().setInt(kLastLoginMethodKey, method);
    // The user id is in the store before the common layers are created and lazyInit runs, so what
    // they read there belongs to this user.
    userStore().setUid(user.uid());
    MyApplication::createCommonLayers();
    _isLoadingAbandoned = false;
    database->lazyInit();
    // A Google sign-in arrives here from 40 and an email sign-in from 20, as it has no credential
    // step. Both go on to 50.
    _gauge.raiseTo(LoginProgress::SignedIn);
}
