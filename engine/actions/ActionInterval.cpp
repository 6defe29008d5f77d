/*
 * Changes node properties over time and runs other actions in order, together or repeatedly. The
 * simple kinds read the node's state in startWithTarget() and work out the new value in update(t)
 * from that start, not from the previous frame, so rounding doesn't build up. The containers turn
 * both step() and an eased update() into advance(), which steps the contained actions and passes
 * unused time on through leftover(). A contained action is started, stepped until isDone(), and
 * then stopped. Since a step may end up stopping the container itself, m_target is tested again
 * afterwards.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace eng {

namespace {

constexpr const char* kTag = "Action";
// A repeat-forever restarts its action at most this often in one step; a
// backlog beyond it (a huge dt over a tiny action) is dropped.
constexpr int kMaxRestartsPerStep = 1000;
// Added to the remaining time when an eased container is pushed to its end,
// so that every element finishes despite rounding.
constexpr double kFinishMargin = 1.0;

template <class T, class... Args>
T* make(Args&&... args) {
    return makeAutoreleased<T>(std::forward<Args>(args)...);
}

// Rounds before clamping, so 127.5 gives 128. Values outside the range stick at the nearer end
// instead of wrapping in the cast: -20 gives 0 and 300 gives 255.
uint8_t clampByte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The difference is signed, so falling values work too: from 200 to 100 at t 0.25 is 200 - 25 =
// 175. A t outside 0..1 runs past the ends, but the clamp keeps the result a valid byte.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return clampByte(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t);
}

// The comparison is exact, so two axes that differ by no more than a rounding error still take the
// per-axis path.
void setRotations(Node* node, float x, float y) {
    if (x == y) {
        node->setRotation(x);
    } else {
        node->setRotationX(x);
        node->setRotationY(y);
    }
}

// One coordinate of a cubic bezier: a at t 0, d at t 1, with b and c pulling the curve between
// them. The four weights add up to 1; at t 0.5 they are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

// The whole list is checked before the first retain, so on failure no reference has been taken and
// the caller has nothing to undo. An action listed twice is retained twice, which releaseAll()
// matches.
bool retainAll(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            ENG_LOGE(kTag, "a null action in a sequence or spawn");
            return false;
        }
    }
    for (FiniteTimeAction* a : actions) {
        a->retain();
    }
    return true;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) {
        a->release();
    }
    actions.clear();
}

// Reversed copies of the actions, or an empty list when one has no reverse.
std::vector<FiniteTimeAction*> reversedAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : actions) {
        // The cast also gives null for a null reverse, so one test covers both an action without a
        // reverse and one whose reverse isn't finite.
        auto* r = dynamic_cast<FiniteTimeAction*>(a->reverse());
        if (!r) {
            return {};
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace

// ---- Move -------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return make<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    initWithDuration(duration);
    m_delta = delta;
    return true;
}

// The start is read here and not in init(), so an action later in a sequence begins where the
// earlier ones left the node.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveBy::update(float t) {
    if (m_target) {
        // Any t of 1 or more lands on the full delta, which cuts off an overshoot past the end. A
        // t below 0 still moves the node backwards from its start.
        m_target->setPosition(t >= 1.0f ? m_start + m_delta : m_start + m_delta * t);
    }
}

Action* MoveBy::reverse() const {
    return MoveBy::create(m_duration, -m_delta);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return make<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    initWithDuration(duration);
    m_end = position;
    return true;
}

// The base call has to come first because it sets m_start. With the delta known, MoveBy::update()
// does the rest: from (10, 0) to (50, 20) the delta is (40, 20).
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    m_delta = m_end - m_start;
}

// ---- Scale ------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return make<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return make<ScaleTo>(duration, scaleX, scaleY);
}

// These are target scales for ScaleTo, but ScaleBy shares this init() and keeps its factors in the
// same two fields.
bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    initWithDuration(duration);
    m_endX = scaleX;
    m_endY = scaleY;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float t) {
    if (!m_target) {
        return;
    }
    if (t >= 1.0f) {
        m_target->setScale(m_startX + m_deltaX, m_startY + m_deltaY);
    } else {
        m_target->setScale(m_startX + m_deltaX * t, m_startY + m_deltaY * t);
    }
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return make<ScaleBy>(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return make<ScaleBy>(duration, scaleX, scaleY);
}

// ScaleTo works out its deltas as if the factors were target scales, so they are replaced here
// once the start is known. A start of 2 with a factor of 3 gives a delta of 2 * 3 - 2 = 4 and a
// final scale of 6.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    m_deltaX = m_startX * m_endX - m_startX;
    m_deltaY = m_startY * m_endY - m_startY;
}

// Undoes the scaling with the inverse factors, so 4 becomes 0.25. A factor of 0 has no inverse;
// the null result then makes an enclosing sequence or spawn irreversible as well.
Action* ScaleBy::reverse() const {
    if (m_endX == 0.0f || m_endY == 0.0f) {
        return nullptr;
    }
    return ScaleBy::create(m_duration, 1.0f / m_endX, 1.0f / m_endY);
}

// ---- Rotate -----------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    return make<RotateTo>(duration, degrees, degrees);
}

RotateTo* RotateTo::create(float duration, float degreesX, float degreesY) {
    return make<RotateTo>(duration, degreesX, degreesY);
}

bool RotateTo::init(float duration, float degreesX, float degreesY) {
    initWithDuration(duration);
    m_endX = degreesX;
    m_endY = degreesY;
    return true;
}

// The final angle may differ from the requested one by whole turns. From 350 to 10 the difference
// is -340 and its remainder 20, so the node finishes at 370, the same heading as 10 but another
// number.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getRotationX();
    m_startY = target->getRotationY();
    // The shorter way round: a turn of at most 180 degrees either side.
    m_deltaX = static_cast<float>(std::remainder(static_cast<double>(m_endX) - m_startX, 360.0));
    m_deltaY = static_cast<float>(std::remainder(static_cast<double>(m_endY) - m_startY, 360.0));
}

void RotateTo::update(float t) {
    if (!m_target) {
        return;
    }
    if (t >= 1.0f) {
        setRotations(m_target, m_startX + m_deltaX, m_startY + m_deltaY);
    } else {
        setRotations(m_target, m_startX + m_deltaX * t, m_startY + m_deltaY * t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return make<RotateBy>(duration, degrees, degrees);
}

RotateBy* RotateBy::create(float duration, float degreesX, float degreesY) {
    return make<RotateBy>(duration, degreesX, degreesY);
}

bool RotateBy::init(float duration, float degreesX, float degreesY) {
    initWithDuration(duration);
    m_angleX = degreesX;
    m_angleY = degreesY;
    return true;
}

// Unlike RotateTo, no remainder is taken, so turns beyond 180 degrees are made in full and in the
// direction of their sign.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getRotationX();
    m_startY = target->getRotationY();
}

void RotateBy::update(float t) {
    if (!m_target) {
        return;
    }
    if (t >= 1.0f) {
        setRotations(m_target, m_startX + m_angleX, m_startY + m_angleY);
    } else {
        setRotations(m_target, m_startX + m_angleX * t, m_startY + m_angleY * t);
    }
}

Action* RotateBy::reverse() const {
    return RotateBy::create(m_duration, -m_angleX, -m_angleY);
}

// ---- Fade -------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return make<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    initWithDuration(duration);
    m_to = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (m_target) {
        m_target->setOpacity(t >= 1.0f ? m_to : lerpByte(m_from, m_to, t));
    }
}

FadeIn* FadeIn::create(float duration) {
    return make<FadeIn>(duration);
}

void FadeIn::startWithTarget(Node* target) {
    // A fade in always starts from transparent, whatever the opacity was.
    target->setOpacity(0);
    // This has to follow the reset to 0, because FadeTo reads the current opacity as the value to
    // fade from.
    FadeTo::startWithTarget(target);
}

Action* FadeIn::reverse() const {
    return FadeOut::create(m_duration);
}

FadeOut* FadeOut::create(float duration) {
    return make<FadeOut>(duration);
}

// The reverse ends at 255 even when this fade began from a lower opacity, since the value at the
// start isn't carried over.
Action* FadeOut::reverse() const {
    return FadeIn::create(m_duration);
}

// ---- Tint -------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return make<TintTo>(duration, Color3B(red, green, blue));
}

bool TintTo::init(float duration, const Color3B& to) {
    initWithDuration(duration);
    m_to = to;
    return true;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) {
        return;
    }
    if (t >= 1.0f) {
        m_target->setColor(m_to);
        return;
    }
    m_target->setColor(
        Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t), lerpByte(m_from.b, m_to.b, t)));
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    return make<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    initWithDuration(duration);
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return true;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B c = target->getColor();
    m_fromR = c.r;
    m_fromG = c.g;
    m_fromB = c.b;
}

// The clamp applies to the output, not to the stored amounts. Red 200 with a delta of 100 reaches
// 255 at t 0.55 and stays there for the rest of the action.
void TintBy::update(float t) {
    if (m_target) {
        m_target->setColor(Color3B(clampByte(m_fromR + m_deltaR * t), clampByte(m_fromG + m_deltaG * t),
                                   clampByte(m_fromB + m_deltaB * t)));
    }
}

Action* TintBy::reverse() const {
    // Negating an int16_t promotes it to int, hence the casts back.
    return TintBy::create(m_duration, static_cast<int16_t>(-m_deltaR), static_cast<int16_t>(-m_deltaG),
                          static_cast<int16_t>(-m_deltaB));
}

// ---- Blink ------------------------------------------------------------------

Blink* Blink::create(float duration, int times) {
    return make<Blink>(duration, times);
}

// A negative count becomes 0, which update() tests before it divides by the count. Such an action
// waits out its duration without blinking.
bool Blink::init(float duration, int times) {
    initWithDuration(duration);
    m_times = std::max(times, 0);
    return true;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

void Blink::update(float t) {
    if (!m_target || m_times == 0) {
        return;
    }
    // Each blink: hidden for the first half of its slice, shown for the second.
    const float slice = 1.0f / static_cast<float>(m_times);
    // With 2 blinks a slice is 0.5 long. At t 0.6 the second slice is 0.1 old, so the node is
    // hidden; at t 0.8 it is 0.3 old, past the middle at 0.25, so the node is shown.
    const float within = std::fmod(t, slice);
    m_target->setVisible(within > slice / 2.0f);
}

// The last update can leave the node hidden, so the saved visibility is put back while m_target is
// still set. A restart needs this stop() first, or startWithTarget() would save a state from the
// middle of a blink as the original.
void Blink::stop() {
    if (m_target) {
        m_target->setVisible(m_originalVisible);
    }
    ActionInterval::stop();
}

Action* Blink::reverse() const {
    return Blink::create(m_duration, m_times);
}

// ---- Jump -------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return make<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    initWithDuration(duration);
    m_delta = delta;
    m_height = height;
    m_jumps = std::max(jumps, 0);
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void JumpBy::update(float t) {
    if (!m_target) {
        return;
    }
    if (t >= 1.0f) {
        m_target->setPosition(m_start + m_delta);
        return;
    }
    // Splits the move into m_jumps equal arcs; phase is how far the current arc has got, from 0 up
    // to but not including 1.
    const float phase = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
    // A parabola that is 0 at both ends of an arc and m_height in its middle, where 4 * 0.5 * 0.5
    // = 1. With 2 jumps of height 50, t 0.25 gives phase 0.5 and a lift of 50. With no jumps the
    // phase stays 0 and the path is a straight line.
    const float lift = m_height * 4.0f * phase * (1.0f - phase);
    m_target->setPosition(m_start + Vec2(m_delta.x * t, m_delta.y * t + lift));
}

// The height keeps its sign, so the way back arcs to the same side as the way out.
Action* JumpBy::reverse() const {
    return JumpBy::create(m_duration, -m_delta, m_height, m_jumps);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    JumpTo* action = make<JumpTo>(duration, position, height, jumps);
    if (action) {
        // JumpBy::init() has stored the position as a delta, which doesn't fit a node away from
        // the origin. Keeping the target here lets startWithTarget() replace that delta once the
        // start is known.
        action->m_end = position;
    }
    return action;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    m_delta = m_end - m_start;
}

// ---- Bezier -----------------------------------------------------------------

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return make<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    initWithDuration(duration);
    m_config = config;
    return true;
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void BezierBy::update(float t) {
    if (!m_target) {
        return;
    }
    const BezierConfig& c = m_config;
    // The first value is 0 because the configuration is relative to the start position, which is
    // added back below.
    const float x = bezierAt(0.0f, c.controlPoint1.x, c.controlPoint2.x, c.endPosition.x, t);
    const float y = bezierAt(0.0f, c.controlPoint1.y, c.controlPoint2.y, c.endPosition.y, t);
    m_target->setPosition(t >= 1.0f ? m_start + c.endPosition : m_start + Vec2(x, y));
}

Action* BezierBy::reverse() const {
    // Follows the same curve from its far end. Points become relative to the old end, and the
    // control points swap because the later one is now met first. An end of (100, 0) with controls
    // (20, 50) and (80, 50) becomes (-100, 0) with (-20, 50) and (-80, 50).
    BezierConfig r;
    r.endPosition = -m_config.endPosition;
    r.controlPoint1 = m_config.controlPoint2 - m_config.endPosition;
    r.controlPoint2 = m_config.controlPoint1 - m_config.endPosition;
    return BezierBy::create(m_duration, r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return make<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    BezierBy::init(duration, config);
    m_absolute = config;
    return true;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // The relative points are rebuilt from m_absolute at each start, so running the action again
    // doesn't subtract a start position twice. m_start comes from the base call above.
    m_config.endPosition = m_absolute.endPosition - m_start;
    m_config.controlPoint1 = m_absolute.controlPoint1 - m_start;
    m_config.controlPoint2 = m_absolute.controlPoint2 - m_start;
}

// ---- Delay ------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    return make<DelayTime>(duration);
}

// A delay has no direction, so an equal delay stands for its reverse and a reversed sequence keeps
// its pauses.
Action* DelayTime::reverse() const {
    return DelayTime::create(m_duration);
}

// ---- Containers -------------------------------------------------------------

void ActionContainer::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Cleared at each start, so a container that is run again, for example by Repeat, counts its
    // time from 0.
    m_clock = 0.0;
    m_leftover = 0.0;
}

// Goes round update(t): the real dt reaches the contained actions, so time past the end can be
// measured and handed on instead of being cut off at t 1.
void ActionContainer::step(float dt) {
    m_elapsed += dt;
    advance(dt);
}

// Turns the eased progress into seconds and runs the difference from m_clock: with a duration of 4
// and a clock of 1, t 0.5 advances by 1 second. If the ease moves back, the difference is negative
// and counts as 0, so the contained actions wait until t catches up with the clock.
void ActionContainer::update(float t) {
    if (t >= 1.0f) {
        advance(std::max(0.0, static_cast<double>(m_duration) - m_clock) + kFinishMargin);
        // What is left over includes the added margin, which isn't real time and must not be
        // handed to a following action.
        m_leftover = 0.0;
        return;
    }
    advance(static_cast<double>(t) * m_duration - m_clock);
}

// ---- Sequence ---------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return make<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!retainAll(actions)) {
        return false;
    }
    // Assigned after the retains, so when init() fails the destructor finds an empty list and
    // releases nothing.
    m_actions = actions;
    float total = 0.0f;
    for (FiniteTimeAction* a : m_actions) {
        total += a->getDuration();
    }
    initWithDuration(total);
    return true;
}

Sequence::~Sequence() {
    releaseAll(m_actions);
}

// Judged by the place in the list, not by elapsed time, so rounding in the summed duration can't
// end the sequence before its last action has finished. An empty sequence is done at once.
bool Sequence::isDone() const {
    return m_index >= m_actions.size();
}

void Sequence::startWithTarget(Node* target) {
    ActionContainer::startWithTarget(target);
    m_index = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    if (m_index < m_actions.size() && m_currentStarted) {
        // Cleared before the call, so a nested stop() coming from inside it doesn't stop the same
        // action twice.
        m_currentStarted = false;
        m_actions[m_index]->stop();
    }
    ActionInterval::stop();
}

// Runs the current action and, as long as actions end, gives what is left of the time to the next
// one. With actions of 0.2 and 0.5 seconds, a step of 0.3 finishes the first and puts the second
// 0.1 in.
void Sequence::advance(double dt) {
    double remaining = std::max(0.0, dt);
    m_clock += remaining;
    while (m_index < m_actions.size()) {
        Node* target = m_target;
        if (!target) {
            return;  // stopped inside an element's step
        }
        FiniteTimeAction* current = m_actions[m_index];
        if (!m_currentStarted) {
            current->startWithTarget(target);
            m_currentStarted = true;
        }
        current->step(static_cast<float>(remaining));
        // Without a target the step has stopped this sequence, and stop() has already dealt with
        // the current action. An action that isn't done has taken the whole step, so nothing
        // remains to hand on.
        if (!m_target || !current->isDone()) {
            return;
        }
        remaining = current->leftover();
        m_currentStarted = false;
        current->stop();
        ++m_index;
        // Overwritten after each finished action, so in the end it holds the time the last one
        // didn't use.
        m_leftover = remaining;
    }
}

Action* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed = reversedAll(m_actions);
    // reversedAll() returns an empty list on failure, so comparing sizes tells that apart from an
    // empty sequence, which has a valid empty reverse.
    if (reversed.size() != m_actions.size()) {
        return nullptr;
    }
    // The order has to turn round as well: a move followed by a fade is undone by reversing the
    // fade first and the move second.
    std::reverse(reversed.begin(), reversed.end());
    return Sequence::create(reversed);
}

// ---- Spawn ------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return make<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!retainAll(actions)) {
        return false;
    }
    m_actions = actions;
    float longest = 0.0f;
    for (FiniteTimeAction* a : m_actions) {
        longest = std::max(longest, a->getDuration());
    }
    initWithDuration(longest);
    // One flag for each action, false until startWithTarget(), so a spawn that hasn't been started
    // counts as done.
    m_running.assign(m_actions.size(), false);
    return true;
}

Spawn::~Spawn() {
    releaseAll(m_actions);
}

bool Spawn::isDone() const {
    return std::none_of(m_running.begin(), m_running.end(), [](bool r) { return r; });
}

void Spawn::startWithTarget(Node* target) {
    ActionContainer::startWithTarget(target);
    for (size_t i = 0; i < m_actions.size(); ++i) {
        m_running[i] = true;
        m_actions[i]->startWithTarget(target);
    }
}

// Actions that ended earlier were stopped in advance(); their cleared flags keep them from being
// stopped a second time.
void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_running[i]) {
            m_running[i] = false;
            m_actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

// The running actions share the same stretch of time, so each is stepped by the full delta and not
// by what another left over.
void Spawn::advance(double dt) {
    const double delta = std::max(0.0, dt);
    m_clock += delta;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_running[i]) {
            continue;
        }
        m_actions[i]->step(static_cast<float>(delta));
        if (!m_target) {
            return;  // stopped inside the step
        }
        if (m_actions[i]->isDone()) {
            m_running[i] = false;
            m_actions[i]->stop();
        }
    }
    if (isDone()) {
        // Measured on the spawn's own clock: a duration of 2 and a clock of 2.3 leave 0.3. The
        // lower bound covers actions that finish slightly early through rounding.
        m_leftover = std::max(0.0, m_clock - static_cast<double>(m_duration));
    }
}

Action* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed = reversedAll(m_actions);
    if (reversed.size() != m_actions.size()) {
        return nullptr;
    }
    // The list order is kept, since the actions run side by side.
    return Spawn::create(reversed);
}

// ---- Repeat -----------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return make<Repeat>(action, times);
}

// A count of 0 is accepted: the duration is 0, the inner action isn't started, and isDone() is
// true from the beginning.
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ENG_LOGE(kTag, "repeat of a null action");
        return false;
    }
    action->retain();
    m_inner = action;
    m_times = times;
    initWithDuration(action->getDuration() * static_cast<float>(times));
    return true;
}

Repeat::~Repeat() {
    if (m_inner) {
        m_inner->release();
    }
}

bool Repeat::isDone() const {
    return m_done >= m_times;
}

void Repeat::startWithTarget(Node* target) {
    ActionContainer::startWithTarget(target);
    m_done = 0;
    m_innerRunning = m_times > 0;
    if (m_innerRunning) {
        m_inner->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (m_innerRunning) {
        m_innerRunning = false;
        m_inner->stop();
    }
    ActionInterval::stop();
}

// One step may finish several runs. With an inner action of 0.5 seconds, 3 times and a step of
// 1.2, the first run leaves 0.7, the second leaves 0.2, and the third is 0.2 in when the call
// returns.
void Repeat::advance(double dt) {
    double remaining = std::max(0.0, dt);
    m_clock += remaining;
    while (m_innerRunning) {
        m_inner->step(static_cast<float>(remaining));
        if (!m_target || !m_inner->isDone()) {
            return;
        }
        remaining = m_inner->leftover();
        m_innerRunning = false;
        m_inner->stop();
        // After the last run the inner action stays stopped, and the time it left becomes the
        // leftover of the repeat as a whole.
        if (++m_done >= m_times) {
            m_leftover = remaining;
            return;
        }
        // Stopping the inner action may have stopped this repeat too, and a restart needs a
        // target.
        if (!m_target) {
            return;
        }
        m_inner->startWithTarget(m_target);
        m_innerRunning = true;
    }
}

Action* Repeat::reverse() const {
    auto* r = dynamic_cast<FiniteTimeAction*>(m_inner->reverse());
    return r ? Repeat::create(r, m_times) : nullptr;
}

// ---- RepeatForever ----------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return make<RepeatForever>(action);
}

// RepeatForever is a plain Action and not a finite one, so the parameter types keep it out of
// sequences, spawns and repeats, which need an end.
bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        ENG_LOGE(kTag, "repeat forever of a null action");
        return false;
    }
    action->retain();
    m_inner = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (m_inner) {
        m_inner->release();
    }
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    // The base stop comes last because the inner action is stopped only while a target is set; a
    // later stop() then leaves the inner action alone.
    if (m_target) {
        m_inner->stop();
    }
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!m_target) {
        return;
    }
    m_inner->step(dt);
    for (int restarts = 0; m_target && m_inner->isDone(); ++restarts) {
        const double leftover = m_inner->leftover();
        m_inner->stop();
        if (!m_target) {
            return;
        }
        // Restarted before the limits below are tested, so an early return leaves the inner action
        // started and ready for the next step.
        m_inner->startWithTarget(m_target);
        // A zero-length action would never use its time up: once per step.
        if (restarts + 1 >= kMaxRestartsPerStep ||
            m_inner->getDuration() <= static_cast<float>(ActionInterval::kEndTolerance)) {
            return;
        }
        // An action of 0.1 seconds given a step of 0.25 ends twice, leaving 0.15 and then 0.05,
        // and is 0.05 into its third run when the loop stops.
        m_inner->step(static_cast<float>(leftover));
    }
}

// The reverse of the inner action has to be an interval action, as init() takes no other kind;
// otherwise the result is null.
Action* RepeatForever::reverse() const {
    auto* r = dynamic_cast<ActionInterval*>(m_inner->reverse());
    return r ? RepeatForever::create(r) : nullptr;
}

}  // namespace eng
