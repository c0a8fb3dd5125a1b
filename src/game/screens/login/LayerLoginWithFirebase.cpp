/*
 * Builds the title screen's panels, moves between them, starts the sign-in that the stored last
 * method calls for, and turns clicks into sign-ins or panel changes. A panel change takes three
 * steps: goToLoginUi stores the target and plays "hide", the end of "hide" swaps the visible
 * panel, and the end of "delay_and_show" gives touch back. _currentLoginUi and _nextLoginUi carry
 * the state between these steps. The scene setup has to run before OnEnter, which already uses the
 * panels and the gauge bound there. From then on autoUpdate polls the sign-in requests every frame
 * and posts a message once the gauge has run through.
 */
#include "game/screens/login/LayerLoginWithFirebase.h"

#include "game/core/DebugLog.h"
#include "game/data/DataDungeonList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/login/EmailForm.h"
#include "game/shell/MyApplication.h"
#include "game/shell/NativeUtil.h"
#include "game/shell/UiCommonLongButton.h"
#include "platform/cloud/Auth.h"
#include "platform/device/GoogleSignIn.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerLoginWithFirebase);

namespace {

// The methods that have their own texts in the progress panel. A method added here needs a
// "login_method_%d" node with exactly two children in that panel.
constexpr std::array kLoginMethods{LOGIN_METHOD_GPG, LOGIN_METHOD_EMAIL};
constexpr float kSpinnerGap = 30;

// The same string names the child node in the progress panel and the pair registered for
// arranging, so bindPanels and SetupKanvoSceneAfterAutoLabel must both take it from here. The %d
// prints the number of the enum value.
std::string methodNodeName(LoginMethod method)
{
    return formatText("login_method_%d", method);
}

// Both settings must be filled in. This decides whether the test controls show, and useTestAccount
// asks again before it sends anything.
bool hasTestAccount()
{
    const engine::Settings& settings = engine::Settings::current();
    return !settings.testAccountEmail.empty() && !settings.testAccountPassword.empty();
}

} // namespace

// The last method is read from the store once, here, and cast unchecked. A number that is neither
// of the two methods is harmless to the cast's users: OnEnter then chooses by the language.
LayerLoginWithFirebase::LayerLoginWithFirebase()
    : LayerBase("splash/login_with_firebase.csb", {.inGameOrigin = true, .keys = true}),
      _lastLoginMethod(static_cast<LoginMethod>(engine::KeyValueStore::instance().getInt(kLastLoginMethodKey)))
{
    setBackKeyEnabled(false);
}

// Defined here and not in the header, because deleting the GoogleSignIn held by a unique_ptr needs
// its full type, which the header only declares.
LayerLoginWithFirebase::~LayerLoginWithFirebase() = default;

void LayerLoginWithFirebase::SetupKanvoScene()
{
    auto* background = find<engine::ui::ImageView>("auto_back");
    background->setUsesPictureSize(true);
    background->setScale(windowCoverScale());
    // When the first normal stage isn't found, the background keeps the picture that the layout
    // gave it.
    if (const auto stage = ResourceManager::getInstance()->m_dungeonList->GetDataDungeon(GameMode::Normal, 1, 1))
        background->setPicture(stage->_mapBgPath);

    _lastErrorCodeText = find<engine::ui::Text>("last_error_code");
    _lastErrorCodeText->setVisible(userStore().isMasterAccount());
    bindTestControls();
    bindPanels();
    _gauge.bind(find("node_progress"));
    showTitle();
    showLastUserId();

    // OnAniEnded carries a panel change forward from the ends of these three animations, so each
    // of them has to be registered.
    for (const char* animation : {"show", "hide", "delay_and_show"})
        SetAnimationEndCallFunc(animation);
}

