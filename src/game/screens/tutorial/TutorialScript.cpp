/*
 * Turns a tutorial script into the fields that the overlay reads. parse clears the state of one
 * script, splits the text at its closing brackets and hands each token with a known keyword to
 * run, which picks the reader for it. Readers take effect in script order, so autopos shifts only
 * the commands after it, and an automatic desc uses the area read before it. Coordinates written
 * in the script get the surroundings' offset and that shift on their way to window points.
 */
#include "game/screens/tutorial/TutorialScript.h"

#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

using engine::Rect;
using engine::Vec2;

namespace {

using Command = TutorialScript::Command;

// In the order of the commands.
constexpr std::string_view kKeywords[] = {"autopos", "area",  "rect",       "circle", "polygon",    "finger",
                                          "text_y",  "delay", "desc_image", "desc",   "double_tap", "always_navi"};
constexpr std::pair<std::string_view, float> kFingerRotations[] = {
    {"up", -90}, {"down", 90}, {"left", 180}, {"right", 0}};
// How far inside its area's corner an automatic leader line starts.
constexpr float kLineInset = 25;

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

// Every run of digits, negative after a minus sign.
std::vector<float> numbersOf(const std::string& token)
{
    constexpr const char* kDigits = "0123456789";
    std::vector<float> numbers;
    for (auto at = token.find_first_of(kDigits); at != std::string::npos;
         at = token.find_first_of(kDigits, token.find_first_not_of(kDigits, at))) {
        // strtol stops at the first character that is not a digit, so "10,-20" gives 10 and -20,
        // but "1.5" would give 1 and 5; fractions have to go through decimalOf.
        const auto value = static_cast<float>(std::strtol(&token[at], nullptr, 10));
        numbers.push_back(at > 0 && token[at - 1] == '-' ? -value : value);
    }
    return numbers;
}

std::vector<Vec2> pointsOf(const std::string& token)
{
    const std::vector<float> numbers = numbersOf(token);
    std::vector<Vec2> points;
    // A last number without a partner is dropped.
    for (std::size_t at = 0; at + 1 < numbers.size(); at += 2)
        points.emplace_back(numbers[at], numbers[at + 1]);
    return points;
}

// What follows the first such character; the whole text when there is none.
std::string after(const std::string& text, char separator)
{
    return text.substr(text.find(separator) + 1);
}

float decimalOf(const std::string& token)
{
    // "delay(1.5" gives 1.5; an argument that does not start with a number gives 0.
    return std::strtof(after(token, '(').c_str(), nullptr);
}

Vec2 truncated(Vec2 point)
{
    return {std::trunc(point.x), std::trunc(point.y)};
}

Rect boundsOf(const std::vector<Vec2>& points)
{
    Vec2 low{99999, 99999};
    Vec2 high;
    for (const Vec2 point : points) {
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

} // namespace

std::vector<Vec2> holeCornersOf(const Rect& box)
{
    return {{box.minX(), box.minY()}, {box.minX(), box.maxY()}, {box.maxX(), box.maxY()}, {box.maxX(), box.minY()}};
}

void TutorialScript::parse(std::string script, const Surroundings& surroundings)
{
    // Stored first, because reset takes the default text height from it.
    m_surroundings = surroundings;
    reset();

    // Spaces must go before the closing brackets turn into spaces, which then separate the tokens:
    // "rect(10, 20, 110, 80) finger(down)" becomes "rect(10,20,110,80" and "finger(down".
    // Lowercasing applies to image paths too.
    std::erase(script, ' ');
    for (char& letter : script)
        letter = letter == ')' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));

    std::istringstream tokens(script);
    for (std::string token; tokens >> token;) {
        // The first match wins, so desc_image has to stand before desc, which it contains.
        const auto* keyword = std::ranges::find_if(kKeywords, [&](auto word) { return contains(token, word); });
        if (keyword == std::end(kKeywords))
            continue;
        const auto command = static_cast<Command>(keyword - kKeywords);
        if (run(command, token))
            m_ScriptCommands.insert(command);
        else
            engine::assertionFailed("too few numbers in '" + token + "'");
    }
}

