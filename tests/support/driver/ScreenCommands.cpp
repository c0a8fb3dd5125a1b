// The commands that need only the engine: time, touches, keys, and looking at the screen.

#include "platform/engine/app/Engine.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Image.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/services/System.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/LoadingBar.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"
#include "support/driver/NodePath.h"

#include <iostream>
#include <regex>

namespace drive {
namespace {

using engine::Engine;
using engine::Key;

// The default for await and await-gone when no S is given. Calls that pass no time use the
// driver's own default.
constexpr double kAwaitSeconds = 30.0;

// Braces evaluate their items from left to right, so X is surely read before Y: "10 -20" gives
// {10, -20}. Passing both reads as function arguments would leave their order open.
engine::Vec2 takeVector(Arguments& in)
{
    return {static_cast<float>(in.number()), static_cast<float>(in.number())};
}

// Tries the named keys first and then a single character, which the engine maps to its key. A
// longer unknown name, or a character without a key, throws.
Key keyNamed(const std::string& name)
{
    static const std::map<std::string, Key> kKeys = {
        {"back", Key::Back},  {"enter", Key::Enter}, {"backspace", Key::Backspace},
        {"tab", Key::Tab},    {"space", Key::Space}, {"up", Key::Up},
        {"down", Key::Down},  {"left", Key::Left},   {"right", Key::Right},
        {"home", Key::Home},  {"end", Key::End},     {"delete", Key::Delete},
        {"paste", Key::Paste}};
    if (kKeys.contains(name))
        return kKeys.at(name);
    if (name.size() == 1 && engine::keyForCharacter(name[0]) != Key::None)
        return engine::keyForCharacter(name[0]);
    throw Failure("there is no key '" + name + "'");
}

// Sends both events without a step between them, so they fall into the same frame. The caller must
// step afterwards for the game to get on.
void press(Key key)
{
    Engine::get().input().keyPressed(key);
    Engine::get().input().keyReleased(key);
}

// Into the focused edit box, or else key by key.
void type(Driver& driver, Arguments& in)
{
    const std::string text = in.rest();
    // An edit box gets the whole text in one event. Without focus each character becomes a key
    // press of its own, all of them before the single step at the end.
    if (Engine::get().input().getFocus()) {
        Engine::get().input().textTyped(text);
    } else {
        // The braces make a string of one character, so only the single-character branch of
        // keyNamed can apply. A character without a key throws after the ones before it have been
        // pressed.
        for (const char character : text)
            press(keyNamed({character}));
    }
    driver.step();
}

// Polls `read` until the pattern is found and fails with a trace of what was read. A malformed
// pattern throws from the regex constructor, before any waiting.
void expectMatch(Driver& driver, const std::string& pattern, const std::function<std::string()>& read)
{
    const std::regex regex(pattern);
    // What it read last is kept, and every other reading on the way, since a text may change while the driver waits.
    std::vector<std::string> readings;
    // Stores a reading only when it differs from the one before, so A, A, B, A is kept as A, B, A.
    // After that the list cannot be empty, which back() relies on.
    const auto matches = [&] {
        std::string reading = read();
        if (readings.empty() || readings.back() != reading)
            readings.push_back(std::move(reading));
        // Searches rather than matches, so the pattern may be found anywhere in the text; "^" and
        // "$" are needed to pin down the whole of it.
        return std::regex_search(readings.back(), regex);
    };
    // The message starts with a fresh reading, then lists up to five of the earliest ones and
    // leaves out the last stored. Readings 1, 2, 3 give: it reads "3", having read "1" "2".
    if (!driver.waitUntil(matches)) {
        std::string message = "it reads \"" + read() + "\"";
        if (readings.size() > 1) {
            message += ", having read";
            for (size_t index = 0; index + 1 < readings.size() && index < 5; ++index)
                message += " \"" + readings[index] + "\"";
        }
        throw Failure(message);
    }
}

void expectText(Driver& driver, Arguments& in)
{
    const std::string path = in.word();
    driver.awaitShown(path);
    // Looks the node up anew for each reading, because it may be hidden or replaced while the
    // driver waits. A node that has gone reads as "(hidden)" and the wait goes on unless the
    // pattern matches that.
    expectMatch(driver, in.rest(), [&path] {
        const engine::Node* node = findShown(path);
        return node ? textOf(*node) : "(hidden)";
    });
}

void expectGauge(Driver& driver, Arguments& in)
{
    const std::string path = in.word();
    // LOW and HIGH are read in statements of their own to fix their order. Both bounds count as
    // inside.
    const double low = in.number();
    const double high = in.number();
    // Lives outside the lambda so that the failure can report the last value. A node that is
    // hidden or is no loading bar counts as -1, which is below any LOW from 0 up.
    float percent = 0;
    const auto within = [&] {
        const auto* bar = dynamic_cast<const engine::ui::LoadingBar*>(findShown(path));
        percent = bar ? bar->getPercent() : -1;
        return percent >= low && percent <= high;
    };
    if (!driver.waitUntil(within))
        throw Failure(path + " stands at " + std::to_string(percent) + " %");
}

void awaitGone(Driver& driver, Arguments& in)
{
    const std::string path = in.word();
    // A path that was not shown in the first place counts as gone as well, so a test that means to
    // see it vanish has to await it first.
    if (!driver.waitUntil([&] { return !findShown(path); }, in.numberOr(kAwaitSeconds)))
        throw Failure(path + " is still shown");
}

void expectSound(Driver& driver, Arguments& in)
{
    const std::string name = in.word();
    // Waits for the sound to start, so the command may come shortly before it. A sound that has
    // already ended is not found.
    if (!driver.waitUntil([&] { return engine::Audio::playingId(name) != engine::Audio::kInvalidId; }))
        throw Failure(name + " is not playing");
}

// The picture that an image view or a sprite shows.
std::string pictureOf(const engine::Node* node)
{
    // dynamic_cast turns a null node into null, so a hidden node falls through both casts to the
    // last line, which tells it from a node of another type.
    if (const auto* image = dynamic_cast<const engine::ui::ImageView*>(node))
        return image->getPicture();
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node))
        return sprite->getPicture();
    return node ? "(no picture)" : "(hidden)";
}

