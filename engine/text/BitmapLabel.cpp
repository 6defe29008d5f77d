/*
 * Shows text with glyphs cut from a sheet picture, or through a child Label when the sheet cannot
 * be used. init makes that choice once, and a set m_fallback then sends text, colour and line
 * count to the child while draw does nothing. Otherwise setString decodes the text, relayout
 * breaks it into lines and sets the content size, and draw places the pieces. The layout's lines
 * index into m_chars, so both must change together.
 */
#include "engine/text/BitmapLabel.h"

#include "engine/base/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/text/Label.h"
#include "engine/text/TextConstants.h"
#include "engine/text/Utf8.h"

namespace eng {

namespace {

constexpr const char* kTag = "bmfont";

class SheetAdvances : public text::GlyphAdvances {
public:
    explicit SheetAdvances(const text::BitmapFontData& font) : m_font(font) {}
    // A character missing from the sheet has no width, which matches draw, where it is skipped
    // without moving the pen.
    int advanceUnits(char32_t c) const override {
        auto found = m_font.glyphs.find(c);
        return found == m_font.glyphs.end() ? 0 : found->second.advance;
    }

private:
    const text::BitmapFontData& m_font;
};

}  // namespace

BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fontFile, float width,
                                 TextHAlignment alignment) {
    return makeAutoreleased<BitmapLabel>(text, fontFile, width, alignment);
}

bool BitmapLabel::init(const std::string& text, const std::string& fontFile, float width,
                       TextHAlignment alignment) {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Width and alignment are stored before setString below, whose relayout reads them.
    m_width = width;
    m_alignment = alignment;
    std::string description;
    bool usable =
        Files::shared().readText(fontFile, &description) && text::parseBitmapFont(description, &m_font);
    if (usable) {
        m_page = TextureCache::getInstance().addImage(Files::folderOf(fontFile) + m_font.pageFile);
        // A placeholder loads without error but holds no glyphs, so it counts as a failure.
        usable = m_page && !m_page->isPlaceholder();
    }
    if (usable) {
        // Clipped before the first layout, so that a dropped glyph takes no room in the text.
        const size_t dropped =
            text::clipGlyphsToPage(&m_font, m_page->getPixelsWide(), m_page->getPixelsHigh());
        if (dropped)
            ENG_LOGW(kTag, "%s: %zu glyphs lie outside the page and are left out", fontFile.c_str(), dropped);
    } else {
        ENG_LOGW(kTag, "glyph-sheet font %s not usable; drawn with the bundled font", fontFile.c_str());
        m_page = nullptr;
        m_fallback = Label::create(text, "", text::kBitmapFallbackSize, Size(width, 0.f), alignment);
        if (!m_fallback)
            return false;
        // The corner anchor makes the child cover this node's own rectangle, whose size relayout
        // copies from it.
        m_fallback->setAnchorPoint(Vec2(0.f, 0.f));
        addChild(m_fallback);
    }
    setString(text);
    return true;
}

void BitmapLabel::setString(const std::string& text) {
    m_text = text;
    m_chars = text::decodeUtf8(text);
    relayout();
}

void BitmapLabel::setColor(const Color3B& color) {
    Node::setColor(color);
    if (m_fallback)
        m_fallback->setColor(color);
}

size_t BitmapLabel::getLineCount() const {
    return m_fallback ? m_fallback->getLineCount() : m_layout.lines.size();
}

void BitmapLabel::relayout() {
    if (m_fallback) {
        m_fallback->setString(m_text);
        setContentSize(m_fallback->getContentSize());
        return;
    }
    // Pixels are the font's units: one unit per em at size 1.
    text::FontMetrics metrics;
    // With a line height of 19 and a base of 15, the ascender is 15, the descender -4 and the
    // spacing 19.
    metrics.unitsPerEm = 1;
    metrics.ascender = m_font.base;
    metrics.descender = m_font.base - m_font.lineHeight;
    metrics.lineSpacing = m_font.lineHeight;
    SheetAdvances advances(m_font);
    m_layout = text::layoutText(m_chars, metrics, advances, 1.f, Size(m_width, 0.f), m_alignment,
                                TextVAlignment::Top);
    setContentSize(m_layout.contentSize);
}

void BitmapLabel::draw(DrawContext& ctx, const AffineTransform& world) {
    if (m_fallback || !m_page)
        return;
    const float height = getContentSize().height;
    for (size_t li = 0; li < m_layout.lines.size(); ++li) {
        const text::LayoutLine& line = m_layout.lines[li];
        // Layout runs down from the top while node y runs up. At height 38, top 0 and line height
        // 19, the second line's top lies at 19.
        const float lineTop = height - (m_layout.top + float(li) * m_layout.lineHeight);
        float pen = line.x;
        for (size_t i = line.begin; i < line.end; ++i) {
            auto found = m_font.glyphs.find(m_chars[i]);
            if (found == m_font.glyphs.end())
                continue;
            const text::BitmapGlyph& g = found->second;
            // A glyph with an empty rectangle draws nothing but still advances the pen.
            if (g.source.size.width > 0 && g.source.size.height > 0) {
                // The origin is the piece's lower left corner: a line top of 19, a yOffset of 3
                // and a glyph height of 12 put it at 4.
                const Vec2 origin(pen + float(g.xOffset), lineTop - float(g.yOffset) - g.source.size.height);
                drawTexturePiece(ctx, world, m_page.get(), g.source, g.source.size, origin);
            }
            pen += float(g.advance);
        }
    }
}

std::string BitmapLabel::describe() const {
    return "\"" + m_text + "\"";
}

}  // namespace eng
