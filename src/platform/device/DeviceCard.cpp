/*
 * Puts a card loaded from a scene file over the running scene and hands its outcome to a callback.
 * present builds the card and endOnClick ties its buttons to outcomes; clicks, the back key and
 * dismiss all lead to end, which reports and then removes the card. A card that leaves the scene
 * by another way reports through onExit instead. The first report takes the callback away, so a
 * second one finds nothing to call.
 */
#include "platform/device/DeviceCard.h"

#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/base/MainThread.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/input/Listeners.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Widget.h"

#include <algorithm>
#include <limits>

namespace device {

using namespace engine;

DeviceCard* DeviceCard::present(const std::string& name, const std::string& sceneFile, OnOutcome onOutcome)
{
    Scene* scene = Engine::get().getRunningScene();
    Node* root = scene && !isAnyShown() ? SceneFile::load(sceneFile) : nullptr;
    if (!root)
        return nullptr;

    auto* card = make<DeviceCard>();
    card->_onOutcome = std::move(onOutcome);
    root->setAnchor({0.5f, 0.5f});
    root->setPosition({card->getSize().width / 2, card->getSize().height / 2});
    card->addChild(root);
    card->listen<TouchListener>()->swallows = true;

    auto* keys = card->listen<KeyListener>();
    keys->onPressed = [](Key) { Engine::get().input().stopPropagation(); };
    // The back key acts on release, and both halves of a key stroke are kept from travelling on.
    keys->onReleased = [card](Key key) {
        Engine::get().input().stopPropagation();
        if (key == Key::Back)
            card->dismiss();
    };

    scene->addChild(card, std::numeric_limits<int>::max(), name);
    Timeline::of(root)->play("show");
    return card;
}

bool DeviceCard::isAnyShown()
{
    const Scene* scene = Engine::get().getRunningScene();
    const auto isCard = [](const Node* node) { return dynamic_cast<const DeviceCard*>(node) != nullptr; };
    return scene && std::any_of(scene->getChildren().begin(), scene->getChildren().end(), isCard);
}

void DeviceCard::endOnClick(std::string_view button, int outcome)
{
    if (auto* widget = findChild<ui::Widget>(button); verify(widget))
        widget->setOnClick(
            [this, outcome](ui::Widget*) { end(outcome == kDismissed ? _outcomeOfDismissal : outcome); });
}

void DeviceCard::end(int outcome)
{
    // Reporting comes first, or the report from onExit could deliver the dismissal outcome in
    // place of this one.
    report(outcome);
    removeFromParent();
}

void DeviceCard::onExit()
{
    Layer::onExit();
    report(_outcomeOfDismissal);
}

// On the next frame, when the card is gone and the scene is not in the middle of a change.
void DeviceCard::report(int outcome)
{
    // The posted function owns the callback, so it does not need the card to be alive.
    if (_onOutcome)
        MainThread::post([onOutcome = std::exchange(_onOutcome, {}), outcome] { onOutcome(outcome); });
}

} // namespace device
