/*
 * Reveals a label's letters one at a time. The shorter typeString overloads fill in defaults and
 * forward to the longest, which makes all letters transparent and schedules step to show one per
 * call. A map shared by all labels, keyed by label address, holds the index of the next letter; an
 * entry lasts only while its label types, so isTyping and nextLetter just look it up.
 */
#include "game/reserve/CLabelTypingEffect.h"

#include "framework/core/Log.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/Label.h"

namespace {

constexpr const char* kScheduleKey = "typeMessage";

void log(const char* line)
{
    g_printf("%s", line);
}

} // namespace

std::map<const engine::Label*, int>& CLabelTypingEffect::progress()
{
    static std::map<const engine::Label*, int> indexes;
    return indexes;
}

void CLabelTypingEffect::typeString(engine::Label* label)
{
    typeString(label, kDefaultInterval, engine::colors::kWhite, [] {});
}

void CLabelTypingEffect::typeString(engine::Label* label, engine::Rgb color)
{
    typeString(label, kDefaultInterval, color, [] {});
}

void CLabelTypingEffect::typeString(engine::Label* label, float interval)
{
    typeString(label, interval, engine::colors::kWhite, [] {});
}

void CLabelTypingEffect::typeString(engine::Label* label, float interval, engine::Rgb color)
{
    typeString(label, interval, color, [] {});
}

void CLabelTypingEffect::typeString(engine::Label* label, float interval, Callback callback)
{
    typeString(label, interval, engine::colors::kWhite, std::move(callback));
}

void CLabelTypingEffect::typeString(engine::Label* label, float interval, engine::Rgb color, Callback callback)
{
    label->setVisible(false);
    // Stops a run still under way, whose step would otherwise go on with the earlier colour, count
    // and callback.
    label->unschedule(kScheduleKey);

    auto [entry, added] = progress().try_emplace(label, 0);
    if (entry == progress().end()) {
        log("std::map insert failed");
        return;
    }
    if (!added && progress().find(label) == progress().end()) {
        log("oops, we have some problem");
        return;
    }
    // try_emplace leaves an existing entry as it was, so a label caught at letter 5 goes back to 0
    // here.
    entry->second = 0;

    const int count = label->getLetterCount();
    for (int i = 0; i < count; ++i)
        if (engine::Sprite* letter = label->getLetter(i))
            letter->setOpacity(0);
    label->setVisible(true);

    // A text without letters has nothing to type and is done at once.
    if (count == 0) {
        progress().erase(label);
        if (callback)
            callback();
        return;
    }
    // The return above for an empty text keeps count - 1 from wrapping to a huge unsigned number.
    label->schedule(
        kScheduleKey, interval, unsigned(count - 1), 0,
        [label, count, color, callback = std::move(callback)](float) { step(label, count, color, callback); });
}

void CLabelTypingEffect::step(engine::Label* label, int count, engine::Rgb color, const Callback& callback)
{
    const auto entry = progress().find(label);
    if (entry == progress().end())
        return;
    if (engine::Sprite* letter = label->getLetter(entry->second)) {
        letter->setOpacity(255);
        letter->setColor(color);
    }
    // With three letters the index runs 0, 1, 2, and the third step raises it to 3 and finishes. A
    // null letter still uses up its step.
    if (++entry->second < count)
        return;
    // The callback may type this label again, so the step is done with it first.
    progress().erase(entry);
    // The callback belongs to the scheduled lambda, so a copy keeps the call valid even if
    // unscheduling destroys that lambda.
    const Callback done = callback;
    label->unschedule(kScheduleKey);
    if (done)
        done();
}

bool CLabelTypingEffect::isTyping(const engine::Label* label)
{
    return progress().count(label) != 0;
}

int CLabelTypingEffect::nextLetter(const engine::Label* label)
{
    const auto entry = progress().find(label);
    return entry == progress().end() ? -1 : entry->second;
}
