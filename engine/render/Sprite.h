// A node that shows a rectangle of a picture. Its content size is the
// rectangle's size; flips mirror only the picture, not children, anchor or
// hit box. Default anchor: the centre.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/render/DrawContext.h"

namespace eng {

class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    // An empty sprite (no picture, size zero) to be given one later.
    static Sprite* create();
    // Null when the picture cannot be had (strict mode, undecodable file).
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null when the frame is not in the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture);
    bool initWithTexture(Texture* texture, const Rect& rect);

    // Null changes nothing; otherwise the rectangle becomes the whole picture.
    virtual void setTexture(Texture* texture);
    Texture* getTexture() const { return m_texture.get(); }
    // Pixels of the picture, top-left origin; also sets the content size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_rect; }
    // Back to no picture, as an empty sprite: nothing drawn, rectangle and
    // content size zero, no frame.
    void clearPicture();

    // Picture and rectangle of the frame; the content size becomes its size.
    virtual void setDisplayFrame(SpriteFrame* frame);
    void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }
    // The frame now shown (the one set, or one made for the current picture
    // and rectangle); null without a picture.
    SpriteFrame* getDisplayFrame();
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    void setBlendMode(BlendMode mode) { m_blend = mode; }
    BlendMode getBlendMode() const { return m_blend; }

    void draw(DrawContext& ctx, const AffineTransform& world) override;
    std::string describe() const override;

protected:
    Sprite() = default;

private:
    Retained<Texture> m_texture;
    Retained<SpriteFrame> m_frame;  // the frame last shown, while it matches
    Rect m_rect;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendMode m_blend = BlendMode::Normal;
};

}  // namespace eng
