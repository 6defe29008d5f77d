/*
 * Owns a software renderer of fixed size and a child sprite that shows its result. Between
 * beginWithClear and end, drawNode renders subtrees into the renderer's frame; end then copies
 * that frame into the texture the sprite was created with. newImage and saveToFile read the
 * renderer itself, so they do not depend on end having been called.
 */
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/Create.h"
#include "engine/render/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/services/Files.h"

namespace eng {

namespace {

constexpr const char* kTag = "RenderTexture";

// A plain file name: not empty, no folder parts, so the file stays inside the
// writable path whatever name the caller builds.
bool plainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

}  // namespace

RenderTexture::RenderTexture() = default;
RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::create(int width, int height) {
    return finishCreate(new RenderTexture(), [&](RenderTexture* rt) { return rt->init(width, height); });
}

bool RenderTexture::init(int width, int height) {
    // The sign tests come first because a negative int cast to uint64_t would turn into a huge
    // size.
    if (width <= 0 || height <= 0 || !Image::sizeAllowed(uint64_t(width), uint64_t(height)) ||
        !Node::init()) {
        return false;
    }
    m_renderer = std::make_unique<SoftwareRenderer>(width, height);
    setContentSize({float(width), float(height)});
    // The texture starts as a transparent picture of full size, so the sprite has something to
    // show before the first end.
    Image* blank = Image::create();
    blank->initWithColor(width, height, {0, 0, 0, 0});
    m_texture = Texture::createWithImage(blank);
    if (!m_texture) {
        return false;
    }
    m_sprite = Sprite::createWithTexture(m_texture.get());
    if (!m_sprite) {
        return false;
    }
    m_sprite->setAnchorPoint({0.f, 0.f});
    addChild(m_sprite);
    return true;
}

int RenderTexture::getPixelsWide() const {
    return m_renderer ? m_renderer->width() : 0;
}
int RenderTexture::getPixelsHigh() const {
    return m_renderer ? m_renderer->height() : 0;
}

void RenderTexture::beginWithClear(const Color4B& color) {
    // Clearing also drops any clip or mask still open in the renderer, so each round starts
    // unclipped.
    m_renderer->clear(color);
    m_drawing = true;
}

void RenderTexture::drawNode(Node* node) {
    if (!node) {
        return;
    }
    if (!m_drawing) {
        ENG_LOGW(kTag, "drawNode outside begin/end ignored");
        return;
    }
    node->visit(*m_renderer, AffineTransform::identity());
}

void RenderTexture::end() {
    if (!m_drawing) {
        return;
    }
    m_drawing = false;
    const Image* frame = m_renderer->makeImage();
    // The existing texture is filled again instead of being replaced, so the sprite needs no new
    // one.
    m_texture->init(frame);
}

Image* RenderTexture::newImage() const {
    return m_renderer->makeImage();
}

bool RenderTexture::saveToFile(const std::string& name) const {
    if (!plainFileName(name)) {
        ENG_LOGW(kTag, "refused to save under \"%s\": not a plain file name", name.c_str());
        return false;
    }
    const Image* image = newImage();
    return image && image->saveToFile(Files::shared().writablePath() + name);
}

}  // namespace eng
