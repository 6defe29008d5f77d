// A rectangle of a texture (pixels, top-left origin), the unit sprites show
// and frame animations step through.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Texture;

class SpriteFrame : public Ref {
public:
    SpriteFrame() = default;

    // Null for a null texture. The rectangle is kept inside the texture.
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    static SpriteFrame* create(const std::string& file, const Rect& rect);
    bool init(Texture* texture, const Rect& rect);

    Texture* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    Size getOriginalSize() const { return m_rect.size; }

private:
    Retained<Texture> m_texture;
    Rect m_rect;
};

}  // namespace eng
