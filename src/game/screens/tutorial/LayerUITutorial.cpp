/*
 * Runs one step in which the player must touch something: it dims the window around a target,
 * explains it in a guide box or at the end of a leader line, and ends the step on the right tap.
 * SetData parses the script and stores the display as a pending call, which OnEnter starts after
 * the script's delay. A blocker holds touches back until the guide box has opened or the
 * description has faded in. A script that is always off shows nothing and just ends the step.
 */
#include "game/screens/tutorial/LayerUITutorial.h"

#include "game/core/CEnv.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/TutorialManager.h"
#include "game/screens/tutorial/LeaderLine.h"
#include "game/screens/tutorial/TextCopy.h"
#include "game/shell/LayerAnimation.h"
#include "game/shell/MyApplication.h"
#include "game/shell/config/zvDataConfig.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/ClipNode.h"
#include "platform/engine/scene/DrawNode.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerUITutorial);

using engine::Rect;
using engine::Vec2;

namespace {

constexpr const char* kBlocker = "tuto";
constexpr const char* kLineTimer = "line_drawing";
constexpr const char* kTapTimer = "last_touch_time";
// Stands for "no tap yet": it exceeds the double-tap interval, so the next tap counts as a first
// one.
constexpr float kLongAgo = 99999;
// Points a second, with the speed constant at 100 per cent.
constexpr float kFullLineSpeed = 1200;
// The width and height that the circle picture must have, since showCircleMask() works out its
// scale from this number.
constexpr float kMaskWidth = 200;
constexpr float kMaskTolerance = 0.1f;
// The leader line's diagonal part, along each axis.
constexpr float kLineRise = 70;
constexpr float kTextLift = 10;
constexpr float kNextIconWidth = 32;
constexpr float kTextFadeSeconds = 0.7f;

engine::Size windowSize()
{
    return engine::Engine::get().getSceneSize();
}

Vec2 designOffset()
{
    return CEnv::getInstance()->getLayerOriginOffsetForInGame();
}

Rect reservedBox()
{
    const auto& box = TutorialManager::getInstance()->GetReservedDataMap();
    return {box["x"].GetFloat(), box["y"].GetFloat(), box["width"].GetFloat(), box["height"].GetFloat()};
}

// The point becomes the node's position, so it is the centre only for a node anchored in its
// middle.
void cover(engine::Node* node, Vec2 center, engine::Size size)
{
    node->setSize(size);
    node->setPosition(center);
}

} // namespace

// The line speed is fixed here from a percentage: a constant of 50 gives 600 points a second.
LayerUITutorial::LayerUITutorial()
    : LayerBase("tutorial/input_waiting.csb", {.tutorialInput = true}),
      m_LineSpeed(ResourceManager::GetConstantFloat("CONST_TUTORIAL_DESC_ANI_SPEED") / 100 * kFullLineSpeed)
{
}

void LayerUITutorial::SetupKanvoScene()
{
    // Every base screen but the battle's stands at the design's corner, not the window's.
    if (!isInGameScene())
        setPosition(-designOffset());

    m_NodeUi = find("node_ui");
    m_BtnRect = find("btn_rect");
    m_BtnCircle = find("btn_circle");
    const bool showsTargets = MyApplication::getInstance()->GetDataConfig()->ShowTutorialTouchArea;
    for (engine::Node* target : {m_BtnRect, m_BtnCircle}) {
        // Done through the opacity, because placeTouchTarget() uses the visibility to switch the
        // targets for each step.
        target->setOpacity(showsTargets ? 255 : 0);
        SetButtonClickCallback(target, "user_touch");
    }

    setupDimmingStrips();
    setupGuideBox();
    setupFinger();
    m_AreaRectNode = find("area_rect");
    m_DescImage = find<engine::Sprite>("img_desc");
    m_AreaTextTemplate = find<engine::ui::Text>("area_text");
    m_AreaTextTemplate->setVisible(false);
    m_DotEffect = find("dot_effect_loop");
    m_Dot = find<engine::Sprite>("area_dot");
    m_NextIcon = find("next_icon_loop");
}

void LayerUITutorial::setupDimmingStrips()
{
    // The dimming takes the lowest level for itself.
    for (const engine::Node::Children children = m_NodeUi->getChildren(); engine::Node * child : children)
        child->setZOrder(child->getZOrder() + 1);

    for (int strip = 0; strip < kStripCount; ++strip) {
        // Each strip shows a background as large as the window through a stencil of its own. The
        // empty one given here is replaced by dimAround().
        m_Clips[strip] = m_NodeUi->add<engine::ClipNode>(engine::make<engine::DrawNode>());
        auto* back = find<engine::ui::Widget>(formatText("back_%d", strip));
        cover(back, windowSize().center(), windowSize());
        m_Clips[strip]->addChild(back);
        // Touches are not clipped, so the first one catches all that miss the target.
        if (strip == 0)
            SetButtonClickCallback(back, "invalid_touch");
        else
            back->setTouchEnabled(false);
    }
}

