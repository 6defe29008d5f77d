// The one font behind every label. Every font name ("simhei", "Arial",
// "fonts/xxx.ttf", ...) resolves to the bundled CJK-capable face; a name the
// game is not known to use is logged once. Metrics come from the font file
// alone (unhinted advances, no kerning), so they are the same on every run.
//
// All calls may be made from any thread; FreeType is used under one lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/TextLayout.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace eng::text {

// An 8-bit coverage picture, rows from the top down.
struct CoverageImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height
};

class FontService : public GlyphAdvances {
public:
    static FontService& shared();

    FontService();
    ~FontService() override;
    FontService(const FontService&) = delete;
    FontService& operator=(const FontService&) = delete;

    // The font file to use (default: the bundled file under the resource
    // root). Setting it drops the loaded face; the next use loads the new one.
    void setFontFile(const std::string& path);
    std::string fontFile() const;

    // Loads the face if needed. False (logged once per file) when the file is
    // missing or unreadable; text then measures and draws as nothing.
    bool ensureLoaded();
    bool isLoaded() const;

    // Records a font name: all names give the same face, unknown ones are logged
    // once each.
    void resolveName(std::string_view fontName);

    FontMetrics metrics() const;
    int advanceUnits(char32_t codePoint) const override;

    // Lays the text out with this face.
    TextLayout layout(const std::u32string& text, float fontSize, const Size& box, TextHAlignment hAlign,
                      TextVAlignment vAlign) const;

    // Draws a laid-out text into a coverage picture of the layout's content
    // size (rounded up); glyphs outside it are clipped. False when nothing can
    // be drawn (no face, empty or too large a picture).
    bool rasterize(const std::u32string& text, const TextLayout& layout, float fontSize,
                   CoverageImage* out) const;

private:
    bool loadLocked() const;
    void unloadLocked() const;
    int advanceLocked(char32_t codePoint) const;

    mutable std::mutex m_mutex;
    std::string m_fontFile;
    mutable FT_LibraryRec_* m_library = nullptr;
    mutable FT_FaceRec_* m_face = nullptr;
    mutable bool m_loadFailed = false;
    mutable FontMetrics m_metrics;
    mutable std::unordered_map<char32_t, int> m_advances;
    std::set<std::string, std::less<>> m_reportedNames;
};

}  // namespace eng::text