void LayerLoginWithFirebase::bindPanels()
{
    struct Panel {
        LoginUiType type;
        const char* nodeName;
        std::map<std::string, std::string> clicksByButton;
    };
    // Button names such as "btn_back" and "btn_retry_login" occur in several panels. Each is
    // therefore looked up under its own panel's node and given a click name that tells the panels
    // apart.
    const Panel panels[] = {
        {LOGIN_UI_PROGRESS, "process_in_login", {}},
        {LOGIN_UI_ALL_METHODS,
         "all_login_method",
         {{"btn_gpg_login", "login_method_gpg"}, {"btn_login_with_email", "login_method_email"}}},
        {LOGIN_UI_GPG_FAILED,
         "login_fail_gpgs",
         {{"btn_check_playgames", "check_playgames"}, {"btn_retry_login", "retry_login_by_gpg"}}},
        {LOGIN_UI_EMAIL_FAILED, "login_fail_email", {{"btn_retry_login", "retry_login_by_email"}}},
        {LOGIN_UI_EMAIL_LOGIN,
         "login_with_email",
         {{"btn_back", "back_from_login_by_email"}, {"btn_join", "join_by_email"}, {"btn_login", "login_by_email"}}},
        {LOGIN_UI_EMAIL_JOIN,
         "join_with_email",
         {{"btn_back", "back_from_join_by_email"}, {"btn_join_and_login", "join_and_login_by_email"}}},
    };
    for (const Panel& panel : panels) {
        engine::Node* node = requireChild(find("login_status"), panel.nodeName);
        node->setVisible(false);
        // Each type may stand in the table once; a second entry would replace the first panel's
        // object in the map while its node stayed in the scene.
        engine::verify(!_loginUis.contains(panel.type));
        _loginUis[panel.type] = makeLoginUi(node, panel.type);
        for (const auto& [button, click] : panel.clicksByButton)
            SetButtonClickCallback(node, button, click, {});
    }

    LoginUiProgressInLogin& progress = progressUi();
    for (const LoginMethod method : kLoginMethods) {
        engine::Node* texts = requireChild(progress._panelNode, methodNodeName(method));
        progress._methodNodes[method] = texts;
        // A method's comment is optional and is left out of the map when the node is missing,
        // whereas its texts above are required.
        if (engine::Node* comment = progress._panelNode->findChild(formatText("login_comment_%d", method)))
            progress._commentNodes[method] = comment;
        const auto& pair = texts->getChildren();
        // The arrangement works on exactly two nodes, so with any other number of children the
        // pair isn't registered.
        if (engine::verify(pair.size() == 2))
            RegisterTwoNodesForArrangement(methodNodeName(method), pair[0], pair[1], true);
    }
}

// The three accessors below cast without a check and rely on this mapping from type to class. A
// change to one of these cases must be made in its accessor too.
std::shared_ptr<LayerLoginWithFirebase::LoginUiBase> LayerLoginWithFirebase::makeLoginUi(engine::Node* node,
                                                                                         LoginUiType type)
{
    switch (type) {
    case LOGIN_UI_PROGRESS: return std::make_shared<LoginUiProgressInLogin>(node, type);
    case LOGIN_UI_EMAIL_LOGIN: return std::make_shared<LoginUiEmailLogin>(node, type);
    case LOGIN_UI_EMAIL_JOIN: return std::make_shared<LoginUiEmailJoin>(node, type);
    default: return std::make_shared<LoginUiBase>(node, type);
    }
}

// Valid only after bindPanels: before that the map has no such entry and at() throws. The same
// holds for the two accessors that follow.
LayerLoginWithFirebase::LoginUiProgressInLogin& LayerLoginWithFirebase::progressUi()
{
    return static_cast<LoginUiProgressInLogin&>(*_loginUis.at(LOGIN_UI_PROGRESS));
}

LayerLoginWithFirebase::LoginUiEmailLogin& LayerLoginWithFirebase::emailLoginUi()
{
    return static_cast<LoginUiEmailLogin&>(*_loginUis.at(LOGIN_UI_EMAIL_LOGIN));
}

LayerLoginWithFirebase::LoginUiEmailJoin& LayerLoginWithFirebase::emailJoinUi()
{
    return static_cast<LoginUiEmailJoin&>(*_loginUis.at(LOGIN_UI_EMAIL_JOIN));
}

