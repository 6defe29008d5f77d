// Frame animations: a list of sprite frames shown for a fixed delay each, and
// the shared store of named animations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class SpriteFrame;

class Animation : public Ref {
public:
    Animation() = default;

    static Animation* create();
    // Null frames are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit);
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* frame);
    // By name from the sprite-frame cache; false (nothing added) when absent.
    bool addSpriteFrameWithName(const std::string& name);
    // The whole picture of a file as one frame; false when it does not load.
    bool addSpriteFrameWithFileName(const std::string& file);

    const std::vector<Retained<SpriteFrame>>& getFrames() const { return m_frames; }
    size_t getFrameCount() const { return m_frames.size(); }
    SpriteFrame* getFrame(size_t index) const;

    void setDelayPerUnit(float delay) { m_delay = delay; }
    float getDelayPerUnit() const { return m_delay; }
    float getDuration() const { return m_delay * float(m_frames.size()); }
    // Whether the sprite gets its first frame back when the animation ends.
    void setRestoreOriginalFrame(bool restore) { m_restore = restore; }
    bool getRestoreOriginalFrame() const { return m_restore; }

private:
    std::vector<Retained<SpriteFrame>> m_frames;
    float m_delay = 0.f;
    bool m_restore = false;
};

class AnimationCache {
public:
    static AnimationCache& getInstance();

    void addAnimation(Animation* animation, const std::string& name);
    // Null when absent.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    // Drops every animation.
    void purge() { m_animations.clear(); }
    size_t animationCount() const { return m_animations.size(); }

private:
    std::map<std::string, Retained<Animation>> m_animations;
};

}  // namespace eng
