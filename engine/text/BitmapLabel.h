// A label drawn from a glyph-sheet font (see BitmapFont.h). It lays out like
// a TrueType label: an optional width wraps the text (between CJK characters
// too, so texts without spaces wrap), lines are aligned inside it. Characters
// the font lacks take no room and draw nothing. When the description or its
// page picture cannot be loaded the text is drawn with the bundled TrueType
// font instead. The anchor is the centre.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextLayout.h"

namespace eng {

class Label;
class Texture;

class BitmapLabel : public Node {
public:
    static BitmapLabel* create(const std::string& text, const std::string& fontFile, float width = 0.f,
                               TextHAlignment alignment = TextHAlignment::Center);

    BitmapLabel() = default;

    using Node::init;
    bool init(const std::string& text, const std::string& fontFile, float width = 0.f,
              TextHAlignment alignment = TextHAlignment::Center);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setColor(const Color3B& color) override;

    // True when the bundled TrueType font stands in for the glyph sheet.
    bool usesFallback() const { return m_fallback != nullptr; }
    size_t getLineCount() const;

    void draw(DrawContext& ctx, const AffineTransform& world) override;
    std::string describe() const override;

private:
    void relayout();

    std::string m_text;
    std::u32string m_chars;
    float m_width = 0.f;
    TextHAlignment m_alignment = TextHAlignment::Center;
    text::BitmapFontData m_font;
    Retained<Texture> m_page;
    text::TextLayout m_layout;
    Label* m_fallback = nullptr;  // a child, owned by the tree
};

}  // namespace eng
