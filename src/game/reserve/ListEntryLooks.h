#pragma once

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Widget.h"

#include <functional>

// An entry of a stage or chapter list has three looks, new, cleared and locked, each with its own button.
using EntryClickListener = std::function<void(engine::ui::Widget* sender)>;

struct ListEntryLooks {
    engine::Node* fresh;
    engine::Node* cleared;
    engine::Node* locked;

    // The looks "node_new_KIND", "node_cleared_KIND" and "node_locked_KIND".
    static ListEntryLooks of(const engine::Node* node, const char* kind)
    {
        return {requireChild(node, formatText("node_new_%s", kind)),
                requireChild(node, formatText("node_cleared_%s", kind)),
                requireChild(node, formatText("node_locked_%s", kind))};
    }

    static void writeNumber(engine::ui::Text* label, int number)
    {
        if (label)
            label->setText(formatText("%d", number));
    }

    static void listen(engine::ui::Widget* button, const EntryClickListener& listener)
    {
        if (button)
            button->setOnClick(listener);
    }
};