void TutorialScript::reset()
{
    m_ScriptCommands.clear();
    m_ShowFinger = m_AlwaysOn = m_AlwaysOff = false;
    m_Delay = m_DoubleTapInterval = 0;
    // A zero touch point means that no shape has claimed it yet, which setTouchTarget relies on.
    m_TouchPoint = m_autoOffset = {};
    // This default gets the offset but no autopos shift, unlike a height given by text_y.
    m_TextY = m_surroundings.offset.y + m_surroundings.guideY;
    m_DescImagePath.clear();
}

int TutorialScript::countShapes() const
{
    // Each kind counts once, however often the script repeats it, because the commands are kept in
    // a set.
    return has(Command::Area) + has(Command::Rect) + has(Command::Circle) + has(Command::Polygon);
}

bool TutorialScript::run(Command command, const std::string& token)
{
    switch (command) {
    case Command::Area:
    case Command::Rect:
    case Command::Polygon: return readShape(command, token);
    case Command::Circle: return readCircle(token);
    case Command::TextY: return readTextY(token);
    case Command::DescImage: return readDescImage(token);
    case Command::Desc: return readDesc(token);
    // From here on the readers report no failure, so the command is recorded even when its
    // argument has no effect.
    case Command::AutoPos: readAutoPos(token); break;
    case Command::Finger: readFinger(token); break;
    case Command::Delay: m_Delay = decimalOf(token); break;
    case Command::DoubleTap: m_DoubleTapInterval = decimalOf(token); break;
    case Command::AlwaysNavi: readAlwaysNavi(token); break;
    }
    return true;
}

void TutorialScript::readAutoPos(std::string token)
{
    // The keyword has a "t" of its own, which would otherwise match the test for "t" below.
    const std::string_view keyword = kKeywords[static_cast<int>(Command::AutoPos)];
    token.erase(token.find(keyword), keyword.size());

    const Vec2 shift = m_surroundings.edgeShift;
    // Only one axis is shifted, and a vertical shift goes first: with an edge shift of (0, 40),
    // "autopos(b" gives (0, -40).
    if (shift.y > 0) {
        if (contains(token, "t"))
            m_autoOffset.y = shift.y;
        else if (contains(token, "b"))
            m_autoOffset.y = -shift.y;
    } else if (shift.x > 0) {
        if (contains(token, "l"))
            m_autoOffset.x = -shift.x;
        else if (contains(token, "r"))
            m_autoOffset.x = shift.x;
    }
}

bool TutorialScript::readShape(Command shape, const std::string& token)
{
    const bool isReserved = contains(token, "reserved");
    engine::verify(!isReserved || shape != Command::Polygon);
    const Rect& reserved = m_surroundings.reserved;
    // Two opposite corners are enough for the reserved box. They count as window points already,
    // so the offset is not added to them below, though the autopos shift is.
    std::vector<Vec2> points =
        isReserved ? std::vector<Vec2>{reserved.origin, {reserved.maxX(), reserved.maxY()}} : pointsOf(token);

    // A written polygon needs four corners, while the other shapes are boxes that two opposite
    // corners define.
    const bool isQuad = shape == Command::Polygon && !isReserved;
    if (points.size() < (isQuad ? 4u : 2u))
        return false;
    // Coordinates are cut to whole points after each addition. With offset (0.5, 100) and no
    // shift, rect(10,20,110,80) gets the corners (10, 120) and (110, 180), a box of 100 x 60.
    for (Vec2& point : points)
        point = truncated(truncated(isReserved ? point : point + m_surroundings.offset) + m_autoOffset);

    const Rect box = boundsOf(points);
    // A polygon keeps its corners as written, so the script itself must list them in the order
    // that m_HoleVertices expects.
    m_HoleVertices = isQuad ? points : holeCornersOf(box);
    // An area sets neither the touch target nor the finger; the other shapes do both.
    if (shape == Command::Area) {
        m_AreaRect = box;
        m_AreaCenter = box.center();
    } else
        setTouchTarget(box);
    return true;
}

