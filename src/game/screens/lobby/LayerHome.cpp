/*
 * Runs the base screen of the out-game scene: it resets the game mode on entry, plays the opening
 * animation, keeps the asset and ticket displays fresh and builds the pages on request. Page
 * classes put a creator function into a static table through RegisterPage, and AddTabPage later
 * looks the creator up by tab index. Clicks and messages go to the base class or an open popup
 * first, and what is left is handled here. OnEnter raises a touch blocker and starts a timer;
 * OnAniEnded lowers the blocker and OnHide stops the timer.
 */
#include "game/screens/lobby/LayerHome.h"

#include "game/managers/BgmManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"
#include "platform/engine/ui/ImageView.h"

REGISTER_SCENE_LAYER(LayerHome);

namespace {

constexpr const char* kTicketTimerKey = "update_ticket";

// Constant-initialised, so pages may register from their static initialisers.
constinit std::array<LayerHome::PageCreator, kHomeMenuCount> pageCreators{};

bool isPageIndex(int index)
{
    return index >= 0 && index < kHomeMenuCount;
}

} // namespace

LayerHome::LayerHome() : LayerTabControl("out_game/home.csb", {.inGameOrigin = true, .keys = true}) {}

// The result is constantly true so that REGISTER_HOME_PAGE can initialise a static constant with
// this call, which makes the registration run during static initialisation. Registering the same
// page again replaces its earlier creator.
bool LayerHome::RegisterPage(OutgameMenuType page, PageCreator creator)
{
    // The bounds-checked at() throws for an index past the last page instead of writing outside
    // the table.
    pageCreators.at(ConvertToTabIndex(page)) = creator;
    return true;
}

void LayerHome::SetupKanvoScene()
{
    LayerTabControl::SetupKanvoScene();

    m_background = find<engine::ui::ImageView>("back");
    if (m_background) {
        m_background->setUsesPictureSize(true);
        m_background->setScale(windowCoverScale());
    }
    m_assets.bind(*this);
    for (int index = 0; index < kHomeMenuCount; ++index)
        bindMenu(ConvertToPageType(index));
    // Asks for OnAniEnded when "show" finishes; the touch blocker raised in OnEnter is lowered
    // only there.
    SetAnimationEndCallFunc("show");
}

void LayerHome::OnEnter()
{
    if (const auto game = UserInfoManager::getInGameInfo()) {
        game->gameMode = GameMode::Normal;
        game->eventRule = GameRule::None;
    }
    UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();

    // The button and the tab index are set directly, and to the same page. Going through
    // onButtonMenu would ask the page in front to slide out, which is not wanted while the screen
    // is just being entered.
    setMenuStateToSelected(HomeMenuType::Play);
    SetLastSelectedTabIndex(ConvertToTabIndex(OutgameMenuType::Play));
    LayerTabControl::OnEnter();

    updateAsset();
    updateTicketTime();
    for (int index = 0; index < kHomeMenuCount; ++index)
        updateNewMarkOnBottomMenu(ConvertToPageType(index));
    // Ticks once a second; the elapsed time is ignored, because each tick redraws the ticket time
    // from current data.
    schedule(kTicketTimerKey, 1.0f, [this](float dt) { updateTicketCount(dt); });

    SetTouchBlockerVisible(true, "show");
    Play("show");
    UserInfoManager::getBgmManager()->playBgm(false);
}

void LayerHome::OnHide()
{
    LayerTabControl::OnHide();
    unschedule(kTicketTimerKey);
}

void LayerHome::OnAniEnded(const std::string& name)
{
    if (name != "show")
        return;

    // The key "show" matches the one used in OnEnter, so this releases that blocker and leaves one
    // held under another key, such as the page change, alone.
    SetTouchBlockerVisible(false, "show");
    for (const TutorialStartType moment :
         {TutorialStartType::HomeWhileIncomplete, TutorialStartType::ChapterCleared, TutorialStartType::EnterHome})
        TutorialManager::getInstance()->CheckTutorial(moment, "", false);
    offerNewVersion();
}

