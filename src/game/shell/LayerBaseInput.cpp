/*
 * Takes in touches, keys and widget clicks and decides which of them reach the screen. Listeners
 * exist between onEnter and onExit, and only for the kinds the options ask for. Button clicks go
 * through OnBtnClick, whose base form asks clickFilterReason; that in turn depends on the touch
 * blockers and the slip checker managed here. Back presses arrive either as a key, through
 * takeBackKey, or as a message, through HandleMessage.
 */
#include "game/shell/LayerBase.h"

#include "game/core/AppSeam.h"
#include "game/core/DebugLog.h"
#include "game/managers/TutorialManager.h"
#include "game/shell/LayerTooltip.h"
#include "game/shell/LayerTouchSlipChecker.h"
#include "game/shell/MyApplication.h"
#include "game/shell/SceneBase.h"
#include "game/shell/home/LayerOutCommon.h"
#include "game/shell/popups/LayerCommonPopup.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/CheckBox.h"
#include "platform/engine/ui/Layout.h"

namespace {

constexpr int kTouchBlockerZ = 10000000;
// Higher than kTouchBlockerZ, so the checker lies above raised blockers.
constexpr int kSlipCheckerZ = 99999999;

bool isTutorialRunning()
{
    return TutorialManager::getInstance()->IsTutorialInProcessing(TutorialManager::kAnyTutorial);
}

// Null and a node of another type both fail the cast and are reported; the caller gets null and
// has to test for it.
engine::ui::Widget* asWidget(engine::Node* node)
{
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    if (!widget)
        engine::assertionFailed(node ? "'" + node->getName() + "' is no widget" : "there is no widget to bind");
    return widget;
}

} // namespace

// Not to be confused with OnEnter, the shell's own hook for showing a screen. The listeners are
// made anew on each entry, because onExit removes them.
void LayerBase::onEnter()
{
    engine::Layer::onEnter();
    listenToTouches();
    listenToKeys();
}

void LayerBase::onExit()
{
    // The member is emptied before the loop, so the next entry starts with a fresh list and no
    // listener is removed twice.
    for (engine::Listener* listener : std::exchange(m_inputListeners, {}))
        removeListener(listener);
    engine::Layer::onExit();
}

void LayerBase::listenToTouches()
{
    if (m_options.touches == ScreenOptions::Touches::OneByOne) {
        auto* listener = listen<engine::TouchListener>();
        // Binding a pointer to a virtual method still calls the derived screen's override. The
        // bound `this` is in use until onExit removes the listener.
        listener->onBegan = std::bind_front(&LayerBase::onTouchBegan, this);
        listener->onMoved = std::bind_front(&LayerBase::onTouchMoved, this);
        listener->onEnded = std::bind_front(&LayerBase::onTouchEnded, this);
        listener->onCancelled = std::bind_front(&LayerBase::onTouchCancelled, this);
        m_inputListeners.push_back(listener);
    } else if (m_options.touches == ScreenOptions::Touches::AllAtOnce) {
        auto* listener = listen<engine::MultiTouchListener>();
        listener->onBegan = std::bind_front(&LayerBase::onTouchesBegan, this);
        listener->onMoved = std::bind_front(&LayerBase::onTouchesMoved, this);
        listener->onEnded = std::bind_front(&LayerBase::onTouchesEnded, this);
        listener->onCancelled = std::bind_front(&LayerBase::onTouchesCancelled, this);
        m_inputListeners.push_back(listener);
    }
}

void LayerBase::listenToKeys()
{
    if (!m_options.keys)
        return;
    auto* listener = listen<engine::KeyListener>();
    listener->onPressed = std::bind_front(&LayerBase::onKeyPressed, this);
    listener->onReleased = std::bind_front(&LayerBase::onKeyReleased, this);
    m_inputListeners.push_back(listener);
}

void LayerBase::onClick(std::string_view widgetName, Callback handler)
{
    if (auto* widget = find<engine::ui::Widget>(widgetName))
        onClick(widget, std::move(handler));
}

void LayerBase::onClick(engine::Node* node, Callback handler)
{
    engine::ui::Widget* widget = asWidget(node);
    if (!widget)
        return;
    // The filter is given the widget's node name and an empty value, so an override can tell such
    // clicks apart only by that name or the sender.
    widget->setOnClick([this, handler = std::move(handler)](engine::ui::Widget* sender) {
        if (!OnBtnClick(sender, sender->getName(), {}))
            handler();
    });
}

void LayerBase::bindClick(std::string_view widgetName, const std::string& clickName, const engine::Value& value)
{
    SetButtonClickCallback(this, widgetName, clickName, value);
}

// No handler follows here, so the answer of OnBtnClick is not used: the override does the work
// itself. The closure keeps its own copies of the name and value.
void LayerBase::SetButtonClickCallback(engine::Node* node, const std::string& clickName, const engine::Value& value)
{
    if (engine::ui::Widget* widget = asWidget(node))
        widget->setOnClick(
            [this, clickName, value](engine::ui::Widget* sender) { OnBtnClick(sender, clickName, value); });
}

void LayerBase::SetButtonClickCallback(engine::Node* parent, std::string_view childName, const std::string& clickName,
                                       const engine::Value& value)
{
    if (auto* widget = requireChild<engine::ui::Widget>(parent, childName))
        SetButtonClickCallback(widget, clickName, value);
}

