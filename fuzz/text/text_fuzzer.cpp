// The first byte picks the reader; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/text/BitmapFont.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Utf8.h"

namespace {

class ByteAdvances : public eng::text::GlyphAdvances {
public:
    // Widths repeat every 37 code points, from 0 to 576 units in steps of 16: 'A' (65) gives 28 *
    // 16 = 448, while '%' (37) gives 0, so zero-width glyphs are laid out too.
    int advanceUnits(char32_t c) const override { return int(c % 37u) * 16; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 3), size - 3);
    // An odd first byte selects the font parser; an even one selects layout, where bits 1 and 2
    // pick the alignments.
    if (data[0] & 1) {
        eng::text::BitmapFontData font;
        if (eng::text::parseBitmapFont(input, &font))
            eng::text::clipGlyphsToPage(&font, data[1], data[2]);
        return 0;
    }
    const std::u32string text = eng::text::decodeUtf8(input);
    ByteAdvances advances;
    const eng::text::FontMetrics metrics{2048, 1918, -483, 2401};
    const float width = float(data[1]) * 2.f;
    // The third byte serves twice: 200 gives a height of 72 from its low seven bits and 1 + 25 =
    // 26 for the layout call below.
    const eng::Size box(width, float(data[2] & 0x7F));
    const eng::text::TextLayout layout =
        eng::text::layoutText(text, metrics, advances, 1.f + float(data[2] >> 3), box,
                              eng::TextHAlignment(data[0] >> 1 & 1), eng::TextVAlignment(data[0] >> 2 & 1));
    // Lines cover the text in order, without overlaps.
    size_t previousEnd = 0;
    for (const auto& line : layout.lines) {
        // Gaps between lines and empty lines pass.
        if (line.begin < previousEnd || line.end < line.begin || line.end > text.size())
            __builtin_trap();
        previousEnd = line.end;
    }
    return 0;
}
