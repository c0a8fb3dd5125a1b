/*
 * Moves a gauge from m_percent towards m_targetPercent and reports completion at
 * _requiredPercentageForNextScene. The required percentage and the speed are static, so they can
 * be set before the screen exists, while a new target reaches the live screen as a message.
 * SetupKanvoScene chooses a default picture, SetData may replace it and set the starting
 * percentage, and OnEnter puts both on screen and starts the gauge, so the three must run in that
 * order.
 */
#include "game/shell/scenes/LayerLoading.h"

#include "framework/math/Vectors.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeonList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"
#include "platform/engine/ui/LoadingBar.h"

#include <algorithm>

REGISTER_SCREEN(LayerLoading);

namespace {

constexpr float kPercentPerSecondAtSpeedOne = 30;

// The picture of the stage about to be played, or else of the very first stage.
std::string stagePicture()
{
    const auto game = UserInfoManager::getInGameInfo();
    auto stage = game ? game->stageData : nullptr;
    if (!stage)
        stage = ResourceManager::getInstance()->m_dungeonList->GetDataDungeon(GameMode::Normal, 1, 1);
    // The path is empty if not even the first stage is found; OnEnter checks for that.
    return stage ? stage->_mapBgPath : std::string();
}

} // namespace

LayerLoading::LayerLoading() : LayerBase("common/loading.csb", {.inGameOrigin = true})
{
    // Hidden, the gauge would stand still and the battle that waits for it would never begin.
    setBackKeyEnabled(false);
}

void LayerLoading::setupForNextScene(float required, float speed)
{
    _requiredPercentageForNextScene = required;
    // A speed of 2 gives 60 per cent a second, so a gauge running from 0 to 100 takes about 1.7
    // seconds.
    _gageSpeedTimes = kPercentPerSecondAtSpeedOne * speed;
}

void LayerLoading::setTargetLoadingGage(float percent)
{
    // A static call has no screen at hand, so the value travels as a message to HandleMessage.
    postMessage("loading_percent", percent);
}

void LayerLoading::SetupKanvoScene()
{
    if (auto* picture = find<engine::ui::ImageView>("back")) {
        picture->setUsesPictureSize(true);
        picture->setScale(windowCoverScale());
    }
    _lastBgPath = stagePicture();
    setShown("cafe_tip", false);

    m_bar = find<engine::ui::LoadingBar>("progress_bar");
    m_gagePoint = find("gage_point");
    // Measured once, and only if both nodes exist; updateGagePoint works from these boxes.
    if (const engine::Node* track = find("image_progress_bg"); track && m_bar) {
        m_trackBox = track->getBoundingBox();
        m_barBox = m_bar->getBoundingBox();
    }

    for (const AppLanguageType language : {AppLanguageType::Korean, AppLanguageType::English}) {
        const std::string tag = MyApplication::GetAppLangTag(language);
        // Shows only the title in the current language; if that is neither of the two, both titles
        // are hidden.
        setChildVisible(find("node_title"), "title_" + tag, tag == MyApplication::GetAppLangTag());
    }
}

void LayerLoading::SetData(const ScreenData* data)
{
    // Start and target become equal, so a gauge begun at 40 stands at 40 until a "loading_percent"
    // message raises the target.
    if (const Util::Variant* percent = findData(data, "initial_percent"))
        m_percent = m_targetPercent = percent->GetFloat();
    _lastBgPath = readData(data, "bg_path", _lastBgPath);
    if (const Util::Variant* value = findData(data, "base_layer_offset")) {
        const Math::float2 offset = value->GetFloat2();
        // The offset is taken away from the in-game origin: an offset of (10, 0) places the screen
        // 10 units to the left of it.
        setPosition(CEnv::getInstance()->getLayerOriginOffsetForInGame() - engine::Vec2(offset.x, offset.y));
    }
}

