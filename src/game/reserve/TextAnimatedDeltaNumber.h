#pragma once

#include <memory>
#include <string>

namespace engine::ui {
class Text;
}

// Counts a text up (or down) from one number to another over a fixed time, writing it with thousands separators
// every frame. Each run is scheduled under a key of its own, so that two animators never stop each other.
class TextAnimatedDeltaNumber {
public:
    TextAnimatedDeltaNumber(engine::ui::Text* text, float duration) : m_text(text), m_duration(duration) {}
    TextAnimatedDeltaNumber(const TextAnimatedDeltaNumber&) = delete;
    TextAnimatedDeltaNumber& operator=(const TextAnimatedDeltaNumber&) = delete;
    virtual ~TextAnimatedDeltaNumber();
    static std::shared_ptr<TextAnimatedDeltaNumber> create(engine::ui::Text* text, float duration);

    // Where the next animation starts.
    void setInitialNumer(int number) { m_initialNumber = number; }
    // Nothing happens when the target is the initial number.
    void showAnimation(int target);
    void updateNumber(float elapsed);
    const std::string& getScheduleKey() const { return m_scheduleKey; }

private:
    void unscheduleOwn();

    // Numbers the keys of all animators of the process.
    static inline int _keyCounter = 0;

    engine::ui::Text* m_text = nullptr;
    float m_timeLeft = 0;
    float m_duration = 0;
    int m_initialNumber = 0;
    int m_from = 0;
    int m_to = 0;
    std::string m_scheduleKey;
};
