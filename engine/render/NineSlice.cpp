/*
 * Cuts a rectangle of a texture into a 3 × 3 grid and draws it so that a growing size goes to the
 * middle row and column only. The factories that name a picture end in initWithTexture, which
 * stores the texture, source rectangle and insets and takes the source size as the first content
 * size. No layout is cached: draw works out the nine pieces afresh from the stored rectangles and
 * the current content size, so either may change between frames without a further call.
 */
#include "engine/render/NineSlice.h"

#include <algorithm>

#include "engine/render/Create.h"
#include "engine/render/DrawContext.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

// Splits a length into (start cap, middle, end cap) for a target length.
void splitAxis(float sourceLen, float capStart, float middle, float target, float src[3], float dst[3]) {
    // With a source of 30 cut 10/10/10, a target of 50 gives 10, 30, 10. A target of 12 is below
    // the 20 the caps need, so k is 0.6 and the result is 6, 0, 6.
    src[0] = capStart;
    src[1] = middle;
    src[2] = std::max(0.f, sourceLen - capStart - middle);
    const float caps = src[0] + src[2];
    if (target >= caps) {
        dst[0] = src[0];
        dst[2] = src[2];
        dst[1] = target - caps;
    } else {
        const float k = caps > 0.f ? target / caps : 0.f;
        dst[0] = src[0] * k;
        dst[2] = src[2] * k;
        dst[1] = 0.f;
    }
}

}  // namespace

Rect effectiveCapInsets(const Rect& source, const Rect& capInsets) {
    const float w = source.size.width;
    const float h = source.size.height;
    // All four values must be zero to select the thirds; an inset with an origin but no size is
    // taken as given and has an empty centre.
    if (capInsets.size.width == 0.f && capInsets.size.height == 0.f && capInsets.origin.x == 0.f &&
        capInsets.origin.y == 0.f) {
        return {w / 3.f, h / 3.f, w / 3.f, h / 3.f};
    }
    // The far edges are clamped from x0 and y0 upward, so no size comes out negative. In a source
    // 30 wide, an inset at 25 with width 10 becomes 25 to 30, leaving no right cap.
    const float x0 = std::clamp(capInsets.getMinX(), 0.f, w);
    const float y0 = std::clamp(capInsets.getMinY(), 0.f, h);
    const float x1 = std::clamp(capInsets.getMaxX(), x0, w);
    const float y1 = std::clamp(capInsets.getMaxY(), y0, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

std::array<NineSlicePiece, 9> layoutNineSlice(const Rect& source, const Rect& capInsets, const Size& size) {
    const Rect insets = effectiveCapInsets(source, capInsets);
    float srcW[3], dstW[3], srcH[3], dstH[3];
    splitAxis(source.size.width, insets.getMinX(), insets.size.width, std::max(0.f, size.width), srcW, dstW);
    // Rows counted from the top of the picture.
    splitAxis(source.size.height, insets.getMinY(), insets.size.height, std::max(0.f, size.height), srcH,
              dstH);
    std::array<NineSlicePiece, 9> pieces{};
    float sy = source.getMinY();
    // Source rows run downward but local y runs upward, so the layout starts at the top edge and
    // subtracts each row's height before using it. For rows of 10, 30 and 10 in a height of 50,
    // the bottoms are 40, 10 and 0.
    float dyTop = std::max(0.f, size.height);
    for (int row = 0; row < 3; ++row) {
        float sx = source.getMinX();
        float dx = 0.f;
        dyTop -= dstH[row];
        for (int col = 0; col < 3; ++col) {
            NineSlicePiece& p = pieces[size_t(row * 3 + col)];
            // A piece without length on either side keeps its empty rectangles, yet the offsets
            // below still advance, so later pieces stay in place.
            if (srcW[col] > 0.f && srcH[row] > 0.f && dstW[col] > 0.f && dstH[row] > 0.f) {
                p.source = Rect(sx, sy, srcW[col], srcH[row]);
                p.dest = Rect(dx, dyTop, dstW[col], dstH[row]);
            }
            sx += srcW[col];
            dx += dstW[col];
        }
        sy += srcH[row];
    }
    return pieces;
}

NineSlice* NineSlice::create() {
    return finishCreate(new NineSlice(), [](NineSlice* n) { return n->init(); });
}

NineSlice* NineSlice::create(const std::string& file) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        return nullptr;
    }
    const Size size = texture->getContentSize();
    return finishCreate(new NineSlice(), [&](NineSlice* n) {
        return n->initWithTexture(texture, Rect(0, 0, size.width, size.height), Rect());
    });
}

NineSlice* NineSlice::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    // A null texture needs no check here because initWithTexture refuses it; the one-argument form
    // returns early since it reads the texture's size first.
    return finishCreate(new NineSlice(),
                        [&](NineSlice* n) { return n->initWithTexture(texture, rect, capInsets); });
}

NineSlice* NineSlice::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) {
        return nullptr;
    }
    return finishCreate(new NineSlice(), [&](NineSlice* n) {
        return n->initWithTexture(frame->getTexture(), frame->getRect(), capInsets);
    });
}

NineSlice* NineSlice::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name), capInsets);
}

bool NineSlice::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool NineSlice::initWithTexture(Texture* texture, const Rect& rect, const Rect& capInsets) {
    // The qualified call runs this class's own init, even when a subclass overrides it.
    if (!texture || !NineSlice::init()) {
        return false;
    }
    m_texture = texture;
    m_source = rect;
    m_capInsets = capInsets;
    setContentSize(rect.size);
    return true;
}

void NineSlice::setPreferredSize(const Size& size) {
    setContentSize(size);
}

void NineSlice::setContentSize(const Size& size) {
    // setPreferredSize comes through here too, so a negative length from either setter is stored
    // as zero.
    Node::setContentSize({std::max(0.f, size.width), std::max(0.f, size.height)});
}

void NineSlice::draw(DrawContext& ctx, const AffineTransform& world) {
    if (!m_texture) {
        return;
    }
    for (const NineSlicePiece& piece : layoutNineSlice(m_source, m_capInsets, getContentSize())) {
        if (piece.dest.size.width <= 0.f || piece.dest.size.height <= 0.f) {
            continue;
        }
        drawTexturePiece(ctx, world, m_texture.get(), piece.source, piece.dest.size,
                         Vec2(piece.dest.getMinX(), piece.dest.getMinY()));
    }
}

std::string NineSlice::describe() const {
    return m_texture ? m_texture->getPath() : std::string();
}

}  // namespace eng
