/*
 * Loads the frame's scene, looks up its named nodes and hosts an enemy's own scene inside it. init
 * has to succeed before setEnemyCsb or setScale runs, as both use the nodes found by setupCsb
 * without a check. The hit-point widgets are cloned once, from templates under the top node.
 */
#include "game/battle/enemies/EnemyKit.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

namespace {

constexpr int kHpWidgetZOrder = 28;

// `offset` keeps the template's own position, for the caller to add to the unit's. When the
// template is missing, both outputs stay as they were.
template <class Widget>
void cloneTemplate(const engine::Node* from, std::string_view name, engine::Node* parent, Widget*& widget,
                   engine::Vec2& offset)
{
    const Widget* original = requireChild<Widget>(from, name);
    if (!original)
        return;
    widget = static_cast<Widget*>(original->clone());
    offset = widget->getPosition();
    parent->addChild(widget, kHpWidgetZOrder);
}

} // namespace

EnemyKit* EnemyKit::create()
{
    return engine::create<EnemyKit>();
}

bool EnemyKit::init()
{
    if (!CsbPlayer::init("game_object/enemy_kit.csb"))
        return false;
    setupCsb();
    return nodeForScale && fakeRoot && nodePlayer && nodeBottom && nodeTop && nodeFx;
}

void EnemyKit::setupCsb()
{
    nodeForScale = requireChild(this, "node_for_scale");
    fakeRoot = requireChild(this, "fake_root");
    nodePlayer = requireChild(this, "node_player");
    nodeBottom = requireChild(this, "node_bottom");
    nodeTop = requireChild(this, "node_top");
    nodeFx = requireChild(this, "node_fx");
    if (nodePlayer)
        nodePlayer->removeAllChildren();
}

void EnemyKit::setEnemyCsb(CsbPlayer* enemy, engine::Node* parent)
{
    enemyCsb = enemy;
    nodePlayer->removeAllChildren();
    nodePlayer->addChild(enemy);
    // A second enemy in the same kit stops here: the widgets exist already, and their templates
    // are gone from nodeTop.
    if (hudParent)
        return;

    hudParent = parent;
    cloneTemplate(nodeTop, "hp_bg", parent, hpBackground, hpBackgroundOffset);
    cloneTemplate(nodeTop, "hp_gage", parent, hpGauge, hpGaugeOffset);
    cloneTemplate(nodeTop, "text_hp", parent, hpText, hpTextOffset);
    nodeTop->removeAllChildren();
    noSpNode = nodeFx->findChild("no_sp");
}

void EnemyKit::setScale(float scale)
{
    for (engine::Node* part : {nodeForScale, nodeBottom, nodeTop, nodeFx})
        part->setScale(scale);
}
