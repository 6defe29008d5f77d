#include "engine/actions/Legs.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "engine/actions/Animate.h"
#include "engine/core/Node.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

namespace {
// As RepeatForever: rounds of frames restarted within one step at most.
constexpr int kMaxRoundsPerStep = 1000;
}  // namespace

Legs* Legs::create() {
    return makeAutoreleased<Legs>();
}

bool Legs::init() {
    return initWithDuration(0.f);
}

void Legs::clear() {
    m_count = 0;
    m_duration = 0.f;
}

void Legs::setFrames(Animation* frames) {
    if (frames == m_frames.get()) {
        return;
    }
    m_frames = frames;
    const float seconds = frames != nullptr ? frames->getDuration() : 0.f;
    m_roundSeconds = seconds > 0.f ? seconds : 0.f;
}

void Legs::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_index = 0;
    m_legStarted = false;
    m_legElapsed = 0.0;
    m_roundElapsed = 0.0;
    m_frameShown = -1;
    // Whether a node is a sprite follows from its type: looked up once for
    // each type that this action is run on in turn (a node that flies often
    // costs no cast per flight).
    const std::type_info* type = target != nullptr ? &typeid(*target) : nullptr;
    if (type != m_castType) {
        m_castType = type;
        m_onSprite = dynamic_cast<Sprite*>(target) != nullptr;
    }
    if (m_onSprite && m_frames && m_frames->getRestoreOriginalFrame()) {
        m_originalFrame = static_cast<Sprite*>(target)->getDisplayFrame();
    } else if (m_originalFrame) {
        m_originalFrame = nullptr;
    }
}

void Legs::stop() {
    if (m_target != nullptr && m_onSprite && m_originalFrame) {
        static_cast<Sprite*>(m_target)->setDisplayFrame(m_originalFrame.get());
    }
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

void Legs::step(float dt) {
    m_elapsed += dt;
    stepFrames(dt);
    stepLegs(dt);
}

bool Legs::roundDone() const {
    return m_roundElapsed >= static_cast<double>(m_roundSeconds) - kEndTolerance;
}

// The frame for the round's time (Animate's at that progress), set when it
// changes.
void Legs::showFrame() {
    const size_t count = m_frames->getFrameCount();
    if (count == 0) {
        return;
    }
    const double seconds = static_cast<double>(m_roundSeconds);
    const float t =
        roundDone()
            ? 1.f
            : static_cast<float>(std::clamp(seconds > 0.0 ? m_roundElapsed / seconds : 1.0, 0.0, 1.0));
    const long index = Animate::frameIndex(t, count);
    if (index != m_frameShown) {
        m_frameShown = index;
        static_cast<Sprite*>(m_target)->setDisplayFrame(m_frames->getFrame(static_cast<size_t>(index)));
    }
}

void Legs::stepFrames(float dt) {
    if (!m_frames || !m_onSprite || m_target == nullptr) {
        return;
    }
    m_roundElapsed += dt;
    showFrame();
    for (int rounds = 0; roundDone(); ++rounds) {
        const double leftover = std::max(0.0, m_roundElapsed - static_cast<double>(m_roundSeconds));
        m_roundElapsed = 0.0;
        m_frameShown = -1;
        // A round without length would never use its time up: once a step.
        if (rounds + 1 >= kMaxRoundsPerStep || m_roundSeconds <= static_cast<float>(kEndTolerance)) {
            return;
        }
        // The round restarts with what was left, in the step's precision.
        m_roundElapsed += static_cast<float>(leftover);
        showFrame();
    }
}

void Legs::stepLegs(float dt) {
    double remaining = std::max(0.0, static_cast<double>(dt));
    while (m_index < m_count && m_target != nullptr) {
        const Leg& leg = m_legs[m_index];
        const Kind kind = m_kinds[m_index];
        if (!m_legStarted) {
            m_legStarted = true;
            m_legElapsed = 0.0;
            m_start = m_target->getPosition();
            m_delta = leg.to - m_start;
        }
        const float legStep = static_cast<float>(remaining);
        if (kind == Kind::Call) {
            remaining = legStep > 0.f ? legStep : 0.0;
            if (m_call) {
                m_call(m_target, leg.tag);  // may stop this action (and unbind its target)
            }
        } else {
            m_legElapsed += legStep;
            const double seconds = static_cast<double>(leg.seconds);
            const bool done = m_legElapsed >= seconds - kEndTolerance;
            if (kind == Kind::Move) {
                const float t = done ? 1.f
                                     : static_cast<float>(std::clamp(
                                           seconds > 0.0 ? m_legElapsed / seconds : 1.0, 0.0, 1.0));
                m_target->setPosition(t >= 1.f ? m_start + m_delta : m_start + m_delta * t);
            }
            if (!done) {
                return;
            }
            remaining = std::max(0.0, m_legElapsed - seconds);
        }
        m_legStarted = false;
        ++m_index;
    }
}

}  // namespace eng