void LayerUITutorial::setupGuideBox()
{
    m_GuideHolder = find("csb_text_guide_msg");
    m_GuideHolder->removeAllChildren();
    // Remembered because showGuideBox() moves the holder, and each move has to start from the same
    // place.
    m_GuideMsgPos = m_GuideHolder->getPosition();
    m_GuideLayer = LayerAnimation::create("tutorial/text_guide_msg.csb");
    m_GuideHolder->addChild(m_GuideLayer);
    m_GuideText = UiTextMultiColor::create(m_GuideLayer->find<engine::ui::Text>("msg"));
    m_GuideLayer->SetAnimationEndCallFunc("textarea_open", this);
}

void LayerUITutorial::setupFinger()
{
    m_AniNode = find("ani_node");
    m_TouchEffect = LayerAnimation::create("tutorial/input_touch_effect.csb");
    m_AniNode->addChild(m_TouchEffect);
    requireChild(m_AniNode, "dummy")->removeFromParent();
    // The end of "touch" arrives in OnAniEnded under the name "touch_blocker".
    m_TouchEffect->SetAnimationEndCallFunc("touch", this, "touch_blocker");
}

void LayerUITutorial::SetData(const ScreenData* data)
{
    ParseScript(readData(data, "script", ""));
    // Only stored here, since the parts are shown after OnEnter has hidden what the last step
    // left. An always-off script stores nothing, and OnEnter skips the call for it.
    if (!m_Script.m_AlwaysOff)
        m_PendingShow = [this, key = readData(data, "msg_key", "")] { ShowUserInputUi(key); };
}

void LayerUITutorial::ParseScript(const std::string& script)
{
    m_SinceTap = kLongAgo;
    m_AreaRectNode->setVisible(false);
    m_Script.parse(
        script, {.window = windowSize(),
                 .offset = designOffset(),
                 .edgeShift = isInGameScene() ? designOffset() : CEnv::getInstance()->getLayerOriginOffsetForOutGame(),
                 .reserved = reservedBox(),
                 .guideY = m_GuideMsgPos.y});

    // An always-on step reports its input as done straight away, and OnEnter raises no blocker for
    // it.
    if (m_Script.m_AlwaysOn)
        postMessage("INPUT_EVENT_END");
    // Put off by a delay of zero, so that the popup is not hidden from inside SetData.
    if (m_Script.m_AlwaysOff)
        CallFuncAfterDelay([this] { endStep(); }, 0);
}

void LayerUITutorial::OnEnter()
{
    setVisible(true);
    SetTouchBlockerVisible(!m_Script.m_AlwaysOn, kBlocker);
    for (engine::Node* part : std::initializer_list<engine::Node*>{m_NodeUi, m_DescImage, m_GuideHolder, m_NextIcon,
                                                                   m_AniNode, m_CircleMask}) {
        // The circle mask is made by the first step that needs it, so it can still be null here.
        if (part)
            part->setVisible(false);
    }
    // showDescription() relies on there being no line left from an earlier step.
    removeLeaderLine();

    if (!m_Script.m_AlwaysOff && engine::verify(m_PendingShow))
        CallFuncAfterDelay(m_PendingShow, m_Script.m_Delay, true);
}

void LayerUITutorial::ShowUserInputUi(const std::string& messageKey)
{
    m_NodeUi->setVisible(true);
    // A step has exactly one target shape, an always-on step none.
    engine::verify(m_Script.countShapes() == (m_Script.m_AlwaysOn ? 0 : 1));
    placeTouchTarget();

    if (m_Script.has(Command::Area)) {
        cover(m_AreaRectNode, m_Script.m_AreaCenter, m_Script.m_AreaRect.size);
        m_AreaRectNode->setVisible(true);
    }
    m_AniNode->setPosition(m_Script.m_TouchPoint);
    m_AniNode->setRotation(m_Script.m_FingerRotation);
    // The finger gives way to a description, even when the script asks for it.
    m_AniNode->setVisible(m_Script.m_ShowFinger && !hasDescription());
    if (m_AniNode->isVisible())
        m_TouchEffect->Play("loop", true);

    // The message appears either as a description beside a line or in the guide box, never in
    // both, so the parts of the other form are hidden here.
    renewTextCopy(m_DescText, *m_AreaTextTemplate, "text_desc");
    m_DescText->GetText()->setVisible(hasDescription());
    m_DotEffect->setVisible(hasDescription());
    m_GuideHolder->setVisible(!hasDescription());
    if (hasDescription())
        showDescription(uiText(messageKey));
    else
        showGuideBox(uiText(messageKey));

    if (!m_Script.m_DescImagePath.empty()) {
        m_DescImage->setPicture(m_Script.m_DescImagePath);
        m_DescImage->setPosition(m_Script.m_DescImagePos);
        m_DescImage->setVisible(true);
    }
    if (m_Script.has(Command::DoubleTap))
        schedule(kTapTimer, 0, [this](float dt) { UpdateLastTouchTime(dt); });
    // Emptied once it has run, so entering again without new data fails the check in OnEnter and
    // does not repeat the old step.
    m_PendingShow = nullptr;
}

