// The commands that follow a tutorial and film the game for one.

#include "game/managers/TutorialManager.h"
#include "game/shell/ScreenHelpers.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/render/Image.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"
#include "support/driver/NodePath.h"

namespace drive {
namespace {

constexpr double kLongestTutorial = 15 * 60;
constexpr double kNextTutorialSeconds = 6;
constexpr int kFramesPerPicture = 3;

// What a tutorial may be waiting for the player to touch.
constexpr const char* kPrompts[] = {"LayerCommonPopup/btn_ok", "LayerUITutorial/btn_rect", "LayerUITutorial/btn_circle",
                                    "LayerTutorialNavigation/img_touch_btn", "LayerRandomAbilityDraw/btn_0"};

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
    const bool toTheEnd = in.empty();
    for (auto left = static_cast<int>(in.numberOr(0)); toTheEnd || left > 0;) {
        if (!driver.waitUntil(isTutorialRunning, kNextTutorialSeconds)) {
            if (toTheEnd)
                return;
            throw Failure("the tutorial is over");
        }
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
    if (!driver.waitUntil(openPrompt, kLongestTutorial))
        throw Failure("no tutorial asks for a touch");
}

void film(Driver& driver, Arguments& in)
{
    if (in.accept("off")) {
        driver.setAfterStep(nullptr);
        return;
    }
    driver.setAfterStep([prefix = in.rest(), frame = 0]() mutable {
        const std::string file = prefix + formatText("%04d.png", frame / kFramesPerPicture); // not shipped
        if (frame++ % kFramesPerPicture == 0 && !engine::Engine::get().captureFrame().savePng(file))
            throw Failure("cannot write " + file);
    });
}

const Command kCommands[] = {
    {"follow-tutorial [N]", "touches what the tutorials ask for: N times, or until none is left", followTutorial},
    {"await-prompt", "runs until a tutorial is ready for its next touch", awaitPrompt},
    {"film PREFIX|off", "from here on writes 20 pictures a second, as PREFIX0000.png and so on", film},
};

} // namespace
} // namespace drive
