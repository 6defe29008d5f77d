/*
 * Shows a string as one tinted coverage picture, measured and rendered by the shared FontService.
 * Setters that affect the layout store their value and call relayout, which measures at once, so
 * the content size is current when the setter returns, and marks the picture stale. The picture is
 * rebuilt only when coverage is next asked for, as draw does, so several changes in a row cost one
 * rendering.
 */
#include "engine/text/Label.h"

#include "engine/render/DrawContext.h"
#include "engine/text/Utf8.h"

namespace eng {

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& box,
                     TextHAlignment hAlign, TextVAlignment vAlign) {
    return makeAutoreleased<Label>(text, fontName, fontSize, box, hAlign, vAlign);
}

bool Label::init(const std::string& text, const std::string& fontName, float fontSize, const Size& box,
                 TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_text = text;
    m_codePoints = text::decodeUtf8(text);
    m_fontName = fontName;
    text::FontService::shared().resolveName(fontName);
    m_fontSize = fontSize;
    m_box = box;
    m_hAlign = hAlign;
    m_vAlign = vAlign;
    // Comes last because it reads the text, size, box and alignments stored above.
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == m_text)
        return;
    m_text = text;
    // The line ranges in m_layout index these characters, so new text must be followed by relayout
    // before anything is rasterised.
    m_codePoints = text::decodeUtf8(text);
    relayout();
}

void Label::setFontName(const std::string& fontName) {
    // No relayout follows, because every name gives the same face and the measurements stay as
    // they are.
    m_fontName = fontName;
    text::FontService::shared().resolveName(fontName);
}

void Label::setFontSize(float fontSize) {
    if (fontSize == m_fontSize)
        return;
    m_fontSize = fontSize;
    relayout();
}

void Label::setDimensions(const Size& box) {
    if (box == m_box)
        return;
    m_box = box;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == m_hAlign)
        return;
    m_hAlign = alignment;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == m_vAlign)
        return;
    m_vAlign = alignment;
    relayout();
}

void Label::relayout() {
    m_layout = text::FontService::shared().layout(m_codePoints, m_fontSize, m_box, m_hAlign, m_vAlign);
    m_coverageDirty = true;
    setContentSize(m_layout.contentSize);
}

const text::CoverageImage& Label::coverage() {
    if (m_coverageDirty) {
        // On failure the picture is left empty and the flag is still cleared, so rendering is not
        // tried again until the next relayout.
        text::FontService::shared().rasterize(m_codePoints, m_layout, m_fontSize, &m_coverage);
        m_coverageDirty = false;
    }
    return m_coverage;
}

void Label::draw(DrawContext& ctx, const AffineTransform& world) {
    const text::CoverageImage& image = coverage();
    if (image.pixels.empty())
        return;
    CoverageBitmap bitmap;
    bitmap.pixels = image.pixels.data();
    bitmap.width = image.width;
    bitmap.height = image.height;
    bitmap.stride = image.width;
    // The picture is the content box rounded up; its top edge sits on the
    // content box's top edge.
    const Vec2 origin(0.f, getContentSize().height - float(image.height));
    // The origin is where rounding up shows: a content height of 18.5 makes a 19 pixel picture,
    // placed at y = -0.5.
    ctx.drawCoverage(bitmap, origin, world, getColor(), getDisplayedOpacity());
}

std::string Label::describe() const {
    return "\"" + m_text + "\"";
}

}  // namespace eng
