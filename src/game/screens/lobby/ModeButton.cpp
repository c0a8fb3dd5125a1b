#include "game/screens/lobby/ModeButton.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Widget.h"

ModeButton::ModeButton(engine::ui::Widget* button, int limit, int reached, const char* limitTextName,
                       const std::string& limitCaption)
    : button(button), limit(limit), locked(reached < limit)
{
    setChildText(button, limitTextName, limitCaption);
    setChildVisible(button, limitTextName, locked);
    setChildVisible(button, "lock", locked);
}

void ModeButton::show(bool on) const
{
    setChildVisible(button, "on", on);
    setChildVisible(button, "off", !on);

    engine::Node* effect = requireChild(button, "fx_on");
    effect->setVisible(on);
    if (on)
        engine::Timeline::of(effect)->playAll(true);
    else
        engine::Timeline::of(effect)->stop();
}
