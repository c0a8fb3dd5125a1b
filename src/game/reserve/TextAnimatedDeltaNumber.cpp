/*
 * Runs a scheduled count between two numbers. showAnimation fixes the ends and the time, then the
 * scheduler calls updateNumber until the time is used up.
 */
#include "game/reserve/TextAnimatedDeltaNumber.h"

#include "game/data/UiUtil.h"
#include "game/data/UtilManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/ui/Text.h"

std::shared_ptr<TextAnimatedDeltaNumber> TextAnimatedDeltaNumber::create(engine::ui::Text* text, float duration)
{
    return std::make_shared<TextAnimatedDeltaNumber>(text, duration);
}

// The scheduled lambda holds a bare this, so it must not outlive the object.
TextAnimatedDeltaNumber::~TextAnimatedDeltaNumber()
{
    unscheduleOwn();
}

void TextAnimatedDeltaNumber::unscheduleOwn()
{
    if (!m_scheduleKey.empty())
        engine::Engine::get().scheduler().unschedule(this, m_scheduleKey);
}

void TextAnimatedDeltaNumber::showAnimation(int target)
{
    // A run leaves the initial number as it is, so the next one starts there again unless it is
    // set anew.
    m_from = m_initialNumber;
    m_to = target;
    if (m_from == m_to)
        return;

    m_timeLeft = m_duration;
    if (m_text) {
        std::string first;
        m_text->setText(UtilManager::ConvertNumberToStringWithComma(m_from, first));
    }
    // The previous run has to go before its key is overwritten, as the key is what finds it.
    unscheduleOwn();
    m_scheduleKey = formatText("TextAnimatedDeltaNumber_%d", ++_keyCounter);
    engine::Engine& engine = engine::Engine::get();
    engine.scheduler().schedule(this, m_scheduleKey, engine.getFrameInterval(),
                                [this](float elapsed) { updateNumber(elapsed); });
}

void TextAnimatedDeltaNumber::updateNumber(float elapsed)
{
    m_timeLeft -= elapsed;
    float progress = (m_duration - m_timeLeft) / m_duration;
    if (progress > 1) {
        unscheduleOwn();
        progress = 1;
    }
    // From 100 to 200 over 2 seconds, 0.5 seconds in: progress is 0.25 and 125 is shown. The cast
    // drops the fraction.
    const auto shown = static_cast<int>(static_cast<float>(m_from) + static_cast<float>(m_to - m_from) * progress);
    if (m_text)
        m_text->setText(UiUtil::convertNumberToStringWithComma(shown));
}
