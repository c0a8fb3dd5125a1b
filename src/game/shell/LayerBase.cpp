/*
 * Builds a screen from its scene file, lines it up with the window and keeps its asset bar,
 * tooltips and centred node pairs up to date. The constructor only stores its arguments; init does
 * the work in a fixed order, from loading the node tree through the two set-up hooks to the
 * optional autoplay. OnEnter and OnResume later attach the tooltips and refresh the bar that init
 * may have created. Node pairs are registered once under a key and can then be centred again
 * whenever their widths change.
 */
#include "game/shell/LayerBase.h"

#include "game/core/CEnv.h"
#include "game/data/UiUtil.h"
#include "game/shell/LayerAnimation.h"
#include "game/shell/LayerTooltip.h"
#include "game/shell/home/LayerOutCommon.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/timeline/Timeline.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace {

constexpr std::string_view kEdgeMarker = "auto_pos_";

// Shared by all screens and never reset here, so ids run on across scenes.
int nextScreenId = 0;

// Without any namespace.
std::string classNameOf(const LayerBase& screen)
{
    const char* mangled = typeid(screen).name();
    // __cxa_demangle allocates its result with malloc, so it has to be released with std::free,
    // not delete. On failure it returns null, and the mangled name is used instead.
    const std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, nullptr),
                                                          std::free);
    const std::string name = readable ? readable.get() : mangled;
    // Without a colon rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept;
    // "shell::LayerShop" becomes "LayerShop".
    return name.substr(name.rfind(':') + 1);
}

// How far a node moves whose name, without the marker, holds the letter of an edge.
engine::Vec2 shiftToEdge(std::string name, engine::Vec2 margin)
{
    // The marker has to go first: it contains a 't' itself, which would make every marked name
    // count as a top one.
    for (auto at = name.find(kEdgeMarker); at != std::string::npos; at = name.find(kEdgeMarker))
        name.erase(at, kEdgeMarker.size());
    const auto direction = [&name](char letter, float sign, char otherLetter) {
        if (name.find(letter) != std::string::npos)
            return sign;
        return name.find(otherLetter) != std::string::npos ? -sign : 0.0f;
    };

    // A vertical margin takes precedence over a horizontal one. With {0, 40} "auto_pos_b" moves by
    // -40 in y; with {40, 0} "auto_pos_r" moves by +40 in x. A name without a fitting letter stays
    // put.
    if (margin.y > 0)
        return {0, direction('t', 1, 'b') * margin.y};
    if (margin.x > 0)
        return {direction('l', -1, 'r') * margin.x, 0};
    return {};
}

} // namespace

LayerBase::LayerBase(std::string sceneFile, const ScreenOptions& options)
    : m_sceneFile(std::move(sceneFile)), m_options(options), m_uid(nextScreenId++)
{
}

LayerBase::~LayerBase() = default;

bool LayerBase::init()
{
    // Needs the finished object: within the base constructor typeid would still name LayerBase.
    setName(classNameOf(*this));
    m_rootNode = m_sceneFile.empty() ? engine::make<engine::Node>() : engine::SceneFile::load(m_sceneFile);
    if (!m_rootNode)
        return false;
    addChild(m_rootNode);

    m_timeline = m_options.timeline ? engine::Timeline::of(m_rootNode) : nullptr;
    // Kept as the base speed that SetAnimSpeed multiplies.
    if (m_timeline)
        m_timelineSpeed = m_timeline->getSpeed();
    if (m_options.inGameOrigin)
        setPosition(CEnv::getInstance()->getLayerOriginOffsetForInGame());
    // Runs before the hooks, so positions they read already include the shift.
    adjustAutoPosition(m_rootNode);

    SetupKanvoScene();
    // SetupKanvoScene does not have the bar yet; SetupKanvoSceneAfterAutoLabel does, if it could
    // be created.
    m_outCommon = IsAddLayerCommon() ? createScreen<LayerOutCommon>() : nullptr;
    if (m_outCommon)
        addChild(m_outCommon);
    UiUtil::autoInstallConstLabel(this);
    SetupKanvoSceneAfterAutoLabel();

    if (m_options.autoPlay)
        Play(m_options.autoPlayLoops);
    return true;
}

// Looks at direct children and goes deeper only through those named "root". The margin is added to
// the current position, so a second call on the same node moves its edge children again.
void LayerBase::adjustAutoPosition(engine::Node* node)
{
    if (!node)
        return;

    const CEnv* env = CEnv::getInstance();
    const engine::Vec2 margin =
        isInGameScene() ? env->getLayerOriginOffsetForInGame() : env->getLayerOriginOffsetForOutGame();
    for (const Children children = node->getChildren(); engine::Node * child : children) {
        const std::string& name = child->getName();
        if (name == "root")
            adjustAutoPosition(child);
        else if (name == "auto_back")
            child->setSize(engine::Engine::get().getSceneSize());
        else if (name.find(kEdgeMarker) != std::string::npos)
            child->setPosition(child->getPosition() + shiftToEdge(name, margin));
    }
}

