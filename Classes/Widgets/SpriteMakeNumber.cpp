/*
 * Shows a text as a row of character pictures, using child sprites that init creates once and
 * every later call reuses. setNumber turns each character into a picture name, fills the sprites
 * from the front and hides the rest, then relayout places them. setKeyName has to succeed first:
 * until then the text, alignment and offset setters return without storing their argument.
 */
#include "Widgets/SpriteMakeNumber.h"

#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace {

constexpr const char* kTag = "SpriteMakeNumber";

// A picture that really exists (not the stand-in for a missing one).
eng::Texture* loadPicture(const std::string& path) {
    eng::Texture* texture = eng::TextureCache::getInstance().addImage(path);
    return texture && !texture->isPlaceholder() ? texture : nullptr;
}

}  // namespace

SpriteMakeNumber* SpriteMakeNumber::create() {
    return eng::makeAutoreleased<SpriteMakeNumber>();
}

bool SpriteMakeNumber::init() {
    if (!eng::Node::init()) {
        return false;
    }
    for (eng::Sprite*& sprite : m_sprites) {
        sprite = eng::Sprite::create();
        if (!sprite) {
            return false;
        }
        sprite->setVisible(false);
        addChild(sprite);
    }
    return true;
}

void SpriteMakeNumber::setKeyName(const std::string& key) {
    if (!loadPicture(key + "0.png")) {
        ENG_LOGW(kTag, "%s:pic key erro!!", key.c_str());
        m_bUsable = false;
        return;
    }
    m_keyName = key;
    m_bUsable = true;
}

std::string SpriteMakeNumber::pictureSuffix(char c) {
    if (c >= '0' && c <= '9') {
        return std::string(1, c) + ".png";
    }
    switch (c) {
        case '.':
            return "p.png";
        case ':':
            return "m.png";
        case '+':
            return "Plus.png";
        case '-':
            return "Reduction.png";
        default:
            return {};
    }
}

void SpriteMakeNumber::setNumber(const std::string& text) {
    if (!m_bUsable) {
        return;
    }
    // Cutting to 14 characters keeps the index below within the 15 sprites.
    m_number = text.substr(0, kMaxCharacters);
    m_nLength = 0;
    for (char c : m_number) {
        const std::string suffix = pictureSuffix(c);
        eng::Texture* texture = suffix.empty() ? nullptr : loadPicture(m_keyName + suffix);
        if (!texture) {
            continue;  // a character without a picture takes no place
        }
        // m_nLength counts the sprites in use, not the characters: "1x2" fills sprites 0 and 1,
        // while getNumber still returns "1x2".
        eng::Sprite* sprite = m_sprites[static_cast<size_t>(m_nLength++)];
        sprite->setTexture(texture);
        sprite->setVisible(true);
    }
    // Sprites left over from a longer earlier number would otherwise stay on show.
    for (size_t i = static_cast<size_t>(m_nLength); i < m_sprites.size(); ++i) {
        m_sprites[i]->setVisible(false);
    }
    relayout();
}

void SpriteMakeNumber::setNumber(int value) {
    std::ostringstream out;
    out << value;
    setNumber(out.str());
}

void SpriteMakeNumber::setNumber(float value) {
    std::ostringstream out;
    // The stream's default format drops trailing zeros, so 2.50f is shown as 2.5 and 3.0f as 3.
    out << value;
    setNumber(out.str());
}

void SpriteMakeNumber::setAlignment(NUMBER_ALIGNMENT alignment) {
    if (!m_bUsable || alignment == m_alignment) {
        return;
    }
    m_alignment = alignment;
    relayout();
}

void SpriteMakeNumber::setOffsetX(float offset) {
    if (!m_bUsable) {
        return;
    }
    m_offsetX = offset;
    relayout();
}

eng::Sprite* SpriteMakeNumber::getCharacterSprite(int index) const {
    return index >= 0 && index < kSpriteCount ? m_sprites[static_cast<size_t>(index)] : nullptr;
}

void SpriteMakeNumber::relayout() {
    // With no sprite in use there is no width to measure; a stored alignment or offset takes
    // effect when the next setNumber ends here.
    if (m_nLength == 0) {
        return;
    }
    // The first picture's width spaces the whole row. With width 20, offset 0.25 and three
    // characters the step is 15: left alignment puts them at 10, 25, 40 and right alignment at
    // -40, -25, -10.
    const float w = m_sprites[0]->getContentSize().width;
    const float step = w * (1.f - m_offsetX);
    const float n = static_cast<float>(m_nLength);
    float x = w / 2.f;
    if (m_alignment == NUMBER_ALIGNMENT_RIGHT) {
        x = -(w / 2.f + (n - 1.f) * step);
    } else if (m_alignment == NUMBER_ALIGNMENT_CENTER) {
        x = -(w / 2.f + (n - 1.f) * step / 2.f);
    }
    for (int i = 0; i < m_nLength; ++i) {
        m_sprites[static_cast<size_t>(i)]->setPosition(eng::Vec2(x, 0.f));
        x += step;
    }
}
