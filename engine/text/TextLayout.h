// Line layout of label text: splitting, wrapping, measuring and aligning.
// Pure rules on code points and font-unit advances, apart from FreeType and
// from the node code, so they can be checked with made-up metrics.
//
// Measures:
//   line height = ascender - descender + line gap, at the pixel size, rounded up
//   line width  = sum of the unhinted advances (no kerning), rounded up
// Content size:
//   no box     -> (widest line, lines x line height); lines split only at '\n';
//                 empty text (0, 0)
//   box (w, 0) -> wrapped at w: (w, lines x line height)
//   box (w, h) -> (w, h), wrapped at w, aligned inside, overflow clipped
// Wrapping: a line may break after a space (spaces at the end of a line hang
// past the edge and are not measured) and before or after a CJK character; a
// word longer than the box breaks between characters; a single character
// wider than the box keeps a line of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

enum class TextHAlignment : uint8_t { Left, Center, Right };
enum class TextVAlignment : uint8_t { Top, Center, Bottom };

namespace text {

// Vertical metrics of a face, in font units (descender is negative).
struct FontMetrics {
    int unitsPerEm = 1000;
    int ascender = 800;
    int descender = -200;
    int lineSpacing = 1000;  // ascender - descender + line gap
};

// Unhinted horizontal advance of a character, in font units.
class GlyphAdvances {
public:
    virtual ~GlyphAdvances() = default;
    virtual int advanceUnits(char32_t codePoint) const = 0;
};

struct LayoutLine {
    size_t begin = 0;  // code point range [begin, end) of the text
    size_t end = 0;
    int64_t widthUnits = 0;  // measured advances of the line
    float width = 0.f;       // the same in pixels, rounded up
    float x = 0.f;           // left edge inside the content box (alignment)
};

struct TextLayout {
    std::vector<LayoutLine> lines;
    float lineHeight = 0.f;
    float ascent = 0.f;  // baseline below the top of a line, pixels
    float top = 0.f;     // top of the first line below the top of the box
    Size contentSize;
};

bool isCjk(char32_t codePoint);
bool isBreakingSpace(char32_t codePoint);

// Font units to pixels at the given size, rounded up.
float unitsToPixelsCeil(int64_t units, float fontSize, int unitsPerEm);
float lineHeightFor(const FontMetrics& metrics, float fontSize);

TextLayout layoutText(const std::u32string& text, const FontMetrics& metrics, const GlyphAdvances& advances,
                      float fontSize, const Size& box, TextHAlignment hAlign, TextVAlignment vAlign);

}  // namespace text
}  // namespace eng
