#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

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