// Waits for the server's common data, since the version in it means nothing before that. An app
// version equal to or above the server's brings no popup; only a higher server version does.
void LayerHome::offerNewVersion()
{
    const ServerDb* server = userStore().getServerDb();
    if (!server->commonLoaded || server->version <= MyApplication::getAppVersion())
        return;
    const auto openStore = [] { engine::System::openUrl(engine::Settings::current().storeUrl); };
    LayerManager::ShowPopup("new_version_released", openStore, nullptr, "UPDATE_NOW", "UPDATE_LATER");
}

// Returns true only when the base class consumed the click. A click handled here still returns
// false.
bool LayerHome::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerTabControl::OnBtnClick(sender, name, value))
        return true;

    if (name == "menu") {
        playButtonSound();
        onButtonMenu(static_cast<HomeMenuType>(value.asInt()));
    } else if (name == "asset") {
        onButtonAsset(static_cast<AssetUiType>(value.asInt()));
    }
    return false;
}

void LayerHome::onButtonAsset(AssetUiType asset)
{
    playButtonSound();
    // The range check comes first because the asset is then used as an index into the displays. An
    // asset whose plus button is disabled makes the click sound and does nothing else.
    if (!engine::verify(asset >= AssetUiType::Ticket && asset <= AssetUiType::Gem) || !m_assets[asset].plusEnabled)
        return;

    if (asset == AssetUiType::Ticket)
        LayerManager::Show("LayerShopTicket");
    else
        onButtonMenu(HomeMenuType::Shop);
}

bool LayerHome::HandleMessage(const MessagePtr& message)
{
    // A message taken by a popup goes no further, and the caller gets false for it.
    if (PopupHandleMessage(message))
        return false;
    LayerBase::HandleMessage(message);

    if (isMessage(message, "update_ticket")) {
        updateAsset();
        updateTicketTime();
    } else if (isMessage(message, "update_asset")) {
        updateAsset();
    } else if (isMessage(message, "update_home_new_mark")) {
        // The message may name several menus, one for each argument; with no arguments no mark is
        // refreshed.
        for (int i = 0; i < messageArgumentCount(message); ++i)
            updateNewMarkOnBottomMenu(messageArgument(message, i).GetEnum<HomeMenuType>());
    } else if (isTutorialMessage(message, "OPEN_HOME_TAB")) {
        // The tutorial sends the tab as text, so it is parsed to a number first: "2" becomes the
        // menu with index 2, the play button.
        onButtonMenu(static_cast<HomeMenuType>(Util::String(messageArgument(message, 0).GetString()).AsInt()));
    } else {
        return LayerTabControl::HandleMessage(message);
    }
    return true;
}

// A home screen behind its own blocker is opening, or on its way into a game, and asks nothing.
void LayerHome::onKeyReleased(engine::Key key)
{
    // The order of the tests matters: a back press first goes to the top popup, and only when none
    // was hidden and PopupBackEvent agrees does the exit question appear.
    if (GetBackClicked(key) && !HideTopPopup() && PopupBackEvent())
        LayerManager::ShowPopup("exit_by_back_key", [] { engine::quitApplication(); });
}

// Creates the page on demand and hands it to the container as a child. The result is null for an
// index out of range, for a page that nobody registered, and when the creator itself gives null.
LayerBase* LayerHome::AddTabPage(int index, engine::Node* container)
{
    if (!engine::verify(isPageIndex(index)))
        return nullptr;
    if (!pageCreators[index]) {
        engine::reportMissing("screen", CreateTabPageName(index));
        return nullptr;
    }

    LayerBase* page = pageCreators[index](this);
    if (page)
        container->addChild(page);
    return page;
}

bool LayerHome::CheckTabButtonTouchable(int index)
{
    return engine::verify(isPageIndex(index));
}

void LayerHome::OnTabPageOpened(int index)
{
    engine::verify(isPageIndex(index));
}

// Tab indices, pages and menu buttons share one numbering, so the conversion is a plain cast in
// both directions. Reordering the enum also reorders the tabs.
int LayerHome::ConvertToTabIndex(OutgameMenuType page)
{
    engine::verify(toInt(page) >= 0);
    return toInt(page);
}

OutgameMenuType LayerHome::ConvertToPageType(int index)
{
    engine::verify(isPageIndex(index));
    return static_cast<OutgameMenuType>(index);
}
