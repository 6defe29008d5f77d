// A text node drawn with the bundled TrueType font.
//
// Its content size follows the text exactly (see TextLayout.h): without a box
// it is the widest line by the lines' height; a box (w, 0) wraps at w and grows
// downwards; a box (w, h) is fixed, with the text wrapped, aligned inside it
// and clipped. The anchor is the centre. Colour tints the glyphs; opacity
// multiplies them.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/text/FontService.h"
#include "engine/text/TextLayout.h"

namespace eng {

class Label : public Node {
public:
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& box = Size(), TextHAlignment hAlign = TextHAlignment::Center,
                         TextVAlignment vAlign = TextVAlignment::Top);

    using Node::init;
    bool init(const std::string& text, const std::string& fontName, float fontSize, const Size& box = Size(),
              TextHAlignment hAlign = TextHAlignment::Center, TextVAlignment vAlign = TextVAlignment::Top);

    // UTF-8; invalid bytes show as U+FFFD.
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }

    // (0, 0) = no box.
    void setDimensions(const Size& box);
    const Size& getDimensions() const { return m_box; }

    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }

    size_t getLineCount() const { return m_layout.lines.size(); }
    float getLineHeight() const { return m_layout.lineHeight; }
    const text::TextLayout& getLayout() const { return m_layout; }

    void draw(DrawContext& ctx, const AffineTransform& world) override;
    std::string describe() const override;

    // The rendered glyph coverage (content size, rows from the top), built on
    // demand; empty for empty text or a missing font.
    const text::CoverageImage& coverage();

    Label() = default;

private:
    void relayout();

    std::string m_text;
    std::u32string m_codePoints;
    std::string m_fontName;
    float m_fontSize = 0.f;
    Size m_box;
    TextHAlignment m_hAlign = TextHAlignment::Center;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    text::TextLayout m_layout;
    text::CoverageImage m_coverage;
    bool m_coverageDirty = true;
};

}  // namespace eng