// Shows the title of the current language and hides the other. With a language other than these
// two, both titles stay hidden.
void LayerLoginWithFirebase::showTitle()
{
    for (const AppLanguageType language : {AppLanguageType::Korean, AppLanguageType::English})
        setChildVisible(find("node_title"), "title_" + MyApplication::GetAppLangTag(language),
                        language == MyApplication::GetAppLangType());
}

void LayerLoginWithFirebase::showLastUserId()
{
    const std::string userId = engine::KeyValueStore::instance().getString("last_login_uid");
    setShown("node_last_uid", !userId.empty());
    setText("text_uid", userId);
    // The id travels as the click's value and comes back to OnBtnClick, which copies it to the
    // clipboard.
    bindClick("btn_copy_uid", "copy_uid", userId);
}

void LayerLoginWithFirebase::SetupKanvoSceneAfterAutoLabel()
{
    // Placed by the label's right edge, so the label must have its final text by now: an edge at
    // 400 puts the node at 430.
    find("network_loop")->setPositionX(find("PROCESS_IN_LOGIN")->getBoundingBox().maxX() + kSpinnerGap);
    for (const LoginMethod method : kLoginMethods)
        ArrangeTwoNodesToCenter(methodNodeName(method));
}

// A stored method is tried again at once, and its failure leads to a panel for that same method.
// Without one, Korean players start with the device account and fall back to the choice of
// methods, while the others get that choice straight away.
void LayerLoginWithFirebase::OnEnter()
{
    _gauge.start();
    initAuth();

    _nextLoginUi = LOGIN_UI_PROGRESS;
    if (_lastLoginMethod == LOGIN_METHOD_EMAIL) {
        if (const std::string email = engine::KeyValueStore::instance().getString(kLastEmailKey); !email.empty())
            emailLoginUi().setEmail(email);
        scheduleSignIn(LOGIN_METHOD_EMAIL, LOGIN_UI_EMAIL_LOGIN);
    } else if (_lastLoginMethod == LOGIN_METHOD_GPG) {
        scheduleSignIn(LOGIN_METHOD_GPG, LOGIN_UI_GPG_FAILED);
    } else if (MyApplication::GetAppLangType() == AppLanguageType::Korean) {
        scheduleSignIn(LOGIN_METHOD_GPG, LOGIN_UI_ALL_METHODS);
    } else {
        _nextLoginUi = LOGIN_UI_ALL_METHODS;
    }

    // Called directly, without "hide", since no panel is showing yet. The blocker set next is
    // lifted when "show" ends.
    switchLoginUi();
    SetTouchBlockerVisible(true, kPanelChangeBlocker);
    Play("show");
}

// A popup over the screen closes, as far as it lets the key close it. Otherwise the two e-mail forms go back as
// their back buttons do, so that a player who chose e-mail can still choose again; the other panels ignore the key,
// and so does a form while a sign-in or a panel change is under way.
void LayerLoginWithFirebase::onKeyReleased(engine::Key key)
{
    if (!GetBackClicked(key))
        return;
    if (GetTopPopup()) {
        HideTopPopup();
        return;
    }
    if (IsTouchBlocked())
        return;
    // The key goes through OnBtnClick, so it makes the same sound and the same panel change as the
    // button.
    if (_currentLoginUi == LOGIN_UI_EMAIL_LOGIN)
        OnBtnClick(nullptr, "back_from_login_by_email", {});
    else if (_currentLoginUi == LOGIN_UI_EMAIL_JOIN)
        OnBtnClick(nullptr, "back_from_join_by_email", {});
}

void LayerLoginWithFirebase::OnResume()
{
    // showNextLayer sets the flag before it shows a gift. Clearing it while reading makes the
    // panel and the blocker return once, and other resumes change nothing.
    if (std::exchange(_blockTouchOnResume, false)) {
        SetTouchBlockerVisible(true, kLoginBlocker);
        find("login_status")->setVisible(true);
    }
}

