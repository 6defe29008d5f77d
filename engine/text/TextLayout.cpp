/*
 * Splits text into lines and positions them in a box, using character advances supplied by the
 * caller. layoutText cuts the text at newlines and, when the box has a width, lets wrapParagraph
 * divide each paragraph further. The content size follows from the finished lines, and the
 * alignment offsets come last because they depend on it. Widths are summed in integer font units
 * and rounded up to pixels per line. Lines hold index ranges rather than characters, so they are
 * usable only with the same text.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace eng::text {

namespace {

// Keeps a product that is an integer in exact arithmetic (e.g. 1024 units at
// 16 px over 2048) from rounding up to the next pixel through float noise.
constexpr double kCeilSlack = 1e-7;

// Holds the advances by reference, so it must not outlive the layoutText call that builds it.
struct Measurer {
    const GlyphAdvances& advances;
    float fontSize;
    int unitsPerEm;

    float pixels(int64_t units) const { return unitsToPixelsCeil(units, fontSize, unitsPerEm); }
};

// Trimmed spaces stay inside the line's range but do not count in its width, so the space at a
// wrap does not shift a centred or right-aligned line.
LayoutLine makeLine(const std::u32string& text, size_t begin, size_t end, bool trimTrailingSpaces,
                    const Measurer& m) {
    LayoutLine line;
    line.begin = begin;
    line.end = end;
    size_t measuredEnd = end;
    if (trimTrailingSpaces) {
        while (measuredEnd > begin && isBreakingSpace(text[measuredEnd - 1]))
            --measuredEnd;
    }
    for (size_t i = begin; i < measuredEnd; ++i)
        line.widthUnits += m.advances.advanceUnits(text[i]);
    line.width = m.pixels(line.widthUnits);
    return line;
}

// Greedy wrapping, where units is the width of the characters from lineStart up to i. With 10 px
// characters and a 50 px box, "abc def" reaches 50 at 'd' and 60 at 'e', so it goes back to the
// break after the space and emits "abc ", measured as 30.
void wrapParagraph(const std::u32string& text, size_t begin, size_t end, float boxWidth, const Measurer& m,
                   std::vector<LayoutLine>* lines) {
    size_t lineStart = begin;
    size_t i = begin;
    size_t lastBreak = begin;  // where the next line may start; begin = none yet
    int64_t units = 0;
    while (i < end) {
        const char32_t c = text[i];
        const int64_t advance = m.advances.advanceUnits(c);
        if (isBreakingSpace(c)) {
            // Spaces never push a line over the edge; a break may follow them.
            units += advance;
            ++i;
            lastBreak = i;
            continue;
        }
        // A break is allowed on either side of a CJK character. It is noted before the width test
        // so that an overflowing character can itself start the next line.
        if (i > lineStart && (isCjk(c) || isCjk(text[i - 1])))
            lastBreak = i;
        // The first test keeps at least one character on each line; without it a box narrower than
        // a glyph would loop forever.
        if (i > lineStart && m.pixels(units + advance) > boxWidth) {
            // A word with no break on this line is cut in front of the character that does not
            // fit.
            const size_t breakAt = lastBreak > lineStart ? lastBreak : i;
            lines->push_back(makeLine(text, lineStart, breakAt, true, m));
            lineStart = breakAt;
            // Going back to the break means the characters after it are measured again as part of
            // the new line.
            i = breakAt;
            lastBreak = breakAt;
            units = 0;
            continue;
        }
        units += advance;
        ++i;
    }
    // An empty paragraph skips the loop and still gets one line here, so blank lines keep their
    // height.
    lines->push_back(makeLine(text, lineStart, end, true, m));
}

}  // namespace

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, punctuation, kana, unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x2FFFF);  // supplementary ideographs
}

// U+3000 is also in the isCjk range, so wrapParagraph tests for spaces first. The no-break space
// U+00A0 is not listed and therefore allows no break.
bool isBreakingSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

float unitsToPixelsCeil(int64_t units, float fontSize, int unitsPerEm) {
    if (units <= 0 || unitsPerEm <= 0)
        return 0.f;
    const double px = double(units) * double(fontSize) / double(unitsPerEm);
    // At 16 px over 2048 units, 1024 units give exactly 8, while 1025 give about 8.008 and round
    // up to 9.
    return float(std::ceil(px - kCeilSlack));
}

float lineHeightFor(const FontMetrics& metrics, float fontSize) {
    return unitsToPixelsCeil(metrics.lineSpacing, fontSize, metrics.unitsPerEm);
}

TextLayout layoutText(const std::u32string& text, const FontMetrics& metrics, const GlyphAdvances& advances,
                      float fontSize, const Size& box, TextHAlignment hAlign, TextVAlignment vAlign) {
    TextLayout layout;
    layout.lineHeight = lineHeightFor(metrics, fontSize);
    // Stays fractional, unlike the line height; rasterize rounds the baseline once the line's top
    // is added.
    layout.ascent = float(double(metrics.ascender) * fontSize / metrics.unitsPerEm);
    const Measurer m{advances, fontSize, metrics.unitsPerEm};
    const bool wrap = box.width > 0.f;

    if (!text.empty()) {
        size_t start = 0;
        // The newline itself belongs to no line, and a trailing one opens an empty last line:
        // "a\n" gives two lines.
        while (true) {
            size_t nl = text.find(U'\n', start);
            const size_t end = nl == std::u32string::npos ? text.size() : nl;
            if (wrap) {
                wrapParagraph(text, start, end, box.width, m, &layout.lines);
            } else {
                layout.lines.push_back(makeLine(text, start, end, false, m));
            }
            if (nl == std::u32string::npos)
                break;
            start = nl + 1;
        }
    }

    float widest = 0.f;
    for (const LayoutLine& line : layout.lines)
        widest = std::max(widest, line.width);
    const float textHeight = float(layout.lines.size()) * layout.lineHeight;
    // A wrapped block keeps the full box width even when its lines are shorter, so that alignment
    // has the box to work in.
    layout.contentSize.width = wrap ? box.width : widest;
    layout.contentSize.height = box.height > 0.f ? box.height : textHeight;

    const float boxWidth = layout.contentSize.width;
    for (LayoutLine& line : layout.lines) {
        // In a 100 px box a 60 px line starts at 0, 20 or 40. A glyph wider than the box gives a
        // negative start unless aligned left.
        switch (hAlign) {
            case TextHAlignment::Left:
                line.x = 0.f;
                break;
            case TextHAlignment::Center:
                line.x = (boxWidth - line.width) * 0.5f;
                break;
            case TextHAlignment::Right:
                line.x = boxWidth - line.width;
                break;
        }
    }
    // Negative when the text is taller than a fixed box. Three 20 px lines in a 40 px box give
    // -20, so Center starts at -10 and cuts both ends, while Bottom starts at -20 and keeps the
    // last two lines.
    const float spare = layout.contentSize.height - textHeight;
    switch (vAlign) {
        case TextVAlignment::Top:
            layout.top = 0.f;
            break;
        case TextVAlignment::Center:
            layout.top = spare * 0.5f;
            break;
        case TextVAlignment::Bottom:
            layout.top = spare;
            break;
    }
    return layout;
}

}  // namespace eng::text
