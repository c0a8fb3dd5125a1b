#pragma once

#include "platform/engine/scene/Color.h"
#include "platform/engine/scene/Geometry.h"

#include <array>
#include <string>

// Which picture a widget shows and what it is called. For a touch menu, the frame name and the file path are formats
// whose "%s" takes the suffix of the menu's state.
struct ResourceBase {
    std::string frameName;
    // When there is a file name, the picture comes from the file path instead of the frame.
    std::string fileName;
    std::string filePath;
    std::array<bool, 3> flags{};
    // The name under which the widget's node is added to its parent.
    std::string tag;
    // Keywords with values in parentheses, which switch on extra behaviour: "ignore_rect(10,20,30,40)".
    std::string detailText;
};

// Describes a widget before it is built. The widget keeps a copy of its own.
struct ImageResource : ResourceBase {
    // The kind of a touch menu that is only an area, without pictures.
    static constexpr int kTouchAreaKind = 4;

    engine::Vec2 position;
    engine::Vec2 anchorPoint = engine::kAnchorCenter;
    int localZOrder = 0;
    float rotation = 0;
    engine::Vec2 scale{1, 1};
    bool hidden = false;
    int kind = 0;
    // Each widget gives it a meaning of its own.
    int subType = 0;
    std::array<std::string, 4> names;

    // Carried along for the builder of the widget; no widget reads them.
    std::array<engine::Size, 3> sizes;
    std::string scrollDirection = "vertical";
    engine::Size size;
    std::string listDirection = "horizontal";
    int count = 0;
    std::array<engine::Size, 2> extraSizes;
    int secondCount = 0;
    std::array<std::string, 2> texts;

    // For a drag object.
    engine::Vec2 destination;
    engine::Vec2 dragScaleFactor;

    // For a label. Alignments are 0 left or top, 1 centre, 2 right or bottom.
    std::string fontName = "fonts/arial.ttf";
    int fontSize = 20;
    engine::Rgba textColor = engine::colors::kBlack;
    int horizontalAlignment = 1;
    int verticalAlignment = 1;
};
