// A picture stretched in nine pieces: corners keep their size, edges stretch
// one way, the centre both. The cap insets name the centre rectangle (x, y,
// w, h) inside the source rectangle (top-left origin); zero insets take the
// centre third. The preferred size is the content size and may be set at any
// time, 0 included; when it is smaller than the caps, the caps shrink in
// proportion. Default anchor: the centre.
#pragma once

#include <array>
#include <string>

#include "engine/core/Node.h"

namespace eng {

class SpriteFrame;
class Texture;

// One piece: where it comes from (texture pixels, top-left origin) and where
// it goes (local points, bottom-left origin).
struct NineSlicePiece {
    Rect source;
    Rect dest;
};

// The pure layout rule; pieces of zero size are left empty.
std::array<NineSlicePiece, 9> layoutNineSlice(const Rect& source, const Rect& capInsets, const Size& size);
// Insets as used: zero → centre third, otherwise kept inside the source.
Rect effectiveCapInsets(const Rect& source, const Rect& capInsets);

class NineSlice : public Node {
public:
    static NineSlice* create();
    // Null when the picture cannot be had.
    static NineSlice* create(const std::string& file);
    static NineSlice* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static NineSlice* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static NineSlice* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    bool init() override;
    bool initWithTexture(Texture* texture, const Rect& rect, const Rect& capInsets);

    void setPreferredSize(const Size& size);
    Size getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    void setCapInsets(const Rect& capInsets) { m_capInsets = capInsets; }
    const Rect& getCapInsets() const { return m_capInsets; }
    // The source rectangle in the picture.
    const Rect& getSourceRect() const { return m_source; }
    Size getOriginalSize() const { return m_source.size; }
    Texture* getTexture() const { return m_texture.get(); }

    void draw(DrawContext& ctx, const AffineTransform& world) override;
    std::string describe() const override;

protected:
    NineSlice() = default;

private:
    Retained<Texture> m_texture;
    Rect m_source;
    Rect m_capInsets;
};

}  // namespace eng
