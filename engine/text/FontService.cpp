/*
 * Owns a single FreeType face and answers measuring, layout and drawing requests from it. The face
 * is opened on first use by loadLocked, which remembers a failure so that later calls return at
 * once until setFontFile clears it. Methods that touch shared state take m_mutex and then use the
 * helpers ending in Locked, which expect the lock to be held and do not take it themselves.
 * Advances are cached per character in font units, so one cache serves every font size.
 */
#include "engine/text/FontService.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "engine/text/TextConstants.h"

namespace eng::text {

namespace {

constexpr const char* kTag = "font";

// Names the game asks for; they need no log line.
constexpr std::string_view kKnownNames[] = {"", "simhei", "Arial"};

bool isKnownName(std::string_view name) {
    return std::find(std::begin(kKnownNames), std::end(kKnownNames), name) != std::end(kKnownNames);
}

}  // namespace

FontService& FontService::shared() {
    // C++ runs this initialisation once, even when several threads arrive together.
    static FontService service;
    return service;
}

FontService::FontService() = default;

FontService::~FontService() {
    std::lock_guard<std::mutex> lock(m_mutex);
    unloadLocked();
}

void FontService::setFontFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Besides closing the face this empties the advance cache, whose values belong to the old
    // font. Clearing the failure flag below lets the next use try again.
    unloadLocked();
    m_fontFile = path;
    m_loadFailed = false;
}

std::string FontService::fontFile() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fontFile.empty() ? Files::shared().fullPath(kBundledFontFile) : m_fontFile;
}

bool FontService::ensureLoaded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return loadLocked();
}

bool FontService::isLoaded() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_face != nullptr;
}

void FontService::resolveName(std::string_view fontName) {
    if (isKnownName(fontName))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_reportedNames.count(fontName) != 0)
        return;
    m_reportedNames.emplace(fontName);
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    ENG_LOGI(kTag, "font \"%.*s\" is drawn with the bundled font", int(fontName.size()), fontName.data());
}

// Const, working on mutable members, so that measuring calls can trigger the load themselves.
bool FontService::loadLocked() const {
    if (m_face)
        return true;
    if (m_loadFailed)
        return false;
    if (!m_library && FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        m_loadFailed = true;
        ENG_LOGE(kTag, "FreeType could not start");
        return false;
    }
    // The bundled font lives in the resource root; a test that points the
    // root at a folder of its own still finds it in the build's root.
    std::vector<std::string> candidates;
    if (!m_fontFile.empty()) {
        candidates.push_back(m_fontFile);
    } else {
        candidates.push_back(Files::shared().fullPath(kBundledFontFile));
        if (const char* env = std::getenv("HALL_RESOURCE_DIR"); env && *env) {
            candidates.push_back(std::string(env) + "/" + kBundledFontFile);
        }
    }
    for (const std::string& path : candidates) {
        // A face that reports 0 units per em is refused, because font units are turned into pixels
        // by dividing by that value.
        if (FT_New_Face(m_library, path.c_str(), kBundledFaceIndex, &m_face) == 0 && m_face->units_per_EM) {
            m_metrics.unitsPerEm = m_face->units_per_EM;
            m_metrics.ascender = m_face->ascender;
            m_metrics.descender = m_face->descender;
            m_metrics.lineSpacing = m_face->height;
            m_advances.clear();
            return true;
        }
        // The face may have opened and failed only the units test, so it is released before the
        // next candidate. The pointer must end up null, since a non-null m_face means loaded.
        if (m_face)
            FT_Done_Face(m_face);
        m_face = nullptr;
    }
    m_loadFailed = true;
    // Both branches above add at least one path, so front() has an element to return.
    ENG_LOGE(kTag, "cannot load the font %s; text is not drawn", candidates.front().c_str());
    return false;
}

void FontService::unloadLocked() const {
    // The face goes before the library: FT_Done_FreeType destroys the faces that belong to it, and
    // releasing one afterwards would touch freed memory.
    if (m_face)
        FT_Done_Face(m_face);
    m_face = nullptr;
    if (m_library)
        FT_Done_FreeType(m_library);
    m_library = nullptr;
    m_advances.clear();
}

FontMetrics FontService::metrics() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!loadLocked())
        return FontMetrics{1000, 0, 0, 0};
    return m_metrics;
}

int FontService::advanceUnits(char32_t codePoint) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!loadLocked())
        return 0;
    return advanceLocked(codePoint);
}

