// Glyph-sheet font descriptions (".fnt" text): one record per line, a record
// name and key=value fields, values optionally quoted:
//   info face="name" size=16
//   common lineHeight=19 base=15 scaleW=256 scaleH=69 pages=1
//   page id=0 file="sheet.png"
//   char id=65 x=1 y=1 width=9 height=12 xoffset=0 yoffset=3 xadvance=10 page=0
// Only page 0 is used. The reader never trusts the file: numbers out of range,
// glyphs on other pages and glyph rectangles outside the page picture (once
// its size is known) are dropped, and a description without a line height or
// page fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/Types.h"

namespace eng::text {

struct BitmapGlyph {
    Rect source;  // in the page picture, top-left origin
    int xOffset = 0;
    int yOffset = 0;  // from the top of the line to the top of the glyph
    int advance = 0;
};

struct BitmapFontData {
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    std::string pageFile;  // relative to the description's folder
    std::unordered_map<char32_t, BitmapGlyph> glyphs;
};

// False (data left partial) when the text is not a usable description.
bool parseBitmapFont(std::string_view text, BitmapFontData* out);

// Drops glyphs whose rectangle does not lie inside a page of this size;
// returns how many were dropped.
size_t clipGlyphsToPage(BitmapFontData* data, int pageWidth, int pageHeight);

}  // namespace eng::text
