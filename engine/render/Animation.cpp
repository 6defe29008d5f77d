/*
 * Builds animations from sprite frames and keeps named ones in a shared cache. Frames come in
 * directly, by name from the sprite-frame cache or from a picture file, and all pass through
 * addSpriteFrame(), which drops nulls. Animations and the cache retain what they store, while
 * lookups return plain pointers.
 */
#include "engine/render/Animation.h"

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

Animation* Animation::create() {
    return makeAutoreleased<Animation>();
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit) {
    // Autoreleased, so a caller that wants to keep it must retain it.
    Animation* animation = create();
    for (SpriteFrame* frame : frames) {
        animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(delayPerUnit);
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) {
        m_frames.emplace_back(frame);
    }
}

bool Animation::addSpriteFrameWithName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    addSpriteFrame(frame);
    // A null frame was skipped above, so this reports whether anything was added.
    return frame != nullptr;
}

bool Animation::addSpriteFrameWithFileName(const std::string& file) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        return false;
    }
    const Size size = texture->getContentSize();
    // A 64 by 32 texture gives the rectangle (0, 0, 64, 32).
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height)));
    return true;
}

SpriteFrame* Animation::getFrame(size_t index) const {
    return index < m_frames.size() ? m_frames[index].get() : nullptr;
}

AnimationCache& AnimationCache::getInstance() {
    static AnimationCache s_cache;
    return s_cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) {
        // An animation already stored under this name is replaced and its reference released.
        m_animations[name] = animation;
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) {
    m_animations.erase(name);
}

}  // namespace eng
