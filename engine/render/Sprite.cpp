/*
 * Shows one rectangle of a texture as a node. The creators that take a file, frame or texture come
 * down to initWithTexture with a rectangle, which fails on a null texture. Later changes of
 * picture go through setTextureRect, which sets the content size to the rectangle's. The sprite
 * also remembers the last frame it was given, but texture and rectangle decide what draw hands to
 * the context; the frame is checked against them when it is asked for.
 */
#include "engine/render/Sprite.h"

#include "engine/render/Create.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

Sprite* Sprite::create() {
    return finishCreate(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    // An unknown name comes back as null, which initWithSpriteFrame refuses, so the lookup needs
    // no check here.
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

bool Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    return initWithTexture(TextureCache::getInstance().addImage(file));
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithTexture(TextureCache::getInstance().addImage(file), rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !initWithTexture(frame->getTexture(), frame->getRect())) {
        return false;
    }
    // Remembered so that getDisplayFrame can give back this very object instead of making a new
    // one.
    m_frame = frame;
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) {
        return false;
    }
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    // The base step by name: a subclass's own init may call the creators'
    // init calls, which must not come back into it.
    if (!texture || !Sprite::init()) {
        return false;
    }
    m_texture = texture;
    // This call is virtual, so a subclass override already runs during init, with the base set up
    // and m_texture in place.
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        return;
    }
    // m_frame stays as it was; getDisplayFrame finds the mismatch and replaces it.
    m_texture = texture;
    const Size size = texture->getContentSize();
    setTextureRect(Rect(0, 0, size.width, size.height));
}

void Sprite::setTextureRect(const Rect& rect) {
    m_rect = rect;
    setContentSize(rect.size);
}

void Sprite::clearPicture() {
    m_texture = nullptr;
    m_frame = nullptr;
    setTextureRect(Rect());
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        return;
    }
    m_texture = frame->getTexture();
    setTextureRect(frame->getRect());
    m_frame = frame;
}

// Compares the texture object and the rectangle, not the frame's address, so two frames cut from
// the same place both count as shown.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == m_texture.get() && frame->getRect() == m_rect;
}

SpriteFrame* Sprite::getDisplayFrame() {
    if (!m_texture) {
        return nullptr;
    }
    // A remembered frame can be out of date. After a 32 × 32 frame and then setTextureRect with 16
    // × 32, the rectangles differ, so a matching frame is made and kept; further calls return that
    // one until the picture or rectangle changes.
    if (!m_frame || !isFrameDisplayed(m_frame.get())) {
        m_frame = SpriteFrame::createWithTexture(m_texture.get(), m_rect);
    }
    return m_frame.get();
}

void Sprite::draw(DrawContext& ctx, const AffineTransform& world) {
    if (!m_texture) {
        return;
    }
    TextureQuad quad;
    quad.texture = m_texture.get();
    quad.source = m_rect;
    // The picture keeps its rectangle's size; a content size set later moves
    // the anchor and the box, not the picture.
    quad.size = m_rect.size;
    quad.world = world;
    quad.tint = getColor();
    quad.opacity = getDisplayedOpacity();
    quad.flipX = m_flipX;
    quad.flipY = m_flipY;
    quad.blend = m_blend;
    ctx.drawTexture(quad);
}

std::string Sprite::describe() const {
    return m_texture ? m_texture->getPath() : std::string();
}

}  // namespace eng
