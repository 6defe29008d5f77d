#include "engine/render/SpriteFrame.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

Rect clampRectToTexture(const Rect& rect, const Texture* texture) {
    if (!texture) {
        return {};
    }
    const float tw = texture->getContentSize().width;
    const float th = texture->getContentSize().height;
    const float x0 = std::clamp(rect.getMinX(), 0.f, tw);
    const float y0 = std::clamp(rect.getMinY(), 0.f, th);
    const float x1 = std::clamp(rect.getMaxX(), x0, tw);
    const float y1 = std::clamp(rect.getMaxY(), y0, th);
    return {x0, y0, x1 - x0, y1 - y0};
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    return makeAutoreleased<SpriteFrame>(texture, rect);
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance().addImage(file), rect);
}

bool SpriteFrame::init(Texture* texture, const Rect& rect) {
    if (!texture) {
        return false;
    }
    m_texture = texture;
    // The frame keeps its asked size for layout even when the rectangle runs
    // past the picture; drawing samples only inside the picture.
    m_rect = rect;
    return true;
}

}  // namespace eng
