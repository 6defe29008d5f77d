// A parent for many sprites of one picture. Drawing is the same as for any
// parent; the node keeps the shared texture and a sprite list whose room
// grows as sprites are added. A child with another picture is logged and
// drawn anyway. A capacity of 0 takes the default.
#pragma once

#include <string>

#include "engine/core/Node.h"

namespace eng {

class Texture;

class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& file, size_t capacity = 0);
    static SpriteBatchNode* createWithTexture(Texture* texture, size_t capacity = 0);

    bool initWithTexture(Texture* texture, size_t capacity);

    Texture* getTexture() const { return m_texture.get(); }
    void setTexture(Texture* texture);
    size_t getCapacity() const { return m_capacity; }

    // The shorter forms end in this one.
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;

protected:
    SpriteBatchNode() = default;

private:
    void checkPicture(Node* child) const;
    void growFor(size_t count);

    Retained<Texture> m_texture;
    size_t m_capacity = 0;
};

}  // namespace eng
