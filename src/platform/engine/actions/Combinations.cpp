#include "platform/engine/actions/Actions.h"

#include <algorithm>
#include <limits>

namespace engine::act {

namespace {

// An action made of others. A callback of one of them may stop or restart the whole, so after each step of a member
// the caller asks whether it is still on the same run.
template <class Derived>
class Combination : public Action {
public:
    explicit Combination(const std::vector<Action*>& actions)
    {
        std::copy_if(actions.begin(), actions.end(), std::back_inserter(members_),
                     [](Action* action) { return action; });
    }

    Action* clone() const override
    {
        Combination* copy = make<Derived>(static_cast<const Derived&>(*this));
        for (Ref<Action>& member : copy->members_)
            member = member->clone();
        return copy;
    }

    void stop() override
    {
        ++run_;
        for (Action* member : members_) {
            if (member->getTarget())
                member->stop();
        }
        Action::stop();
    }

protected:
    // Steps a member and stops it when done, leaving in `dt` what it did not use. False when the run ended meanwhile.
    bool stepMember(Action& member, float& dt)
    {
        const unsigned run = run_;
        dt = member.step(dt);
        if (run != run_)
            return false;
        if (member.isDone())
            member.stop();
        return true;
    }

    std::vector<Ref<Action>> members_;

private:
    unsigned run_ = 0;
};

// Its members one after another, a number of rounds.
class Sequence final : public Combination<Sequence> {
public:
    static constexpr unsigned kEndless = std::numeric_limits<unsigned>::max();

    Sequence(const std::vector<Action*>& actions, unsigned rounds) : Combination(actions), rounds_(rounds) {}

    void start(Node* target) override
    {
        Action::start(target);
        current_ = 0;
        roundsLeft_ = members_.empty() ? 0 : rounds_;
    }

    float step(float dt) override
    {
        while (!isDone()) {
            const float atRoundStart = dt;
            const bool wholeRound = current_ == 0 && !members_[0]->getTarget();
            if (!stepRound(dt))
                return 0;
            current_ = 0;
            if (rounds_ != kEndless)
                --roundsLeft_;
            // Rounds that take no time are spread over frames, or an endless one would hang the game.
            if (!isDone() && wholeRound && dt == atRoundStart)
                return 0;
        }
        return dt;
    }

    bool isDone() const override { return roundsLeft_ == 0; }

    float getDuration() const override
    {
        float round = 0;
        for (const Action* member : members_)
            round += member->getDuration();
        return rounds_ == kEndless ? Action::getDuration() : round * float(rounds_);
    }

private:
    // True when the round is complete.
    bool stepRound(float& dt)
    {
        for (; current_ < members_.size(); ++current_) {
            Action& member = *members_[current_];
            if (!member.getTarget())
                member.start(getTarget());
            if (!stepMember(member, dt) || !member.isDone())
                return false;
        }
        return true;
    }

    unsigned rounds_;
    unsigned roundsLeft_ = 0;
    std::size_t current_ = 0;
};

// Its members side by side, until the longest is done.
class Spawn final : public Combination<Spawn> {
public:
    using Combination::Combination;

    void start(Node* target) override
    {
        Action::start(target);
        for (Action* member : members_)
            member->start(target);
    }

    float step(float dt) override
    {
        float leftOver = dt;
        for (Action* member : members_) {
            float unused = dt;
            if (member->getTarget() && !stepMember(*member, unused))
                return 0;
            leftOver = std::min(leftOver, unused);
        }
        return leftOver;
    }

    bool isDone() const override
    {
        return std::none_of(members_.begin(), members_.end(), [](const Action* member) { return member->getTarget(); });
    }

    float getDuration() const override
    {
        float longest = 0;
        for (const Action* member : members_)
            longest = std::max(longest, member->getDuration());
        return longest;
    }
};

} // namespace

Action* sequence(const std::vector<Action*>& actions)
{
    return make<Sequence>(actions, 1u);
}

Action* spawn(const std::vector<Action*>& actions)
{
    return make<Spawn>(actions);
}

Action* repeat(Action* action, unsigned times)
{
    return make<Sequence>(std::vector{action}, times);
}

Action* forever(Action* action)
{
    return repeat(action, Sequence::kEndless);
}

} // namespace engine::act
