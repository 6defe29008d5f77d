// SpriteMakeNumber: a number drawn from one picture per character (the
// picture key plus "0.png" .. "9.png", "p.png" for '.', "m.png" for ':',
// "Plus.png" for '+', "Reduction.png" for '-'), left, right or centre aligned,
// with neighbouring characters overlapping by a fraction of their width.
#pragma once

#include <array>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

enum NUMBER_ALIGNMENT { NUMBER_ALIGNMENT_LEFT = 0, NUMBER_ALIGNMENT_RIGHT = 1, NUMBER_ALIGNMENT_CENTER = 2 };

class SpriteMakeNumber : public eng::Node {
public:
    static constexpr int kMaxCharacters = 14;
    static constexpr int kSpriteCount = 15;

    static SpriteMakeNumber* create();
    bool init() override;

    // Accepted only when key + "0.png" loads; otherwise every later call
    // does nothing.
    void setKeyName(const std::string& key);
    bool isUsable() const { return m_bUsable; }

    // Keeps the first 14 characters.
    void setNumber(const std::string& text);
    void setNumber(int value);
    void setNumber(float value);
    const std::string& getNumber() const { return m_number; }

    // Relayouts only when the alignment changes.
    void setAlignment(NUMBER_ALIGNMENT alignment);
    NUMBER_ALIGNMENT getAlignment() const { return m_alignment; }
    // Overlap of neighbours as a fraction of the character width.
    void setOffsetX(float offset);

    eng::Sprite* getCharacterSprite(int index) const;
    int getLength() const { return m_nLength; }

    SpriteMakeNumber() = default;

private:
    void relayout();
    static std::string pictureSuffix(char c);

    NUMBER_ALIGNMENT m_alignment = NUMBER_ALIGNMENT_LEFT;
    std::string m_number;
    bool m_bUsable = false;
    std::string m_keyName;
    float m_offsetX = 0.f;
    std::array<eng::Sprite*, kSpriteCount> m_sprites{};  // children
    int m_nLength = 0;
};
