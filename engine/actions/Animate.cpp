/*
 * Plays an animation's frames on a sprite. startWithTarget() checks the node's type and may save
 * its current frame, update() turns progress into a frame index and sets the frame when that
 * changes, and stop() puts the saved frame back.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

Animate* Animate::create(Animation* animation) {
    return makeAutoreleased<Animate>(animation);
}

long Animate::frameIndex(float t, size_t count) {
    // With 4 frames, t = 0.5 gives index 2; t = 1 gives 4, which the clamp brings back to 3.
    const double scaled = std::floor(static_cast<double>(t) * static_cast<double>(count));
    return std::clamp(static_cast<long>(scaled), 0L, static_cast<long>(count) - 1);
}

bool Animate::init(Animation* animation) {
    if (!animation) {
        ENG_LOGE("Action", "animate without an animation");
        return false;
    }
    animation->retain();
    m_animation = animation;
    initWithDuration(animation->getDuration());
    return true;
}

Animate::~Animate() {
    if (m_animation) {
        m_animation->release();
    }
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update() sets one even when the action is run again.
    m_lastIndex = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    m_isSprite = sprite != nullptr;
    if (!sprite) {
        ENG_LOGW("Action", "animate on a node that is not a sprite; nothing shown");
        return;
    }
    m_originalFrame = m_animation->getRestoreOriginalFrame() ? sprite->getDisplayFrame() : nullptr;
}

void Animate::update(float t) {
    const size_t count = m_animation->getFrameCount();
    // m_isSprite is what makes the static_cast below valid.
    if (!m_target || !m_isSprite || count == 0) {
        return;
    }
    const long index = frameIndex(t, count);
    if (index != m_lastIndex) {
        m_lastIndex = index;
        static_cast<Sprite*>(m_target)->setDisplayFrame(m_animation->getFrame(static_cast<size_t>(index)));
    }
}

void Animate::stop() {
    if (m_target && m_isSprite && m_animation->getRestoreOriginalFrame() && m_originalFrame) {
        static_cast<Sprite*>(m_target)->setDisplayFrame(m_originalFrame.get());
    }
    // Dropped after use, so a second stop() does not restore the frame again.
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

Action* Animate::reverse() const {
    std::vector<SpriteFrame*> frames;
    // Only the frame order is turned round; the delay and the restore setting carry over.
    for (auto it = m_animation->getFrames().rbegin(); it != m_animation->getFrames().rend(); ++it) {
        frames.push_back(it->get());
    }
    Animation* reversed = Animation::createWithSpriteFrames(frames, m_animation->getDelayPerUnit());
    if (!reversed) {
        return nullptr;
    }
    reversed->setRestoreOriginalFrame(m_animation->getRestoreOriginalFrame());
    return Animate::create(reversed);
}

}  // namespace eng
