/*
 * Groups sprites of one picture under a parent and tracks a capacity for them. Both creators end
 * in initWithTexture, which refuses a null texture, and setTexture ignores null, so checkPicture
 * can rely on m_texture once init has succeeded. The capacity is a plain number that follows the
 * child count upwards; no storage is reserved here.
 */
#include "engine/render/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/render/Create.h"
#include "engine/render/RenderConstants.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, size_t capacity) {
    return createWithTexture(TextureCache::getInstance().addImage(file), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, size_t capacity) {
    return finishCreate(new SpriteBatchNode(),
                        [&](SpriteBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

bool SpriteBatchNode::initWithTexture(Texture* texture, size_t capacity) {
    if (!texture || !Node::init()) {
        return false;
    }
    m_texture = texture;
    m_capacity = capacity > 0 ? capacity : render::kDefaultBatchCapacity;
    return true;
}

void SpriteBatchNode::setTexture(Texture* texture) {
    if (texture) {
        // Children already added are not checked against the new picture.
        m_texture = texture;
    }
}

void SpriteBatchNode::checkPicture(Node* child) const {
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
        if (sprite->getTexture() && sprite->getTexture() != m_texture.get()) {
            ENG_LOGW("SpriteBatchNode", "sprite with another picture (%s) added to a batch of %s",
                     sprite->getTexture()->getPath().c_str(), m_texture->getPath().c_str());
        }
    }
}

void SpriteBatchNode::growFor(size_t count) {
    // The added one keeps small capacities moving: 2 becomes 3 * 4 / 3 = 4, while 2 * 4 / 3 would
    // stay at 2 and loop for ever.
    while (count > m_capacity) {
        // Grow by a third plus one, as the sprite list does.
        m_capacity = (m_capacity + 1) * 4 / 3;
    }
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    checkPicture(child);
    Node::addChild(child, zOrder, tag);
    growFor(getChildrenCount());
}

}  // namespace eng