// Until "hide" ends, _currentLoginUi still names the old panel. The blocker keeps the player from
// clicking on it meanwhile.
void LayerLoginWithFirebase::goToLoginUi(LoginUiType panel)
{
    _nextLoginUi = panel;
    SetTouchBlockerVisible(true, kPanelChangeBlocker);
    Play("hide");
}

void LayerLoginWithFirebase::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);

    if (name == "hide") {
        // This must come before switchLoginUi, which sets _nextLoginUi back to LOGIN_UI_NONE. The
        // other way round, the new panel would never play in and the blocker would stay.
        if (_nextLoginUi != LOGIN_UI_NONE)
            Play("delay_and_show");
        switchLoginUi();
    } else if (name == "show" || name == "delay_and_show") {
        SetTouchBlockerVisible(false, kPanelChangeBlocker);
    }
}

void LayerLoginWithFirebase::switchLoginUi()
{
    // The old panel is hidden before the new one is shown, so a change from a panel to itself, as
    // when a sign-in from the e-mail form falls back to that form, leaves it visible.
    if (_currentLoginUi != LOGIN_UI_NONE)
        _loginUis.at(_currentLoginUi)->_panelNode->setVisible(false);
    if (_nextLoginUi == LOGIN_UI_NONE)
        return;

    _currentLoginUi = std::exchange(_nextLoginUi, LOGIN_UI_NONE);
    _loginUis.at(_currentLoginUi)->_panelNode->setVisible(true);
    // The panels where the player chooses or types start the gauge afresh; the two failure panels
    // leave it as it stands.
    switch (_currentLoginUi) {
    case LOGIN_UI_PROGRESS: showMethodInProgress(); break;
    case LOGIN_UI_ALL_METHODS:
    case LOGIN_UI_EMAIL_LOGIN:
    case LOGIN_UI_EMAIL_JOIN: resetGauge(); break;
    default: break;
    }
}

void LayerLoginWithFirebase::showMethodInProgress()
{
    const LoginUiProgressInLogin& progress = progressUi();
    for (const auto& [method, node] : progress._methodNodes)
        node->setVisible(method == _loginMethod);
    for (const auto& [method, node] : progress._commentNodes)
        node->setVisible(method == _loginMethod);
}

void LayerLoginWithFirebase::resetGauge()
{
    // Once the record is here the login goes through, and nothing would raise the gauge a second time.
    if (!UserInfoManager::getFirebaseDbManager()->didFullQuery())
        _gauge.reset();
}

// Returns true only when the base class has dealt with the click; the clicks handled here return
// false as well. The test account's clicks and "logout" are taken before the sound is played.
bool LayerLoginWithFirebase::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;

    if (name == "logout") {
        logOut();
        return false;
    }
    if (name == "register_test" || name == "login_test") {
        useTestAccount(name == "register_test");
        return false;
    }

    playButtonSound();
    if (name == "login_method_gpg") {
        scheduleSignIn(LOGIN_METHOD_GPG, LOGIN_UI_GPG_FAILED);
        goToLoginUi(LOGIN_UI_PROGRESS);
    } else if (name == "login_method_email") {
        // Choosing e-mail only opens the form, so the method is noted here; the request waits for
        // the form's own button.
        _loginMethod = LOGIN_METHOD_EMAIL;
        goToLoginUi(LOGIN_UI_EMAIL_LOGIN);
    } else if (name == "join_by_email") {
        goToLoginUi(LOGIN_UI_EMAIL_JOIN);
    } else if (name == "back_from_join_by_email") {
        goToLoginUi(LOGIN_UI_EMAIL_LOGIN);
    } else if (name == "back_from_login_by_email") {
        goToLoginUi(LOGIN_UI_ALL_METHODS);
    } else if (name == "login_by_email") {
        onButtonLoginByEmail();
    } else if (name == "join_and_login_by_email") {
        onButtonJoinAndLoginByEmail();
    } else if (name == "retry_login_by_gpg") {
        onButtonRetryLoginByGpg();
    } else if (name == "check_playgames") {
        engine::System::openUrl(engine::Settings::current().storeUrl);
    } else if (name == "copy_uid") {
        __NativeUtil::copyToClipboard(value.asString());
    }
    return false;
}