void expectPicture(Driver& driver, Arguments& in)
{
    const std::string path = in.word();
    driver.awaitShown(path);
    // As in expectText, the node is found again for each reading, so a picture that is swapped
    // during the wait is noticed.
    expectMatch(driver, in.rest(), [&path] { return pictureOf(findShown(path)); });
}

void shot(Driver&, Arguments& in)
{
    // Takes the rest of the line, so the file name may hold spaces. No step is run first: the
    // picture is of the present state.
    if (const std::string file = in.rest(); !Engine::get().captureFrame().savePng(file))
        throw Failure("cannot write " + file);
}

void tree(Driver& driver, Arguments& in)
{
    printTree(driver.awaitShown(in.rest()), std::cout);
}

void hold(Driver& driver, Arguments& in)
{
    // The point is fixed once, before the touch begins; the finger does not follow a node that
    // moves during the S seconds.
    const engine::Vec2 point = driver.reach(in.word());
    driver.touch(point, in.number());
}

void drag(Driver& driver, Arguments& in)
{
    // PATH must be taken before the vector, as both come off the same arguments in turn.
    const engine::Vec2 point = driver.reach(in.word());
    driver.drag(point, takeVector(in));
}

void await(Driver& driver, Arguments& in)
{
    // Taken in a statement of its own, because within one call the order of word() and numberOr()
    // would be open.
    const std::string path = in.word();
    driver.awaitShown(path, in.numberOr(kAwaitSeconds));
}

// Where the finger of "press" rests.
engine::Vec2 pressedPoint;