bool TutorialScript::readCircle(const std::string& token)
{
    const std::vector<float> numbers = numbersOf(token);
    if (numbers.size() < 3)
        return false;
    m_CircleCenter = toWindow({numbers[0], numbers[1]});
    m_CircleRadius = numbers[2];
    // The touch box is the square around the circle: centre (360, 640) and radius 100 give the
    // origin (260, 540) and sides of 200. m_HoleVertices is left as it was.
    setTouchTarget({m_CircleCenter - Vec2(m_CircleRadius, m_CircleRadius), {2 * m_CircleRadius, 2 * m_CircleRadius}});
    return true;
}

void TutorialScript::setTouchTarget(const Rect& box)
{
    m_TouchRect = box;
    // The first target in a script fixes the touch point; a later one replaces only the touch box.
    if (m_TouchPoint == Vec2())
        m_TouchPoint = box.center();
    m_ShowFinger = true;
}

void TutorialScript::readFinger(const std::string& token)
{
    // The first word found decides. Without one, the rotation from an earlier script stays and
    // this command does not turn the finger on.
    for (const auto& [word, rotation] : kFingerRotations) {
        if (contains(token, word)) {
            m_FingerRotation = rotation;
            m_ShowFinger = true;
            return;
        }
    }
}

bool TutorialScript::readTextY(const std::string& token)
{
    const std::vector<float> numbers = numbersOf(token);
    // The sign is ignored, so text_y(-400) means the same as text_y(400).
    if (!numbers.empty())
        m_TextY = toWindow({0, std::abs(numbers[0])}).y;
    return !numbers.empty();
}

bool TutorialScript::readDescImage(const std::string& token)
{
    const std::vector<Vec2> points = pointsOf(token);
    if (points.empty())
        return false;
    m_DescImagePos = toWindow(points[0]);
    // With two commas or more, the path is what follows the second: "desc_image(10,20,a.png" gives
    // "a.png".
    m_DescImagePath = std::ranges::count(token, ',') >= 2 ? after(after(token, ','), ',') : token;
    return true;
}

bool TutorialScript::readDesc(const std::string& token)
{
    const bool isAutomatic = contains(token, "auto");
    const std::vector<Vec2> points = pointsOf(token);
    if (!isAutomatic && points.empty())
        return false;

    m_ShowFinger = true;
    // The anchor starts afresh, but an axis for which no direction word is given keeps its line
    // direction from an earlier desc.
    m_DescAnchor = {};
    if (isAutomatic) {
        startLineAtAreaCorner();
        return true;
    }

    m_LineStart = toWindow(points[0]);
    if (contains(token, "up")) {
        lineDirection.y = 1;
    } else if (contains(token, "down")) {
        lineDirection.y = -1;
        m_DescAnchor.y = 1;
    }
    if (contains(token, "left")) {
        lineDirection.x = -1;
    } else if (contains(token, "right")) {
        lineDirection.x = 1;
        m_DescAnchor.x = 1;
    }
    return true;
}

// The line heads for the middle of the window, where there is room for the text.
void TutorialScript::startLineAtAreaCorner()
{
    // In a 720 x 1280 window, an area from (100, 200) to (300, 400) is centred left of and below
    // the middle, so the line starts at (125, 375), heads along (1, 1) and the anchor is (1, 0). A
    // centre exactly in the middle is treated the same way.
    const Vec2 middle = m_surroundings.window.center();
    const bool rightwards = m_AreaCenter.x <= middle.x;
    const bool upwards = m_AreaCenter.y <= middle.y;
    lineDirection = {rightwards ? 1.0f : -1.0f, upwards ? 1.0f : -1.0f};
    m_DescAnchor = {rightwards ? 1.0f : 0.0f, upwards ? 0.0f : 1.0f};
    m_LineStart = {rightwards ? m_AreaRect.minX() + kLineInset : m_AreaRect.maxX() - kLineInset,
                   upwards ? m_AreaRect.maxY() - kLineInset : m_AreaRect.minY() + kLineInset};
}

void TutorialScript::readAlwaysNavi(const std::string& token)
{
    const std::string argument = after(token, '(');
    if (contains(argument, "on"))
        m_AlwaysOn = true;
    else if (engine::verify(contains(argument, "off")))
        m_AlwaysOff = true;
}
