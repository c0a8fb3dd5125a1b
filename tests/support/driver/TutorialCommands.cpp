// The commands that follow a tutorial and film the game for one.

#include "game/managers/TutorialManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/render/Image.h"
#include "support/driver/ClipWriter.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"
#include "support/driver/NodePath.h"

namespace drive {
namespace {

// In seconds, so 900. It bounds the wait for one prompt, not the whole run of followTutorial.
constexpr double kLongestTutorial = 15 * 60;
// The longest gap between two tutorials. After it followTutorial takes them to be over.
constexpr double kNextTutorialSeconds = 6;
// Belongs with the rate below: one picture in 3 steps at 20 pictures a second fits 60 steps a
// second. Changing one alone would change the speed of the clip.
constexpr int kFramesPerPicture = 3;
constexpr int kPicturesPerSecond = 20;

// What a tutorial may be waiting for the player to touch.
constexpr const char* kPrompts[] = {"LayerCommonPopup/btn_ok", "LayerUITutorial/btn_rect", "LayerUITutorial/btn_circle",
                                    "LayerTutorialNavigation/img_touch_btn", "LayerRandomAbilityDraw/btn_0"};

// The order of kPrompts decides when several are open: the common popup's button comes first. A
// node that is shown but cannot be reached is passed over. Look it up again after a step instead
// of keeping the pointer.
const engine::Node* openPrompt()
{
    for (const char* path : kPrompts) {
        if (const engine::Node* prompt = findShown(path); prompt && Driver::isReachable(*prompt))
            return prompt;
    }
    return nullptr;
}

bool isTutorialRunning()
{
    return TutorialManager::getInstance()->IsTutorialInProcessing();
}

void followTutorial(Driver& driver, Arguments& in)
{
    // Asked before numberOr() takes the number. With N = 2, `left` goes 2, 1, 0 and the loop ends;
    // without N it falls below 0 and is ignored, and only the end of the tutorials stops the loop.
    const bool toTheEnd = in.empty();
    for (auto left = static_cast<int>(in.numberOr(0)); toTheEnd || left > 0;) {
        if (!driver.waitUntil(isTutorialRunning, kNextTutorialSeconds)) {
            if (toTheEnd)
                return;
            throw Failure("the tutorial is over");
        }
        // Also ends when the tutorial finishes without another prompt. Then nothing is touched,
        // `left` stays as it is, and the loop waits for the next tutorial.
        if (!driver.waitUntil([] { return openPrompt() || !isTutorialRunning(); }, kLongestTutorial))
            throw Failure("the tutorial is stuck at " + TutorialManager::getInstance()->GetTutorialScript().str());
        if (const engine::Node* prompt = openPrompt()) {
            driver.touch(prompt->getWorldBox().center());
            --left;
        }
    }
}

void awaitPrompt(Driver& driver, Arguments&)
{
    // Does not ask whether a tutorial is running: any open entry of kPrompts will do, even the OK
    // button of a common popup.
    if (!driver.waitUntil(openPrompt, kLongestTutorial))
        throw Failure("no tutorial asks for a touch");
}

// The clip that `film` is writing, if it writes one.
std::shared_ptr<ClipWriter>& currentClip()
{
    static std::shared_ptr<ClipWriter> clip;
    return clip;
}

void filmClip(Driver& driver, const std::string& file, Arguments& in)
{
    const engine::Image frame = engine::Engine::get().captureFrame();
    engine::Rect crop(0, 0, float(frame.width), float(frame.height));
    // Braces keep the reading order X, Y, W, H. Without them the crop is the whole frame, which is
    // captured above just for its size.
    if (!in.empty())
        crop = {float(in.number()), float(in.number()), float(in.number()), float(in.number())};
    // Half the window's pixels, in even numbers as the encoder needs them.
    const auto half = [](float size) { return std::max(2, int(size) / 4 * 2); };
    // Dividing by 4 before doubling makes the result even: 750 gives 187 * 2 = 374, where plain
    // halving gives 375. Sizes below 4 would give 0 and are raised to 2.
    auto clip = std::make_shared<ClipWriter>(file, half(crop.size.width), half(crop.size.height), kPicturesPerSecond);
    currentClip() = clip;
    // The callback shares ownership of the clip and carries its own step counter, hence `mutable`.
    // Steps 0, 3, 6 and so on add a picture.
    driver.setAfterStep([clip, crop, frame = 0]() mutable {
        if (frame++ % kFramesPerPicture == 0) {
            clip->add(engine::Engine::get().captureFrame().cropped(int(crop.minX()), int(crop.minY()),
                                                                   int(crop.size.width), int(crop.size.height)));
        }
    });
}

void film(Driver& driver, Arguments& in)
{
    if (in.accept("off")) {
        // The callback goes first, so that no step can add to a finished clip. When single
        // pictures were being written there is no clip, and this is all that "off" does.
        driver.setAfterStep(nullptr);
        if (const std::shared_ptr<ClipWriter> clip = std::exchange(currentClip(), nullptr))
            clip->finish();
        return;
    }
    const std::string target = in.word();
    if (target.ends_with(".mp4"))
        return filmClip(driver, target, in);

    driver.setAfterStep([prefix = target, frame = 0]() mutable {
        const std::string file = prefix + formatText("%04d.png", frame / kFramesPerPicture); // not shipped
        // The increment is in the left operand of &&, so it runs on each step, also when no
        // picture is due. The name was built before it: steps 0, 3 and 6 write 0000, 0001 and
        // 0002.
        if (frame++ % kFramesPerPicture == 0 && !engine::Engine::get().captureFrame().savePng(file))
            throw Failure("cannot write " + file);
    });
}

const Command kCommands[] = {
    {"follow-tutorial [N]", "touches what the tutorials ask for: N times, or until none is left", followTutorial},
    {"await-prompt", "runs until a tutorial is ready for its next touch", awaitPrompt},
    {"film PREFIX|FILE.mp4 [X Y W H]|off",
     "from here on writes 20 pictures a second, as PREFIX0000.png and so on, or as a clip of that part of the window "
     "at half its size, with FILE_begin.png and FILE_end.png",
     film},
};

} // namespace
} // namespace drive
