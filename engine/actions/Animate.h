// Frame animation on a sprite: at progress t the sprite shows frame
// floor(t × count) (the last one at the end), each frame lasting the
// animation's delay. When the animation asks for it, the frame the sprite
// had at the start is put back when the action ends or is stopped.
#pragma once

#include <cstddef>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

namespace eng {

class Animation;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // Null for a null animation.
    static Animate* create(Animation* animation);
    // The frame shown at progress t of `count` frames: floor(t × count),
    // kept within 0..count-1 (count above 0).
    static long frameIndex(float t, size_t count);
    bool init(Animation* animation);
    ~Animate() override;

    // The target must be a Sprite; any other node is left alone (logged).
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* reverse() const override;

    Animation* getAnimation() const { return m_animation; }

private:
    Animation* m_animation = nullptr;  // retained
    Retained<SpriteFrame> m_originalFrame;
    long m_lastIndex = -1;
    bool m_isSprite = false;
};

}  // namespace eng