void LayerUITutorial::placeTouchTarget()
{
    const bool isCircle = m_Script.has(Command::Circle);
    // A polygon shares the rectangular button, so its touch area is the box m_TouchRect and not
    // its exact outline.
    const bool isBox = m_Script.has(Command::Area) || m_Script.has(Command::Rect) || m_Script.has(Command::Polygon);
    m_BtnCircle->setVisible(isCircle);
    m_BtnRect->setVisible(isBox);
    for (engine::ClipNode* clip : m_Clips)
        clip->setVisible(isCircle || isBox);
    if (!isCircle && !isBox)
        return;

    cover(isCircle ? m_BtnCircle : m_BtnRect, m_Script.m_TouchPoint, m_Script.m_TouchRect.size);
    dimAround(isCircle ? holeCornersOf(showCircleMask()) : m_Script.m_HoleVertices);
}

// The strips leave a square hole, whose corners this picture dims.
Rect LayerUITutorial::showCircleMask()
{
    if (!m_CircleMask) {
        m_CircleMask = m_NodeUi->add<engine::Sprite>(UiUtil::getTutorialStencilCircle());
        m_CircleMask->setName("__circle_sprite__");
        const engine::Size size = m_CircleMask->getSize();
        engine::verify(std::abs(size.width - size.height) <= kMaskTolerance);
        engine::verify(std::abs(size.width - kMaskWidth) <= kMaskTolerance);
    }
    m_CircleMask->setVisible(true);
    m_CircleMask->setPosition(m_Script.m_CircleCenter);
    // A radius of 50 gives a scale of 0.5, which makes the 200 wide picture 100 wide. Its bounding
    // box then becomes the square hole.
    m_CircleMask->setScale(2 * m_Script.m_CircleRadius / kMaskWidth);
    return m_CircleMask->getBoundingBox();
}

// Four strips wind around the hole like the blades of a pinwheel: left, above, right, below.
void LayerUITutorial::dimAround(const std::vector<Vec2>& hole)
{
    const auto [width, height] = windowSize();
    // Needs at least four corners, in just this order; further ones are not read.
    const Vec2 lowLeft = hole[0], highLeft = hole[1], highRight = hole[2], lowRight = hole[3];
    // In a window of 1000 by 600 with a hole from (400, 200) to (600, 400), the left strip covers
    // x 0 to 400 and y 200 to 600, the upper one x 400 to 1000 and y 400 to 600, the right one x
    // 600 to 1000 and y 0 to 400, and the lower one x 0 to 600 and y 0 to 200. They meet without
    // overlapping, so no part is dimmed twice.
    const std::vector<Vec2> outlines[kStripCount] = {
        {lowLeft, highLeft, {highLeft.x, height}, {0, height}, {0, lowLeft.y}},
        {highLeft, highRight, {width, highRight.y}, {width, height}, {highLeft.x, height}},
        {highRight, lowRight, {lowRight.x, 0}, {width, 0}, {width, highRight.y}},
        {lowRight, lowLeft, {0, lowLeft.y}, {0, 0}, {lowRight.x, 0}},
    };
    for (int strip = 0; strip < kStripCount; ++strip) {
        auto* stencil = engine::make<engine::DrawNode>();
        stencil->drawSolidPolygon(outlines[strip], engine::colors::kWhite);
        m_Clips[strip]->setStencil(stencil);
    }
}

void LayerUITutorial::showGuideBox(const std::string& text)
{
    m_GuideText->SetString(text);
    // Counted from the remembered position, so the offset does not add up from step to step.
    m_GuideHolder->setPosition({m_GuideMsgPos.x + designOffset().x, m_Script.m_TextY});
    m_GuideLayer->Play("textarea_open");
}