void LayerLoading::OnEnter()
{
    LayerBase::OnEnter();
    // With an empty path the picture is left as it is.
    if (engine::verify(!_lastBgPath.empty()))
        setImage("back", _lastBgPath);
    // The tip sends the player to the community, so it stays away while no community address is set.
    setShown("cafe_tip", isInGameScene() && MyApplication::GetAppLangType() == AppLanguageType::Korean &&
                             !engine::Settings::current().communityUrl.empty());

    // A gauge that starts at 100 or more is shown full but does not run, so autoUpdate posts no
    // messages for it.
    m_running = m_percent < kFull;
    m_percent = std::min(m_percent, kFull);
    showPercent();
    Play("loop", true);
}

void LayerLoading::autoUpdate(float dt)
{
    if (!m_running)
        return;
    const float percent = std::min(m_percent + _gageSpeedTimes * dt, m_targetPercent);
    // The gauge has caught up with its target. It keeps running and waits for a higher one.
    if (percent == m_percent)
        return;

    // With 80 required and 30 per cent a second, a gauge at 79 reaches 82 after 0.1 seconds. That
    // ends the run, and the next line sets the gauge back to exactly 80.
    m_running = percent < _requiredPercentageForNextScene;
    m_percent = std::min(percent, _requiredPercentageForNextScene);
    showPercent();
    // m_running is now false, so later updates return early and the messages go out once per run.
    if (!m_running) {
        postMessage("START_NEXT_SCENE");
        postMessage("layer_loading_success");
    }
}

void LayerLoading::showPercent()
{
    if (m_bar)
        m_bar->setPercent(m_percent);
    updateGagePoint();
}

void LayerLoading::updateGagePoint()
{
    if (!m_bar || !m_gagePoint)
        return;
    // Bar, track and point must share one coordinate space. With a bar that starts at 100 and is
    // 400 wide, 25 per cent gives 200; the clamp keeps the point on the track.
    const float x = m_barBox.minX() + m_barBox.size.width * m_bar->getPercent() / kFull;
    m_gagePoint->setPositionX(std::clamp(x, m_trackBox.minX(), m_trackBox.maxX()));
}

bool LayerLoading::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "loading_percent")) {
        const float target = messageArgument(message, 0).GetFloat();
        // Targets are expected only to rise: a gauge begun at 40 can be sent to 60 and then to 90.
        engine::verify(target > m_targetPercent);
        m_targetPercent = target;
        return true;
    }
    if (isMessage(message, "show_login_fail_ui")) {
        showLoginSupport();
        return true;
    }
    return false;
}

void LayerLoading::showLoginSupport()
{
    // The panel is loaded when first needed and then kept, so its buttons are bound only once. If
    // the holder or the scene file is missing, the pointer stays null and the next message tries
    // again.
    if (!m_loginSupport) {
        engine::Node* holder = find("node_login_fail");
        m_loginSupport = holder ? engine::SceneFile::load("splash/login_support.csb") : nullptr;
        if (!m_loginSupport)
            return;
        holder->addChild(m_loginSupport);
        // The buttons are bound after addChild, once they are part of this screen and can be found
        // by name.
        bindClick("btn_check_playgames", "check_playgames");
        bindClick("btn_retry_login", "retry_login");
    }
    m_loginSupport->setVisible(true);
}

bool LayerLoading::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == "retry_login")
        onButtonRetryLogin();
    else if (name == "check_playgames")
        onButtonCheckPlayGames();
    return false;
}

void LayerLoading::onButtonRetryLogin()
{
    playButtonSound();
    // Hidden before the retry is requested; another "show_login_fail_ui" message brings the same
    // panel back.
    if (m_loginSupport)
        m_loginSupport->setVisible(false);
    postMessage("retry_login");
}

void LayerLoading::onButtonCheckPlayGames()
{
    playButtonSound();
    // The panel stays visible, so the player can still choose to retry after coming back from the
    // store page.
    engine::System::openUrl(engine::Settings::current().storeUrl);
}