float LayerBase::windowCoverScale()
{
    const engine::Size design = CEnv::getInstance()->getDesignSize();
    const engine::Size window = engine::Engine::get().getSceneSize();
    // The larger ratio leaves no gap: a 1280x720 design in a 1920x1440 window gives 1.5 and 2, so
    // 2 is used. An empty design yields 1 and avoids dividing by zero.
    return design.isEmpty() ? 1 : std::max(window.width / design.width, window.height / design.height);
}

// Returns the layer even when the parent is null and nothing holds it yet; returns null when it
// could not be created.
LayerAnimation* LayerBase::AddCsbToNode(const std::string& sceneFile, engine::Node* parent)
{
    LayerAnimation* layer = LayerAnimation::create(sceneFile);
    if (layer && engine::verify(parent))
        parent->addChild(layer);
    return layer;
}

void LayerBase::OnEnter()
{
    SetupTooltips();
    if (!m_outCommon)
        return;
    refreshAssetBar();
    if (m_showBarOnEnter)
        m_outCommon->Show();
}

void LayerBase::OnResume()
{
    OnResumeTooltip();
    if (!m_outCommon)
        return;
    m_outCommon->setVisible(true);
    refreshAssetBar();
    // Unlike OnEnter, this does not ask m_showBarOnEnter.
    m_outCommon->Show();
}

void LayerBase::OnResumeTooltip()
{
    SetupTooltips();
}

void LayerBase::SetupTooltips()
{
    if (LayerTooltip* tooltips = GetTooltipLayer())
        tooltips->AttachLayer(this);
}

// Uses m_outCommon unchecked, so callers test it first.
void LayerBase::refreshAssetBar()
{
    m_outCommon->SetVisibleBackBtn(GetVisibleBackBtn());
    m_outCommon->Invalidate();
}

void LayerBase::SetOutCommonLayerButtonsEnabled(bool back, bool goldPlus, bool ticketPlus)
{
    if (!m_outCommon)
        return;
    m_outCommon->SetBackButtonEnabled(back);
    m_outCommon->SetPlusButtonEnabled(AssetUiType::Gold, goldPlus);
    m_outCommon->SetPlusButtonEnabled(AssetUiType::Ticket, ticketPlus);
}

void LayerBase::SetOutCommonLayerAssetUiVisible(bool gold, bool ticket)
{
    if (!m_outCommon)
        return;
    m_outCommon->SetAssetUiVisible(AssetUiType::Gold, gold);
    m_outCommon->SetAssetUiVisible(AssetUiType::Ticket, ticket);
}

void LayerBase::RegisterTwoNodesForArrangement(const std::string& key, engine::Node* first, engine::Node* second,
                                               bool yFromFirst)
{
    constexpr engine::Vec2 kMiddleLeft{0, 0.5f};
    constexpr engine::Vec2 kMiddleRight{1, 0.5f};

    if (!engine::verify(first && second && first->getParent()))
        return;
    engine::verify(first->getParent() == second->getParent());
    engine::verify(first->getAnchor() == kMiddleRight);
    engine::verify(second->getAnchor() == kMiddleLeft);

    // Measured before the anchors change: a first node ending at x 40 and a second starting at 48
    // give 8.
    const float gap = second->getBoundingBox().minX() - first->getBoundingBox().maxX();
    engine::verify(m_arrangements.try_emplace(key, stNodeArrangementData{first, second, gap, yFromFirst}).second);
    // With the anchors turned outward, each node's position is its outer edge, which
    // ArrangeTwoNodesToCenter relies on.
    first->setAnchor(kMiddleLeft);
    second->setAnchor(kMiddleRight);
}

void LayerBase::ArrangeTwoNodesToCenter(const std::string& key)
{
    const auto found = m_arrangements.find(key);
    if (!engine::verify(found != m_arrangements.end()))
        return;

    const auto& [first, second, gap, yFromFirst] = found->second;
    const auto widthOf = [](const engine::Node* node) { return node->getBoundingBox().size.width; };
    // Widths are read afresh on each call. With widths 30 and 60, gap 10 and a parent 200 wide,
    // half is 50 and centre 100, so the nodes cover 50 to 80 and 90 to 150.
    const float half = (widthOf(first) + widthOf(second) + gap) * 0.5f;
    const float centre = widthOf(first->getParent()) * 0.5f;
    const float y = (yFromFirst ? first : second)->getPositionY();
    first->setPosition({centre - half, y});
    second->setPosition({centre + half, y});
}
