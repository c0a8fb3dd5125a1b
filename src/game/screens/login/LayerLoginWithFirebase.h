#pragma once

#include "game/screens/login/EmailForm.h"
#include "game/screens/login/LoginGauge.h"
#include "game/screens/login/LoginMethod.h"
#include "game/shell/LayerBase.h"
#include "platform/cloud/Future.h"

namespace firebase::auth {
class Auth;
class User;
} // namespace firebase::auth
namespace google::signin {
class GoogleSignIn;
}
class UiCommonLongButton;

// The title screen. It signs the player in, with the device account or an e-mail address, loads and repairs what the
// home screen needs while its gauge runs, and then changes to the home screen. One of six panels shows at a time.
// Sign-in results are polled every frame; the loading moves on with each scene message that brings an answer.
class LayerLoginWithFirebase : public LayerBase {
public:
    LayerLoginWithFirebase();
    ~LayerLoginWithFirebase() override;

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    void autoUpdate(float dt) override;
    bool HandleMessage(const MessagePtr& message) override;
    void OnResume() override;
    void OnEnter() override;

    // The text key of the device account's failure panel for a sign-in's error code.
    static const char* deviceSignInFailureKey(int authError);

protected:
    void onKeyReleased(engine::Key key) override;

private:
    enum LoginUiType : int {
        LOGIN_UI_NONE = -1,
        LOGIN_UI_PROGRESS = 0,
        LOGIN_UI_ALL_METHODS,
        LOGIN_UI_GPG_FAILED,
        LOGIN_UI_EMAIL_FAILED,
        LOGIN_UI_EMAIL_LOGIN,
        LOGIN_UI_EMAIL_JOIN,
    };
    using UserFuture = firebase::Future<firebase::auth::User*>;

    // One of the panels under "login_status".
    struct LoginUiBase {
        LoginUiBase(engine::Node* panelNode, LoginUiType uiType) : _panelNode(panelNode), _uiType(uiType) {}
        virtual ~LoginUiBase() = default;

        engine::Node* _panelNode;
        LoginUiType _uiType;
    };

    // The texts of the method under way, and its comment where it has one.
    struct LoginUiProgressInLogin : LoginUiBase {
        using LoginUiBase::LoginUiBase;

        std::map<LoginMethod, engine::Node*> _methodNodes;
        std::map<LoginMethod, engine::Node*> _commentNodes;
    };

    struct LoginUiEmailLogin : LoginUiBase, EmailForm {
        LoginUiEmailLogin(engine::Node* panelNode, LoginUiType uiType)
            : LoginUiBase(panelNode, uiType), EmailForm(panelNode, Purpose::SignIn)
        {
        }
    };

    struct LoginUiEmailJoin : LoginUiBase, EmailForm {
        LoginUiEmailJoin(engine::Node* panelNode, LoginUiType uiType)
            : LoginUiBase(panelNode, uiType), EmailForm(panelNode, Purpose::Join)
        {
        }
    };

    static constexpr const char* kPanelChangeBlocker = "show";
    static constexpr const char* kLoginBlocker = "login";

    static firebase::auth::Auth& auth();

    // --- Panels
    void bindPanels();
    static std::shared_ptr<LoginUiBase> makeLoginUi(engine::Node* node, LoginUiType type);
    LoginUiProgressInLogin& progressUi();
    LoginUiEmailLogin& emailLoginUi();
    LoginUiEmailJoin& emailJoinUi();
    void showTitle();
    void showLastUserId();
    void goToLoginUi(LoginUiType panel);
    void switchLoginUi();
    void showMethodInProgress();
    void resetGauge();

    // --- The developer's test account
    void bindTestControls();
    void useTestAccount(bool creates);
    void pollTestJoin();
    void logOut();

    // --- Signing in
    void initAuth();
    void scheduleSignIn(LoginMethod method, LoginUiType fallback);
    void lazyButtonLoginWithGpg();
    void onButtonRetryLoginByGpg();
    void lazyButtonLoginWithEmail();
    void onButtonLoginByEmail();
    void onButtonJoinAndLoginByEmail();
    // True when the form is filled in well, and its request is to be sent.
    bool submitForm(EmailForm& form);
    // The debug lines of an e-mail sign-in, and the format of its result code.
    struct EmailRequestLines {
        const char* success;
        const char* uid;
        const char* failure;
        const char* resultCode;
    };
    static constexpr EmailRequestLines kEmailSignInLines{"Login success email(%s)", "User::uid => %s",
                                                         "Login fail(%d) %s", "SignIn Result : %d"};
    static constexpr EmailRequestLines kJoinLines{"Join success email(%s)", "User::uid => %s", "Join fail(%d) %s",
                                                  "CreateUser Result : %d"};
    static constexpr EmailRequestLines kAutomaticSignInLines{"AUTO Login success email(%s)", "AUTO User::uid => %s",
                                                             "Login fail(%d) %s", "SignIn Result : %d"};
    void pollEmailRequest(bool& isPending, const UserFuture& result, EmailForm& form, const EmailRequestLines& lines);
    void pollGoogleSignIn();
    void pollCredentialSignIn();
    void showResultCode(const char* format, int code);
    // The device account's failure panel tells the text of this key.
    void showDeviceSignInFailure(const char* key);
    void onSignedInByEmail(const firebase::auth::User& user, const EmailRequestLines& lines);
    void onSignedIn(const firebase::auth::User& user, LoginMethod method);

    // --- Loading
    void onDatabaseReady();
    void onUserDbLoaded(bool isNewRecord);
    void queryBestRankings();
    void loadedRankingData();
    void onSeasonAnswered();
    void writeJoinLog() const;
    void abandonLoading(LoginUiType panel);
    void showNextLayer();

    std::shared_ptr<UiCommonLongButton> _registerTestButton;
    std::shared_ptr<UiCommonLongButton> _loginTestButton;
    engine::ui::Widget* _logoutButton = nullptr;
    UserFuture _testJoinFuture;
    UserFuture _testSignInFuture; // kept, never read

    bool _isJoinPending = false;
    bool _isEmailSignInPending = false;
    bool _isGoogleSignInPending = false;
    bool _isCredentialSignInPending = false;
    std::unique_ptr<google::signin::GoogleSignIn> _googleSignIn;
    int _pendingBestRankingCount = 0;
    int _pendingSeasonCount = 0;
    bool _isLoadingAbandoned = false;

    LoginMethod _lastLoginMethod;
    LoginMethod _loginMethod = LOGIN_METHOD_NONE;
    LoginUiType _fallbackLoginUi = LOGIN_UI_ALL_METHODS; // shown when the sign-in under way fails
    LoginUiType _currentLoginUi = LOGIN_UI_NONE;
    LoginUiType _nextLoginUi = LOGIN_UI_NONE;
    std::map<LoginUiType, std::shared_ptr<LoginUiBase>> _loginUis;

    LoginGauge _gauge;
    engine::ui::Text* _lastErrorCodeText = nullptr;
    bool _blockTouchOnResume = false;
};