void LayerUITutorial::showDescription(const std::string& text)
{
    // The rectangular target now fills the window, so where it is in use a tap anywhere will do.
    cover(m_BtnRect, windowSize().center(), windowSize());
    // The text has to be set before its width is measured below.
    m_DescText->SetString(text);
    engine::ui::Text* label = m_DescText->GetText();

    // The level part is as long as the text; running right, it also underlines the icon that follows the text.
    const Vec2 direction = m_Script.lineDirection;
    const float length = label->getBoundingBox().size.width + (m_Script.m_DescAnchor.x == 1 ? kNextIconWidth : 0);
    // With a start at (100, 100), direction (1, 1), anchor x of 1 and a text 200 wide, the level
    // part is 232 long. The corner is at (170, 170), the end at (402, 170) and the text at (370,
    // 180), which leaves the last 32 points for the icon.
    const Vec2 corner = m_Script.m_LineStart + direction * kLineRise;
    const Vec2 end = corner + Vec2(length * direction.x, 0);

    label->setAnchor(m_Script.m_DescAnchor);
    m_DescTextPos = end + Vec2(direction.x > 0 ? -kNextIconWidth : 0, direction.y * kTextLift);
    label->setPosition(m_DescTextPos);
    label->setOpacity(0);
    // Read only after the label has been anchored and placed, because the icon is set against its
    // right edge.
    const Rect box = label->getBoundingBox();
    m_NextIcon->setPosition({box.maxX() + kNextIconWidth / 2, box.center().y});
    m_DotEffect->setPosition(m_Script.m_LineStart);

    engine::verify(!m_LineCanvas);
    m_LineCanvas = add<LeaderLine>(windowSize(), *m_Dot, m_Script.m_LineStart,
                                   std::vector<LeaderLine::Segment>{{direction, corner}, {{direction.x, 0}, end}});
    m_LineCanvas->setName("leader_line");
    schedule(kLineTimer, 0, [this](float dt) { updateLineDrawing(dt); });
}

void LayerUITutorial::updateLineDrawing(float dt)
{
    m_LineCanvas->grow(m_LineSpeed * dt);
    if (!m_LineCanvas->isComplete())
        return;

    // Stopped first, or each further tick would start another fade.
    unschedule(kLineTimer);
    m_DescText->GetText()->runAction(engine::act::fadeIn(kTextFadeSeconds));
    m_NextIcon->setVisible(true);
    CallFuncAfterDelay([this] { SetTouchBlockerVisible(false, kBlocker); }, kTextFadeSeconds);
}

void LayerUITutorial::removeLeaderLine()
{
    // The timer goes before the line, because updateLineDrawing() uses m_LineCanvas without a
    // test. The member is cleared as the node is removed, so it does not keep pointing at it.
    unschedule(kLineTimer);
    if (m_LineCanvas)
        std::exchange(m_LineCanvas, nullptr)->removeFromParent();
}

void LayerUITutorial::OnAniEnded(const std::string& name)
{
    if (name == "touch_blocker") {
        // Started after a delay of zero and not from inside the callback of the animation that is
        // just ending.
        CallFuncAfterDelay([this] { m_TouchEffect->Play("loop", true); }, 0);
    } else if (name == "textarea_open") {
        m_GuideLayer->Play("loop", true);
        SetTouchBlockerVisible(false, kBlocker);
    }
}

bool LayerUITutorial::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;

    if (name == "invalid_touch") {
        m_TouchEffect->Play("touch");
        playSound("button_warning.mp3");
    } else if (name == "user_touch" && (!m_LineCanvas || m_LineCanvas->isComplete())) {
        // Reached only when there is no leader line or it is fully drawn, so a description cannot
        // be tapped away early.
        OnUserTouch();
    }
    return false;
}

void LayerUITutorial::OnUserTouch()
{
    // A first tap only resets the time. With an interval of 0.3, the next tap ends the step if
    // m_SinceTap is 0.2, but at 0.5 it counts as a first tap again.
    if (m_Script.has(Command::DoubleTap) && m_SinceTap > m_Script.m_DoubleTapInterval) {
        m_SinceTap = 0;
        return;
    }
    playSound("global_btn_effect.mp3");
    removeLeaderLine();
    unschedule(kTapTimer);
    endStep();
}

void LayerUITutorial::endStep()
{
    // Raised again at once, so that no tap gets through between this step and the next. The
    // message goes out last, when the popup is already hidden.
    SetTouchBlockerVisible(true, kBlocker);
    setVisible(false);
    HideTopPopup();
    postMessage("INPUT_EVENT_END");
}
