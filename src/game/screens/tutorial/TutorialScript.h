#pragma once

#include "platform/engine/scene/Geometry.h"

#include <set>
#include <string>
#include <vector>

// The commands of an overlay script. A token is the first of these whose keyword it contains.
enum class ENUM_UI_TUTORIAL_SCRIPT : int {
    AutoPos = 0,
    Area,
    Rect,
    Circle,
    Polygon,
    Finger,
    TextY,
    Delay,
    DescImage,
    Desc,
    DoubleTap,
    AlwaysNavi,
};

// What a script such as `rect(10, 20, 110, 80) finger(down) text_y(400)` asks of the tutorial overlay, in window
// points. One object reads all the scripts of a scene: what a script does not mention keeps its direction or place
// from the one before. The language is described in docs/tutorials.md.
class TutorialScript {
public:
    using Command = ENUM_UI_TUTORIAL_SCRIPT;

    // Where the script is shown.
    struct Surroundings {
        engine::Size window;
        // From the window's corner to that of the 720 x 1280 design, in which scripts are written.
        engine::Vec2 offset;
        // How far this scene moves what hugs an edge.
        engine::Vec2 edgeShift;
        // The box that a screen has left with the tutorial manager.
        engine::Rect reserved;
        // The guide box's height in the design, unless the script gives one.
        float guideY = 0;
    };

    // A command with too few numbers logs an assertion line and is left out.
    void parse(std::string script, const Surroundings& surroundings);

    bool has(Command command) const { return m_ScriptCommands.contains(command); }
    int countShapes() const;

    std::set<Command> m_ScriptCommands;
    engine::Rect m_AreaRect;
    engine::Vec2 m_AreaCenter;
    engine::Rect m_TouchRect;
    engine::Vec2 m_TouchPoint;
    engine::Vec2 m_CircleCenter;
    float m_CircleRadius = 0;
    // Lower left, upper left, upper right, lower right.
    std::vector<engine::Vec2> m_HoleVertices;
    bool m_ShowFinger = false;
    float m_FingerRotation = 0;
    float m_TextY = 0;
    float m_Delay = 0;
    std::string m_DescImagePath;
    engine::Vec2 m_DescImagePos;
    // The leader line leaves its start along this diagonal, and then runs level under or over the description.
    engine::Vec2 m_LineStart;
    engine::Vec2 lineDirection;
    engine::Vec2 m_DescAnchor;
    float m_DoubleTapInterval = 0;
    bool m_AlwaysOn = false;
    bool m_AlwaysOff = false;

private:
    void reset();
    // False for a command that lacks its numbers.
    bool run(Command command, const std::string& token);
    void readAutoPos(std::string token);
    bool readShape(Command shape, const std::string& token);
    bool readCircle(const std::string& token);
    void readFinger(const std::string& token);
    bool readTextY(const std::string& token);
    bool readDescImage(const std::string& token);
    bool readDesc(const std::string& token);
    void startLineAtAreaCorner();
    void readAlwaysNavi(const std::string& token);
    void setTouchTarget(const engine::Rect& box);
    engine::Vec2 toWindow(engine::Vec2 point) const { return m_surroundings.offset + point + m_autoOffset; }

    Surroundings m_surroundings;
    engine::Vec2 m_autoOffset;
};

// The corners of a box in the order of TutorialScript::holeVertices.
std::vector<engine::Vec2> holeCornersOf(const engine::Rect& box);