// tap, hold, press and drag go through reach(), while tap-over takes the centre of the shown
// node's box without that check. press stores its point in the expression that sends it, and
// release lifts the finger there even if the node has moved. A second press overwrites the point.
const Command kCommands[] = {
    {"scene FILE", "shows a scene file by itself; as the first command, with no game behind it",
     [](Driver& driver, Arguments& in) { driver.showBareScene(in.word()); }, Command::Needs::Nothing},
    {"wait S", "runs S seconds of game time", [](Driver& driver, Arguments& in) { driver.wait(in.number()); }},
    {"await PATH [S]", "runs until the node is shown, 30 s at most by default", await},
    {"await-gone PATH [S]", "runs until the node is hidden or gone", awaitGone},
    {"tap PATH", "touches the node once a touch can reach it, scrolling to it if need be",
     [](Driver& driver, Arguments& in) { driver.touch(driver.reach(in.word())); }},
    {"tap-over PATH", "touches the node's place, whatever covers it",
     [](Driver& driver, Arguments& in) { driver.touch(driver.awaitShown(in.word()).getWorldBox().center()); }},
    {"tap-at X Y", "touches a point of the scene", [](Driver& driver, Arguments& in) { driver.touch(takeVector(in)); }},
    {"hold PATH S", "touches the node for S seconds", hold},
    {"press PATH", "puts a finger on the node and leaves it there",
     [](Driver& driver, Arguments& in) { Engine::get().input().touchBegan(pressedPoint = driver.reach(in.word())); }},
    {"release", "lifts that finger", [](Driver&, Arguments&) { Engine::get().input().touchEnded(pressedPoint); }},
    {"drag PATH DX DY", "drags from the node's middle; y points up", drag},
    {"type TEXT", "types into the focused edit box, or else key by key", type},
    {"key NAME", "presses back, enter, backspace, tab, up, ... or a character's key",
     [](Driver& driver, Arguments& in) {
         press(keyNamed(in.word()));
         // Lets one frame pass, so that the key has been dealt with before the next command looks
         // at the screen.
         driver.step();
     }},
    {"expect-text PATH REGEX", "the node's text, or the texts below it, must match", expectText},
    {"expect-gauge PATH LOW HIGH", "a loading bar must come to stand between the two percentages", expectGauge},
    {"expect-picture PATH REGEX", "the picture of an image or a sprite must match", expectPicture},
    {"expect-clipboard REGEX", "the clipboard must match",
     [](Driver& driver, Arguments& in) { expectMatch(driver, in.rest(), engine::System::clipboard); }},
    {"expect-url REGEX", "the last address the game opened must match",
     [](Driver& driver, Arguments& in) {
         expectMatch(driver, in.rest(), [] {
             const auto& urls = engine::System::openedUrls();
             // back() must not be called on an empty list. Until an address has been opened the
             // reading is an empty text, and the driver keeps waiting if the pattern does not
             // match that.
             return urls.empty() ? std::string() : urls.back();
         });
     }},
    {"play-sound FILE", "plays a sound file, as the game does by its name",
     [](Driver&, Arguments& in) { engine::Audio::play(in.word()); }},
    {"expect-sound NAME", "a sound whose file ends in NAME must be playing", expectSound},
    {"expect-problem WORDS", "one assertion line or missing-content report with these words must follow",
     [](Driver& driver, Arguments& in) { driver.expectProblem(in.rest()); }, Command::Needs::Nothing},
    {"expect-quit COMMAND", "the command must end the game, as the player's own exit does",
     [](Driver& driver, Arguments& in) { driver.expectQuit(in.rest()); }},
    {"clock S", "moves the wall clock on by S seconds",
     [](Driver&, Arguments& in) { engine::Clock::shiftWallTime(in.number()); }},
    {"background", "minimises the game", [](Driver&, Arguments&) { Engine::get().enterBackground(); }},
    {"foreground", "brings it back", [](Driver&, Arguments&) { Engine::get().enterForeground(); }},
    {"shot FILE", "writes a picture of the screen", shot},
    {"tree [PATH]", "prints the shown nodes with their boxes and texts", tree},
};

} // namespace
} // namespace drive