// Both e-mail requests go through one poller and differ in their pending flag, result, form and
// debug lines. The message posted at the end comes back to HandleMessage, which leaves for the
// home screen after half a second.
void LayerLoginWithFirebase::autoUpdate(float dt)
{
    pollTestJoin();
    pollEmailRequest(_isEmailSignInPending, auth().SignInWithEmailAndPasswordLastResult(), emailLoginUi(),
                     kEmailSignInLines);
    pollEmailRequest(_isJoinPending, auth().CreateUserWithEmailAndPasswordLastResult(), emailJoinUi(), kJoinLines);
    pollGoogleSignIn();
    pollCredentialSignIn();
    if (_gauge.advance(dt))
        postMessage("layer_loading_success");
}

void LayerLoginWithFirebase::bindTestControls()
{
    const auto bindButton = [this](const char* nodeName, const char* captionKey, const char* clickName) {
        auto button = UiCommonLongButton::create(find(nodeName));
        button->setButtonText(uiText(captionKey));
        // The lambda keeps the pointer and not a copy of the text, so clickName must outlive the
        // button, as the string literals below do.
        button->setClickCallback(this, [this, clickName](engine::Node* sender) { OnBtnClick(sender, clickName, {}); });
        return button;
    };
    _registerTestButton = bindButton("csb_register_button", "LOGIN_TEST_JOIN", "register_test");
    _loginTestButton = bindButton("csb_login_button", "LOGIN_TEST_SIGN_IN", "login_test");
    _logoutButton = find<engine::ui::Widget>("btn_logout");
    SetButtonClickCallback(_logoutButton, "logout");
    setShown("node_test_controls", hasTestAccount());
}

void LayerLoginWithFirebase::useTestAccount(bool creates)
{
    if (!hasTestAccount())
        return;

    const engine::Settings& settings = engine::Settings::current();
    if (creates) {
        _testJoinFuture =
            auth().CreateUserWithEmailAndPassword(settings.testAccountEmail, settings.testAccountPassword);
    } else {
        debugLog(DebugLogType::Notice, SubDebugLogType::FIREBASE, "Signing in...");
        _testSignInFuture = auth().SignInWithCredential(
            firebase::auth::EmailAuthProvider::GetCredential(settings.testAccountEmail, settings.testAccountPassword));
    }
    for (engine::ui::Widget* control : {_registerTestButton->getButton(), _loginTestButton->getButton(), _logoutButton})
        control->setEnabled(false);
}

void LayerLoginWithFirebase::pollTestJoin()
{
    // A future that was never started, or has been released, isn't complete either, so this also
    // ends the call in the frames without a request.
    if (_testJoinFuture.status() != firebase::kFutureStatusComplete)
        return;

    if (_testJoinFuture.error() != firebase::auth::kAuthErrorNone) {
        debugLog(DebugLogType::Notice, SubDebugLogType::FIREBASE, "ERROR: User creation failed: %d, `%s`",
                 _testJoinFuture.error(), _testJoinFuture.error_message());
        _loginTestButton->getButton()->setEnabled(true);
    } else {
        debugLog(DebugLogType::Notice, SubDebugLogType::FIREBASE, "Created new user successfully.");
    }
    _registerTestButton->getButton()->setEnabled(true);
    // Releasing the future makes its status invalid. Otherwise it would stay complete and the
    // result would be handled again every frame.
    _testJoinFuture.Release();
}

// With a guest's record the click does nothing.
void LayerLoginWithFirebase::logOut()
{
    if (userStore().isGuestDb())
        return;
    debugLog(DebugLogType::Notice, SubDebugLogType::FIREBASE, "Signed out");
    auth().SignOut();
}
