// A cheap flight for many small sprites: a short, fixed list of legs (waits,
// moves to a point, calls) played one after another and, beside them, an
// animation played round and round, as one action with no actions inside.
//
// It keeps the timing of the composed form it stands for, a
// RepeatForever(Animate) run first and a Sequence of DelayTime, MoveTo and
// CallFunc run after it on the same node: every wait and move takes the frame
// time until it ends, a call takes none, and what is left of a step goes on
// to the next leg or the next round of frames; a move starts from where the
// node is when its leg begins. Frames are shown only on a Sprite. The action
// is done after its last leg; the frames stop with it.
//
// One Legs can fly again: clear() and add new legs, then run it once more.
// Its frames and call-back are kept across flights, so a node that flies
// often makes no allocation per flight.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <utility>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Animation;
class SpriteFrame;

class Legs final : public ActionInterval {
public:
    static constexpr size_t kMaxLegs = 8;
    // What a call leg runs: the node and the leg's tag.
    using Call = std::function<void(Node* target, int tag)>;

    static Legs* create();
    bool init();

    // No legs (the frames and the call-back stay).
    void clear();
    // Played round and round beside the legs; null for none.
    void setFrames(Animation* frames);
    Animation* getFrames() const { return m_frames.get(); }
    void setCall(Call call) { m_call = std::move(call); }

    // Each adds a leg at the end; false when the list is full. Negative
    // seconds count as none. (Inline: a node that flies often plans its
    // legs anew for every flight.)
    bool addWait(float seconds) { return add(Kind::Wait, seconds, Vec2(), 0); }
    bool addMoveTo(float seconds, const Vec2& to) { return add(Kind::Move, seconds, to, 0); }
    bool addCall(int tag) { return add(Kind::Call, 0.f, Vec2(), tag); }

    size_t getLegCount() const { return m_count; }

    bool isDone() const override { return m_index >= m_count; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

private:
    enum class Kind : uint8_t { Wait, Move, Call };
    struct Leg {
        Vec2 to;
        float seconds = 0.f;
        int tag = 0;
    };
    static_assert(sizeof(Leg) == 16, "a leg fills a quarter of a cache line");

    bool add(Kind kind, float seconds, const Vec2& to, int tag) {
        if (m_count >= kMaxLegs) {
            return false;
        }
        m_kinds[m_count] = kind;
        Leg& leg = m_legs[m_count++];
        leg.seconds = seconds > 0.f ? seconds : 0.f;
        leg.to = to;
        leg.tag = tag;
        m_duration += leg.seconds;
        return true;
    }
    bool roundDone() const;
    void showFrame();
    void stepFrames(float dt);
    void stepLegs(float dt);

    // What every step reads comes first: the run, the frames, then the legs.
    size_t m_index = 0;
    size_t m_count = 0;
    double m_legElapsed = 0.0;
    Vec2 m_start;
    Vec2 m_delta;
    bool m_legStarted = false;
    bool m_onSprite = false;
    std::array<Kind, kMaxLegs> m_kinds{};
    double m_roundElapsed = 0.0;
    long m_frameShown = -1;
    float m_roundSeconds = 0.f;
    Retained<Animation> m_frames;
    std::array<Leg, kMaxLegs> m_legs{};

    Call m_call;
    const std::type_info* m_castType = nullptr;  // the type m_onSprite was found for
    Retained<SpriteFrame> m_originalFrame;
};

}  // namespace eng
