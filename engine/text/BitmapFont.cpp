/*
 * Reads glyph-sheet font descriptions into BitmapFontData. parseBitmapFont cuts the text into
 * lines, parseRecord splits each into a name and a field map, and intField converts and
 * range-checks the numbers. Records with other names are skipped, and a bad field costs its own
 * value or its record, not the whole parse. Clipping is a separate, later step because it needs
 * the pixel size of the loaded page picture.
 */
#include "engine/text/BitmapFont.h"

#include <charconv>
#include <map>

namespace eng::text {

namespace {

// Sizes and offsets above this are not a real font.
constexpr int kMaxFontValue = 1 << 16;

using Fields = std::map<std::string, std::string, std::less<>>;

// Splits "name k=v k="quoted v" ..." into the name and its fields.
std::string_view parseRecord(std::string_view line, Fields* fields) {
    // The returned name is a view into line, while the fields are copies. A line such as "info
    // size=16 bold" yields the name info, size as 16 and bold as an empty text; a repeated key
    // keeps its last value.
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
    };
    skipBlanks();
    const size_t nameStart = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        ++i;
    const std::string_view name = line.substr(nameStart, i - nameStart);
    while (true) {
        skipBlanks();
        if (i >= line.size())
            break;
        const size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            ++i;
        const std::string key(line.substr(keyStart, i - keyStart));
        if (i >= line.size() || line[i] != '=') {
            (*fields)[key] = "";
            continue;
        }
        ++i;  // '='
        std::string value;
        if (i < line.size() && line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            // Without a closing quote the value runs to the end of the line.
            const size_t end = close == std::string_view::npos ? line.size() : close;
            value = std::string(line.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            const size_t valueStart = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = std::string(line.substr(valueStart, i - valueStart));
        }
        (*fields)[key] = value;
    }
    return name;
}

// The whole text must be a number within the limits, so "12px", an empty text and 70000 all fail
// by default. On failure *out is untouched, which lets callers keep their defaults.
bool intField(const Fields& fields, std::string_view key, int* out, int lo = -kMaxFontValue,
              int hi = kMaxFontValue) {
    auto found = fields.find(key);
    if (found == fields.end())
        return false;
    const std::string& text = found->second;
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

}  // namespace

bool parseBitmapFont(std::string_view text, BitmapFontData* out) {
    bool havePage = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        Fields fields;
        const std::string_view name = parseRecord(text.substr(start, end - start), &fields);
        // Steps over the newline. After a last line without one, start ends up past the size and
        // the loop stops.
        start = end + 1;
        if (name == "info") {
            intField(fields, "size", &out->size, 0);
        } else if (name == "common") {
            intField(fields, "lineHeight", &out->lineHeight, 0);
            intField(fields, "base", &out->base, 0);
        } else if (name == "page") {
            int id = -1;
            auto file = fields.find("file");
            // The id must be present and 0; the starting -1 never counts as a page.
            if (intField(fields, "id", &id) && id == 0 && file != fields.end() && !file->second.empty()) {
                out->pageFile = file->second;
                havePage = true;
            }
        } else if (name == "char") {
            int id = 0, x = 0, y = 0, w = 0, h = 0, page = 0;
            BitmapGlyph glyph;
            // These six fields are required, and a glyph lacking one is dropped. Only xadvance may
            // be negative.
            if (!intField(fields, "id", &id, 0, 0x10FFFF) || !intField(fields, "x", &x, 0) ||
                !intField(fields, "y", &y, 0) || !intField(fields, "width", &w, 0) ||
                !intField(fields, "height", &h, 0) || !intField(fields, "xadvance", &glyph.advance)) {
                continue;
            }
            intField(fields, "xoffset", &glyph.xOffset);
            intField(fields, "yoffset", &glyph.yOffset);
            // A missing or unreadable page leaves the glyph on page 0.
            if (intField(fields, "page", &page) && page != 0)
                continue;
            glyph.source = Rect(float(x), float(y), float(w), float(h));
            // A repeated id replaces the earlier glyph.
            out->glyphs[char32_t(id)] = glyph;
        }
    }
    return havePage && out->lineHeight > 0;
}

size_t clipGlyphsToPage(BitmapFontData* data, int pageWidth, int pageHeight) {
    size_t dropped = 0;
    for (auto it = data->glyphs.begin(); it != data->glyphs.end();) {
        const Rect& r = it->second.source;
        // Touching the edge is allowed: on a page 256 wide, x 250 with width 6 stays and width 7
        // goes. Left and top need no test, as the parser rejects negative positions and sizes.
        if (r.getMaxX() > float(pageWidth) || r.getMaxY() > float(pageHeight)) {
            // erase returns the next entry, so the iterator advances by itself only for glyphs
            // that stay.
            it = data->glyphs.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace eng::text