void LayerBase::bindCheckBox(engine::ui::CheckBox* box, const std::string& clickName, const engine::Value& value)
{
    using engine::ui::CheckBox;
    if (!engine::verify(box))
        return;
    // Check boxes do not pass through the click filter. Every event other than Selected is handed
    // on as unselected.
    box->setOnEvent([this, clickName, value](CheckBox* sender, CheckBox::Event event) {
        OnCheckBoxClick(sender, event == CheckBox::Event::Selected, clickName, value);
    });
}

bool LayerBase::OnBtnClick(engine::Node*, const std::string&, const engine::Value&)
{
    const char* reason = clickFilterReason();
    if (reason)
        debugLog(DebugLogType::Info, SubDebugLogType::OUT_GAME, "OnBtnClick return by %s", reason);
    return reason != nullptr;
}

// Why a click is to be ignored now; null when it is not.
const char* LayerBase::clickFilterReason() const
{
    if (!m_options.tutorialInput && isTutorialRunning())
        return "m_IsTutorialInputLayer";
    if (IsLastTouchSlipped(ENUM_SLIP_CHECK_DIRECTION::VERTICAL))
        return "ENUM_SLIP_CHECK_DIRECTION::VERTICAL";
    if (IsLastTouchSlipped(ENUM_SLIP_CHECK_DIRECTION::HORIZON))
        return "ENUM_SLIP_CHECK_DIRECTION::HORIZON";
    if (IsTouchBlocked())
        return "IsTouchBlocked";
    if (MyApplication::GetNextSceneType() == ENUM_SCENE::Loading)
        return "ENUM_SCENE_LOADING";
    return nullptr;
}

void LayerBase::SetTouchBlockerVisible(bool visible, const std::string& name)
{
    // Only raised blockers exist: delayed calls use a new name each time, and theirs would pile up.
    const auto raised = m_touchBlockers.find(name);
    // Blockers are not counted: raising a name twice keeps one cover, and a single hide removes
    // it. Hiding a name that is not raised does nothing.
    if (raised != m_touchBlockers.end()) {
        if (!visible) {
            raised->second->removeFromParent();
            // Has to go along with the node, or IsTouchBlocked would keep answering true and the
            // filter would drop every click.
            m_touchBlockers.erase(raised);
        }
    } else if (visible) {
        auto* blocker = engine::make<engine::ui::Layout>(engine::Engine::get().getSceneSize());
        blocker->setCoversWindow(true);
        blocker->setTouchEnabled(true);
        addChild(blocker, kTouchBlockerZ, "blocker:" + name);
        m_touchBlockers.emplace(name, blocker);
    }
}

bool LayerBase::IsTouchBlocked(std::string_view name) const
{
    return name.empty() ? !m_touchBlockers.empty() : m_touchBlockers.contains(name);
}

// In spite of the method's name, true for `show` raises the blockers and so stops touches. Lifting
// them takes the same number: 3 stands for "__DEFAULT_3_" on each layer.
void LayerBase::SetScreenTouchEnabled(bool show, int n)
{
    const std::string name = formatText("__DEFAULT_%d_", n);
    // Called on the common popup itself, the list holds that layer twice; the second pass then
    // finds nothing left to change.
    for (LayerBase* layer : std::initializer_list<LayerBase*>{this, m_outCommon, GetTooltipLayer(), GetCommonPopup()}) {
        if (layer)
            layer->SetTouchBlockerVisible(show, name);
    }
}

void LayerBase::UseTouchSlipChecker(bool use, ENUM_SLIP_CHECK_DIRECTION direction)
{
    // One checker serves both directions. It is made on first use and kept afterwards, and
    // switching a direction off before that creates nothing.
    if (use && !m_slipChecker) {
        m_slipChecker = engine::make<LayerTouchSlipChecker>();
        addChild(m_slipChecker, kSlipCheckerZ);
    }
    if (m_slipChecker)
        m_slipChecker->UseTouchSlipChecker(use, direction);
}

bool LayerBase::IsLastTouchSlipped(ENUM_SLIP_CHECK_DIRECTION direction) const
{
    // Slips do not count during a tutorial, so a screen with tutorialInput still gets those
    // clicks.
    return m_slipChecker && !isTutorialRunning() && m_slipChecker->IsLastTouchSlipped(direction);
}

bool LayerBase::BackEventCallback()
{
    return !IsTouchBlocked();
}

bool LayerBase::GetBackClicked(engine::Key key)
{
    if (key != engine::Key::Back || isTutorialRunning())
        return false;
    // Without a scene only the key and the tutorial matter; with one, a visible networking layer
    // or an open console also holds the press back.
    if (!_currentScene)
        return true;
    const LayerCheatAnywhere* console = _currentScene->GetCheatAnywhereLayer();
    return !_currentScene->isVisibleNetworkingLayer() && !(console && appSeam().consoleIsOpen(*console));
}

bool LayerBase::takeBackKey(engine::Key key) const
{
    if (GetTopPopup() != this || !GetBackClicked(key))
        return false;
    // Reached only once the press is taken, so a refused key still travels on to other listeners.
    engine::Engine::get().input().stopPropagation();
    return true;
}

bool LayerBase::HandleMessage(const MessagePtr& message)
{
    if (!isMessage(message, "BACK_BUTTON_CLICK"))
        return false;
    if (PopupBackEvent()) {
        HideTopPopup();
        GetMainLayer()->Invalidate();
    }
    // The message is consumed even when PopupBackEvent answers false and nothing has been hidden.
    return true;
}
