/*
 * Collects the counter texts under the asset node by the number in their names, and writes the
 * player's amounts into them on request. Nothing refreshes by itself: the texts keep what the
 * screen gave them until updateAssets is called, and it must be called again after the amounts
 * change.
 */
#include "game/reserve/InvenAssetUi.h"

#include "framework/util/UsefulFunction.h"
#include "game/record/CUserManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

std::shared_ptr<InvenAssetUi> InvenAssetUi::create(engine::Node* node)
{
    auto assets = std::make_shared<InvenAssetUi>();
    assets->m_node = node;
    // A failed set-up gives the caller null rather than a half-bound object.
    if (!assets->initResources())
        return nullptr;
    return assets;
}

bool InvenAssetUi::initResources()
{
    if (!m_node || m_node->getName() != "node_asset") {
        engine::stopApplication("the asset counters need the node \"node_asset\"");
        return false;
    }
    for (engine::Node* child : m_node->getChildren()) {
        if (child->getName().find("ui_asset") == std::string::npos)
            continue;
        auto* amount = child->findChild<engine::ui::Text>("amount");
        if (!amount) {
            engine::stopApplication(formatText("the asset counter \"%s\" has no \"amount\"", child->getName()));
            return false;
        }
        // "ui_asset102" is stored under 102, the same key that updateAssets uses to look up the
        // player's stack.
        m_amounts[__UsefulFunction::extractNumberFromString(child->getName())] = amount;
    }
    // The shop button does not decide the result, unlike a counter without its text.
    m_shopButton = requireChild<engine::ui::Widget>(m_node, "btn_shop");
    return true;
}

void InvenAssetUi::updateAssets()
{
    UserDb& record = *userStore().getUserDb();
    for (const auto& [item, text] : m_amounts)
        text->setText(__UsefulFunction::getStringWithCommaFromNumber(record.stack_item[item].amount));
}
