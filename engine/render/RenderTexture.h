// An off-screen frame to draw node subtrees into and save as a picture:
//     rt->begin();            // clears to transparent
//     rt->drawNode(box);      // the box's subtree, its parent taken at the origin
//     rt->end();              // the frame becomes the sprite's picture
//     rt->saveToFile("shot.png");
// It draws whether or not a window is shown.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Node.h"

namespace eng {

class Image;
class SoftwareRenderer;
class Sprite;
class Texture;

class RenderTexture : public Node {
public:
    // Null for a size of zero or over the picture limits.
    static RenderTexture* create(int width, int height);
    using Node::init;
    bool init(int width, int height);

    void begin() { beginWithClear({0, 0, 0, 0}); }
    void beginWithClear(const Color4B& color);
    // Draws the node and its children with the node's own transform, as if
    // its parent sat at the origin. Only between begin and end.
    void drawNode(Node* node);
    void end();

    // Saves the frame as PNG under a file name in the writable path (no
    // folders); false on a bad name or a write error.
    bool saveToFile(const std::string& name) const;
    // A new autoreleased picture of the frame.
    Image* newImage() const;

    // Shows the last ended frame (a child of this node, anchored at its
    // lower-left corner).
    Sprite* getSprite() const { return m_sprite; }
    int getPixelsWide() const;
    int getPixelsHigh() const;

protected:
    RenderTexture();
    ~RenderTexture() override;

private:
    std::unique_ptr<SoftwareRenderer> m_renderer;
    Retained<Texture> m_texture;
    Sprite* m_sprite = nullptr;  // child
    bool m_drawing = false;
};

}  // namespace eng