int FontService::advanceLocked(char32_t codePoint) const {
    auto found = m_advances.find(codePoint);
    if (found != m_advances.end())
        return found->second;
    // A character the font lacks uses glyph 0, the missing-glyph box.
    const FT_UInt glyph = FT_Get_Char_Index(m_face, codePoint);
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE gives the advance in font units, so the result does not depend on the size
    // rasterize last set on the face. A failed lookup counts as 0 and is cached like any other
    // value.
    if (FT_Get_Advance(m_face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0)
        advance = 0;
    const int units = int(advance);
    m_advances.emplace(codePoint, units);
    return units;
}

TextLayout FontService::layout(const std::u32string& text, float fontSize, const Size& box,
                               TextHAlignment hAlign, TextVAlignment vAlign) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!loadLocked()) {
        struct Nothing : GlyphAdvances {
            int advanceUnits(char32_t) const override { return 0; }
        } nothing;
        // Lines are still split at newlines, but each measures 0. Unboxed text gets the size (0,
        // 0), while box dimensions above zero are kept.
        return layoutText(text, FontMetrics{1000, 0, 0, 0}, nothing, fontSize, box, hAlign, vAlign);
    }
    // Reads advances while the lock is already held.
    struct Locked : GlyphAdvances {
        const FontService* service;
        explicit Locked(const FontService* s) : service(s) {}
        // std::mutex is not recursive, so passing the service itself to layoutText would lock it a
        // second time through the public advanceUnits.
        int advanceUnits(char32_t c) const override { return service->advanceLocked(c); }
    } advances(this);
    return layoutText(text, m_metrics, advances, fontSize, box, hAlign, vAlign);
}

bool FontService::rasterize(const std::u32string& text, const TextLayout& layout, float fontSize,
                            CoverageImage* out) const {
    // The output is emptied first so that every false return leaves no pixels, which is what
    // Label::draw tests for.
    out->width = 0;
    out->height = 0;
    out->pixels.clear();
    const int width = int(std::ceil(layout.contentSize.width));
    const int height = int(std::ceil(layout.contentSize.height));
    if (width <= 0 || height <= 0 || layout.lines.empty())
        return false;
    // The product is taken in 64 bits because two large int sides could overflow before the
    // comparison.
    if (int64_t(width) * int64_t(height) > kMaxTextBitmapPixels) {
        ENG_LOGW(kTag, "text block %dx%d is too large to draw", width, height);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!loadLocked())
        return false;
    // Only the glyph pictures are clamped. The scale below uses the full font size, so pen
    // positions keep matching the layout.
    const float pixelSize = std::min(fontSize, kMaxRasterFontSize);
    if (pixelSize <= 0.f)
        return false;
    // FreeType takes sizes in 1/64 of a point, and at 72 dpi a point is one pixel: 16 px is passed
    // as 1024.
    if (FT_Set_Char_Size(m_face, 0, FT_F26Dot6(std::lround(pixelSize * 64.f)), 72, 72) != 0)
        return false;

    out->width = width;
    out->height = height;
    out->pixels.assign(size_t(width) * size_t(height), 0);
    const double scale = double(fontSize) / double(m_metrics.unitsPerEm);

    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const LayoutLine& line = layout.lines[li];
        const double lineTop = double(layout.top) + double(li) * layout.lineHeight;
        if (lineTop >= height || lineTop + layout.lineHeight <= 0)
            continue;  // clipped away
        const int baseline = int(std::lround(lineTop + layout.ascent));
        int64_t penUnits = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            const char32_t c = text[i];
            const int advance = advanceLocked(c);
            // The pen is summed in font units and rounded only when placed, so errors do not add
            // up. With advances of 1000 units at 16 px and 2048 units per em, glyphs from x = 0
            // land at 0, 8, 16 and 23; adding rounded steps of 8 would put the last at 24.
            const int penX = int(std::lround(double(line.x) + double(penUnits) * scale));
            // The pen moves before the tests below, so spaces and glyphs that fail to load still
            // take up their width.
            penUnits += advance;
            if (isBreakingSpace(c))
                continue;
            const FT_UInt glyph = FT_Get_Char_Index(m_face, c);
            if (FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
                continue;
            const FT_Bitmap& bm = m_face->glyph->bitmap;
            // The copy loop reads one byte per pixel, which fits only the gray format.
            if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
                continue;
            // bitmap_left counts right from the pen and bitmap_top counts up from the baseline,
            // while rows here run downwards, hence the subtraction for the top.
            const int left = penX + m_face->glyph->bitmap_left;
            const int top = baseline - m_face->glyph->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const int y = top + int(row);
                if (y < 0 || y >= height)
                    continue;
                // Rows are pitch bytes apart, which can differ from the width and can be negative;
                // the cast keeps the product signed.
                const uint8_t* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
                uint8_t* dst = out->pixels.data() + size_t(y) * size_t(width);
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int x = left + int(col);
                    if (x < 0 || x >= width)
                        continue;
                    // Taking the larger value keeps overlapping glyphs from erasing each other: 80
                    // drawn over 200 leaves 200.
                    dst[x] = uint8_t(std::max<int>(dst[x], src[col]));
                }
            }
        }
    }
    return true;
}

}  // namespace eng::text
