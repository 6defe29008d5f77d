// hall_assetgen: makes the placeholder assets listed in resources/manifest.tsv
// inside the resource root, so that every scene runs and a screenshot shows
// which picture is where.
//
//   hall_assetgen <manifest.tsv> <font file> <output dir>
//
// What it writes (formats the engine's loaders read):
//   pictures   PNG data whatever the extension (".jpg" too: pictures are
//              decoded by content). Each has a colour of its own from a hash
//              of its name, a darker border and its name and size drawn in.
//              cells=WxH chars=S  one glyph of S per cell, cells in one row,
//                                 transparent around the glyphs (digit sheets)
//              frames=N           N numbered frames of width/N in one row
//              slice=x,y,w,h      the stretchable centre outlined, dashed
//   sounds     16-bit mono PCM WAV, a short tone per file (music: longer);
//              ".mp3" names get WAV data too (sounds are decoded by content).
//   sheet      sprite-frame sheet plist:
//                <dict><key>frames</key><dict>
//                  <key>NAME</key><dict><key>frame</key><string>{{x,y},{w,h}}</string></dict> ...
//                </dict><key>metadata</key><dict>
//                  <key>textureFileName</key><string>PICTURE (beside the sheet)</string>
//                </dict></dict>
//   particle   particle emitter plist with the usual designer keys (numbers as
//              <real>/<integer>): maxParticles, duration (-1 = endless),
//              emitterType 0 (gravity), angle, speed, gravityx/y, lifespan,
//              sizes, colours, blend factors, source position variance and
//              textureFileName (beside the plist), plus the matching
//              "...Variance" keys.
//   catalogue  content.plist at the root: "Animation NAME" / "Sprite NAME" ->
//              dict of strings resgroup, texture, rect "{{0,0},{w,h}}" (one
//              frame), fps, frames, hotspot "{x,y}". Frame pictures are one
//              row of frames, which the catalogue's frame layout rule reads
//              back exactly.
//   strings    a plist dictionary of placeholder texts.
//   bmfont     glyph-sheet font description (text, one record per line):
//                info face="..." size=S
//                common lineHeight=L base=B scaleW=W scaleH=H pages=1
//                page id=0 file="PICTURE (beside the description)"
//                chars count=N
//                char id=CODE x= y= width= height= xoffset= yoffset= xadvance= page=0
//              with glyphs for printable ASCII and every character of the
//              strings file named by chars=..., white on transparent.
//
// Output is the same for the same manifest and font on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Painter.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

constexpr int kSampleRate = 22050;
// At 22050 samples a second, 0.15 s gives 3307 samples (3307.5 cut down) and 2.0 s gives 44100.
constexpr double kEffectSeconds = 0.15;
constexpr double kMusicSeconds = 2.0;
constexpr int kParticleSide = 32;
const Rgba kWhite{255, 255, 255, 255};

// FNV-1a over the bytes of the name. Being unsigned, the product wraps modulo 2^32, so a name
// gives the same value on every platform; sound() derives its pitch from it.
uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    // Read as unsigned char, so that bytes from 0x80 up are not sign-extended into the upper bits
    // of the hash.
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// A manifest path must stay inside the output folder.
bool safeRelative(const std::string& path) {
    // Appending an absolute path with the filesystem "/" operator would replace the output folder
    // rather than extend it, hence no leading '/'. An empty path names no file.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos)
        return false;
    // Compares whole path components: "a..b/c.png" passes, while "a/../b.png" is refused although
    // it would end up inside the folder.
    for (const auto& part : fs::path(path)) {
        if (part == "..")
            return false;
    }
    return true;
}

// A name pattern from the manifest goes to snprintf with one int, so it may
// hold exactly one integer conversion (%d, %02d, ...) and no other '%'.
bool indexFormatOk(const std::string& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        size_t j = i + 1;
        // "%%" prints a literal percent sign and takes no argument, so it is skipped and not
        // counted.
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        if (j < format.size() && format[j] == '0')
            ++j;
        // Caps the field width: at most three digits, or two after a leading 0. "%02d" passes,
        // "%1000d" stops at its fourth digit and is refused because that is not a 'd'.
        while (j < format.size() && format[j] >= '1' && format[j] <= '9' && j - i < 4)
            ++j;
        // Refuses whatever would read something other than one int, such as "%s", "%ld" or a '%'
        // at the end of the text.
        if (j >= format.size() || format[j] != 'd')
            return false;
        ++conversions;
        i = j;
    }
    // None would give each index the same name; two would make snprintf read an argument that was
    // not passed.
    return conversions == 1;
}

// Quotes stay as they are, since the result is only used as element text and not inside an
// attribute.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Minimal plist writer: values are pre-rendered XML elements.
class PlistDict {
public:
    void string(const std::string& key, const std::string& value) {
        add(key, "<string>" + xmlEscape(value) + "</string>");
    }
    void real(const std::string& key, double value) {
        // %g keeps six significant digits and drops trailing zeros: 100/255 is written as 0.392157
        // and 24.0 as 24.
        char buf[64];
        std::snprintf(buf, sizeof buf, "<real>%g</real>", value);
        add(key, buf);
    }
    void integer(const std::string& key, long value) {
        add(key, "<integer>" + std::to_string(value) + "</integer>");
    }
    // The nested dictionary is rendered to text here, so fill it completely first; keys added to
    // it afterwards do not reach this one.
    void dict(const std::string& key, const PlistDict& value) { add(key, value.xml()); }

    std::string xml() const {
        std::string out = "<dict>\n";
        for (const auto& [key, value] : m_items)
            out += "<key>" + xmlEscape(key) + "</key>" + value + "\n";
        return out + "</dict>";
    }
    // Adds the XML header and plist element around the outermost dictionary. Nested dictionaries
    // go through xml() alone, so the header appears once per file.
    std::string document() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n" +
               xml() + "\n</plist>\n";
    }

private:
    // Appends without looking for the key, so a key added twice is written twice.
    void add(const std::string& key, const std::string& value) { m_items.emplace_back(key, value); }
    std::vector<std::pair<std::string, std::string>> m_items;  // file order
};

// For example rectText(100, 0, 50, 40) gives "{{100,0},{50,40}}".
std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

// Turns manifest entries into files under the output folder. run() first indexes the pictures,
// then makes the entries in manifest order, one method per kind. Sheets read the picture index and
// bitmap fonts read the texts left by strings entries, while catalogue entries only collect in
// memory until run() writes them as one file at the end. Meant for one run() per object, as the
// collected state is not reset.
class Generator {
public:
    // The painter is kept by reference: it must outlive the generator and have its font open
    // before run().
    Generator(fs::path out, GlyphPainter& glyphs) : m_out(std::move(out)), m_glyphs(glyphs) {}

    bool run(const std::vector<Entry>& entries);

private:
    bool picture(const Entry& e);
    bool sound(const Entry& e, double seconds);
    bool sheet(const Entry& e);
    bool particle(const Entry& e);
    bool strings(const Entry& e);
    bool bitmapFont(const Entry& e);
    void catalogue(const Entry& e);
    bool writeText(const std::string& path, const std::string& text);
    fs::path target(const std::string& path);

    void label(Canvas& c, const std::string& name, int x, int y, int w, int h);

    fs::path m_out;
    GlyphPainter& m_glyphs;
    // Picture entries by path. Filled before anything is made, so a sheet may stand above its
    // picture in the manifest.
    std::map<std::string, Entry> m_pictures;
    std::map<std::string, std::string> m_texts;  // strings files' texts, for glyph sets
    // Gathers the catalogue entries of the whole manifest, which share one content.plist.
    PlistDict m_catalogue;
    // Keeps an empty content.plist from being written when the manifest has no catalogue entry.
    bool m_hasCatalogue = false;
};

// Gives the full path and makes its folders. It does not check the path itself: callers pass ones
// that went through safeRelative(), or the fixed name content.plist.
fs::path Generator::target(const std::string& path) {
    const fs::path full = m_out / path;
    // An error in making the folders is not reported here; it shows when the caller fails to open
    // the file.
    std::error_code ec;
    fs::create_directories(full.parent_path(), ec);
    return full;
}

// Binary mode keeps "\n" as it is on every platform, so the bytes do not depend on the system. A
// file that cannot be opened gives false.
bool Generator::writeText(const std::string& path, const std::string& text) {
    std::ofstream file(target(path), std::ios::binary | std::ios::trunc);
    file << text;
    return bool(file);
}

// Name and size, as large as fits, centred in the rectangle.
void Generator::label(Canvas& c, const std::string& name, int x, int y, int w, int h) {
    // The folder too: many folders have their own "k.png" or "bg.png".
    const fs::path path(name);
    // "ui/bank/k.png" is labelled "bank/k.png"; a file at the root gets its bare name.
    const std::string folder = path.parent_path().filename().string();
    const std::string base =
        folder.empty() ? path.filename().string() : folder + "/" + path.filename().string();
    // Takes the size of the whole canvas, not of the rectangle, which picture() has already shrunk
    // by the border.
    const std::string size = std::to_string(c.width()) + "x" + std::to_string(c.height());
    // A third of the height, held between 6 and 22: a rectangle 60 high allows 20, one 12 high
    // still gets 6.
    const int maxSize = std::max(6, std::min(22, h / 3));
    const int nameSize = m_glyphs.fitSize(base, w - 6, maxSize, 6);
    const int sizeSize = std::max(6, nameSize * 3 / 4);
    // The size line is added only if there is room for it. With h = 60 and nameSize = 20, sizeSize
    // is 15 and the total is 20 + 17 = 37, so the text starts (60 - 37) / 2 = 11 below y. With h =
    // 40 the test 40 >= 44 fails and the name stands alone.
    const int total = nameSize + (h >= nameSize * 2 + 4 ? sizeSize + 2 : 0);
    const int top = y + (h - total) / 2;
    const int nameWidth = m_glyphs.textWidth(base, nameSize);
    m_glyphs.draw(c, base, x + (w - nameWidth) / 2, top + nameSize * 4 / 5, nameSize, kWhite);
    // True exactly when the size line was counted into the total above, as that adds at least 8.
    if (total > nameSize) {
        const int sizeWidth = m_glyphs.textWidth(size, sizeSize);
        m_glyphs.draw(c, size, x + (w - sizeWidth) / 2, top + nameSize + 2 + sizeSize * 4 / 5, sizeSize,
                      scaled(kWhite, 0.85f));
    }
}

bool Generator::picture(const Entry& e) {
    // Entries without a size get 100x64.
    const int w = e.width > 0 ? e.width : 100;
    const int h = e.height > 0 ? e.height : 64;
    const Rgba colour = colourForName(e.path);
    int cellW = 0, cellH = 0;
    const std::string chars = e.option("chars");
    // Needs both a readable cell size and characters; with either one absent the entry is drawn as
    // an ordinary picture.
    if (parseSize(e.option("cells"), &cellW, &cellH) && !chars.empty()) {
        // Digit sheet: glyphs only, so labels built from it read as text.
        Canvas c(w, h, Rgba{0, 0, 0, 0});
        const Rgba ink = scaled(colour, 1.6f);
        // At least one column, so that the remainder and division below stay defined when a cell
        // is wider than the picture.
        const int columns = std::max(1, w / cellW);
        for (size_t i = 0; i < chars.size(); ++i) {
            // Cells run left to right, then down: in a picture 100 wide with cells of 10,
            // character 10 (counted from 0) goes to column 0 of the second row.
            const int cx = int(i % size_t(columns)) * cellW;
            const int cy = int(i / size_t(columns)) * cellH;
            // A row that would not fit whole ends the loop, since the characters after it lie no
            // higher.
            if (cy + cellH > h)
                break;
            // One byte makes one glyph, so the characters of a digit sheet have to be single-byte
            // ones.
            const std::string glyph(1, chars[i]);
            // Leaves a pixel free on either side and a tenth of the height, so that neighbouring
            // cells do not run into each other.
            const int size = m_glyphs.fitSize(glyph, cellW - 2, cellH * 9 / 10, 4);
            const int gw = m_glyphs.textWidth(glyph, size);
            m_glyphs.draw(c, glyph, cx + (cellW - gw) / 2, cy + cellH / 2 + size * 36 / 100, size, ink);
        }
        return c.savePng(target(e.path).string());
    }
    Canvas c(w, h, colour);
    const int frames = e.intOption("frames", 1);
    if (frames > 1) {
        // Whole pixels: 100 wide with 3 frames gives 33 each, and the one column left over keeps
        // the base colour. sheet() divides the listed width the same way, so change both together
        // or its rectangles no longer match the frames.
        const int fw = w / frames;
        for (int i = 0; i < frames; ++i) {
            // Brightens from frame to frame, so that a running animation is visible: four frames
            // get factors 0.8, 0.9, 1.0 and 1.1.
            const Rgba shade = scaled(colour, 0.8f + 0.4f * float(i) / float(frames));
            c.fillRect(i * fw, 0, fw, h, shade);
            c.fillEllipse(i * fw + fw / 2, h / 2, fw * 3 / 8, h * 3 / 8, scaled(shade, 1.2f));
            c.strokeRect(i * fw, 0, fw, h, std::max(1, std::min(fw, h) / 40), scaled(colour, 0.45f));
            // Counted from 1, as in the frame names that sheet() makes.
            const std::string number = std::to_string(i + 1);
            const int size = std::max(6, std::min(fw, h) / 3);
            const int nw = m_glyphs.textWidth(number, size);
            m_glyphs.draw(c, number, i * fw + (fw - nw) / 2, h / 2 + size / 3, size, kWhite);
            const std::string base = fs::path(e.path).stem().string();
            const int small = m_glyphs.fitSize(base, fw - 4, std::max(6, h / 8), 6);
            m_glyphs.draw(c, base, i * fw + 3, small + 2, small, scaled(kWhite, 0.9f));
        }
        return c.savePng(target(e.path).string());
    }
    // One pixel per 32 of the shorter side, but at least one: 640x64 gets 2, 20x20 gets 1.
    const int border = std::max(1, std::min(w, h) / 32);
    c.strokeRect(0, 0, w, h, border, scaled(colour, 0.45f));
    const std::string slice = e.option("slice");
    int sx = 0, sy = 0, sw = 0, sh = 0;
    // All four numbers and a positive width and height are needed; otherwise the picture is still
    // made, just without the dashed outline.
    if (!slice.empty() && std::sscanf(slice.c_str(), "%d,%d,%d,%d", &sx, &sy, &sw, &sh) == 4 && sw > 0 &&
        sh > 0) {
        c.dashedRect(sx, sy, sw, sh, scaled(kWhite, 0.9f));
    }
    label(c, e.path, border, border, w - 2 * border, h - 2 * border);
    return c.savePng(target(e.path).string());
}

bool Generator::sound(const Entry& e, double seconds) {
    const uint32_t h = hashName(e.path);
    // From 220 to 879 Hz, as the remainder runs from 0 to 659. The pitch belongs to the name, so a
    // file sounds the same after each run.
    const double freq = 220.0 + double(h % 660u);
    const uint32_t samples = uint32_t(seconds * kSampleRate);
    std::vector<uint8_t> data;
    // WAV numbers are little-endian. Writing them byte by byte, lowest first, makes the file
    // independent of the byte order of the machine.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    };
    const uint32_t bytes = samples * 2;
    data.insert(data.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data header make 36. An effect has 3307 * 2 = 6614 data bytes, so 6650 is written here and
    // the file is 6658 long.
    put32(36 + bytes);
    data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the format chunk's body: the six fields that follow add up to 16 bytes.
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kSampleRate);
    // Bytes per second, then bytes per sample, then bits per sample. The three must agree with the
    // rate and the mono 16-bit format.
    put32(kSampleRate * 2);
    put16(2);
    put16(16);
    data.insert(data.end(), {'d', 'a', 't', 'a'});
    put32(bytes);
    for (uint32_t i = 0; i < samples; ++i) {
        const double t = double(i) / kSampleRate;
        // Ramps up over the first 10 ms and down over the last 10 ms, so that the tone does not
        // click at its ends; at t = 0.005 the factor is 0.5.
        const double fade = std::min(1.0, std::min(t, seconds - t) / 0.01);
        const double v = std::sin(2.0 * M_PI * freq * t) * 0.3 * fade;
        // The peak is about 0.3 * 32767 = 9830, well inside 16 bits. The cast to unsigned keeps
        // the bit pattern of negative samples.
        put16(uint16_t(int16_t(std::lround(v * 32767.0))));
    }
    std::ofstream file(target(e.path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(file);
}

bool Generator::sheet(const Entry& e) {
    const std::string picturePath = e.option("picture");
    // The option must equal the path of a picture entry letter for letter, as the frame sizes come
    // from that entry and not from the image file.
    const auto found = m_pictures.find(picturePath);
    const int count = e.intOption("count");
    const std::string format = e.option("name");
    if (found == m_pictures.end() || count <= 0 || !indexFormatOk(format)) {
        std::fprintf(stderr, "line %d: sheet needs a listed picture, name and count\n", e.line);
        return false;
    }
    const Entry& pic = found->second;
    const int frames = pic.intOption("frames", 1);
    const int fw = pic.width / std::max(1, frames);
    PlistDict framesDict;
    for (int i = 0; i < count; ++i) {
        char name[256];
        std::snprintf(name, sizeof name, format.c_str(), i + 1);
        PlistDict frame;
        // Names count from 1 and rectangles wrap round when there are more names than frames: a
        // picture 400 wide with frames=4 and count=6 gives entry 5 the x 0 again and entry 6 the x
        // 100.
        frame.string("frame", rectText((i % frames) * fw, 0, fw, pic.height));
        framesDict.dict(name, frame);
    }
    PlistDict meta;
    // Only the file name is stored, so the sheet has to lie in the same folder as its picture.
    meta.string("textureFileName", fs::path(picturePath).filename().string());
    PlistDict root;
    root.dict("frames", framesDict);
    root.dict("metadata", meta);
    return writeText(e.path, root.document());
}

bool Generator::particle(const Entry& e) {
    const std::string texture = e.option("texture");
    const std::string style = e.option("style", "burst");
    if (texture.empty() || !safeRelative(texture)) {
        std::fprintf(stderr, "line %d: particle needs a texture\n", e.line);
        return false;
    }
    // The entry makes its own texture, so the texture needs no picture entry in the manifest.
    Canvas dot(kParticleSide, kParticleSide, Rgba{0, 0, 0, 0});
    const Rgba colour = scaled(colourForName(e.path), 1.5f);
    // For "bubbles" and "sparse" the texture is white and the colour comes only from the emitter's
    // start and finish colours.
    dot.radialDot(style == "bubbles" || style == "sparse" ? kWhite : colour);
    if (!dot.savePng(target(texture).string()))
        return false;

    // The rows below are filled by position, so a new field must go into every row at the same
    // place. The burst row reads: 120 particles, 0.6 s, angle 90 +- 60, speed 220 +- 60, gravity
    // -300, life 1.2 +- 0.3, size 20 to 8, position +- 10 both ways, additive.
    struct Style {
        long maxParticles;
        double duration, angle, angleVar, speed, speedVar, gravityY, life, lifeVar, startSize, endSize,
            posVarX, posVarY;
        long additive;
    };
    static const std::map<std::string, Style> kStyles = {
        {"trail", {60, -1, 0, 360, 20, 10, 0, 0.4, 0.1, 24, 4, 2, 2, 1}},
        {"bubbles", {40, -1, 90, 10, 60, 20, 10, 5, 1, 16, 24, 20, 0, 0}},
        {"sparse", {15, -1, 90, 15, 50, 15, 5, 5, 1, 12, 18, 30, 0, 0}},
        {"burst", {120, 0.6, 90, 60, 220, 60, -300, 1.2, 0.3, 20, 8, 10, 10, 1}},
    };
    auto found = kStyles.find(style);
    // An unknown style falls back to "burst" without an error.
    const Style& s = found == kStyles.end() ? kStyles.at("burst") : found->second;
    PlistDict d;
    d.integer("maxParticles", s.maxParticles);
    d.real("duration", s.duration);
    d.integer("emitterType", 0);
    d.real("angle", s.angle);
    d.real("angleVariance", s.angleVar);
    d.real("speed", s.speed);
    d.real("speedVariance", s.speedVar);
    d.real("gravityx", 0);
    d.real("gravityy", s.gravityY);
    d.real("radialAcceleration", 0);
    d.real("radialAccelVariance", 0);
    d.real("tangentialAcceleration", 0);
    d.real("tangentialAccelVariance", 0);
    d.real("particleLifespan", s.life);
    d.real("particleLifespanVariance", s.lifeVar);
    d.real("startParticleSize", s.startSize);
    // A quarter of the start size: a trail starts at 24 +- 6.
    d.real("startParticleSizeVariance", s.startSize / 4);
    d.real("finishParticleSize", s.endSize);
    d.real("finishParticleSizeVariance", 0);
    d.real("sourcePositionx", 0);
    d.real("sourcePositiony", 0);
    d.real("sourcePositionVariancex", s.posVarX);
    d.real("sourcePositionVariancey", s.posVarY);
    d.real("rotationStart", 0);
    d.real("rotationStartVariance", 0);
    d.real("rotationEnd", 0);
    d.real("rotationEndVariance", 0);
    // The plist holds colour parts from 0 to 1, the canvas colour from 0 to 255.
    d.real("startColorRed", colour.r / 255.0);
    d.real("startColorGreen", colour.g / 255.0);
    d.real("startColorBlue", colour.b / 255.0);
    d.real("startColorAlpha", 1);
    d.real("startColorVarianceRed", 0);
    d.real("startColorVarianceGreen", 0);
    d.real("startColorVarianceBlue", 0);
    d.real("startColorVarianceAlpha", 0);
    d.real("finishColorRed", colour.r / 255.0);
    d.real("finishColorGreen", colour.g / 255.0);
    d.real("finishColorBlue", colour.b / 255.0);
    // Alpha goes from 1 at the start to 0 here while the colour stays, so particles fade out over
    // their life.
    d.real("finishColorAlpha", 0);
    d.real("finishColorVarianceRed", 0);
    d.real("finishColorVarianceGreen", 0);
    d.real("finishColorVarianceBlue", 0);
    d.real("finishColorVarianceAlpha", 0);
    // Additive styles (trail, burst) grow brighter where particles overlap; the others cover what
    // lies behind them.
    d.integer("blendFuncSource", s.additive ? 770 : 1);       // GL_SRC_ALPHA : GL_ONE
    d.integer("blendFuncDestination", s.additive ? 1 : 771);  // GL_ONE : GL_ONE_MINUS_SRC_ALPHA
    d.string("textureFileName", fs::path(texture).filename().string());
    return writeText(e.path, d.document());
}

bool Generator::strings(const Entry& e) {
    const std::string format = e.option("key");
    const int count = e.intOption("count");
    // Prints nothing of its own; run() reports the line and path of any entry that fails.
    if (!indexFormatOk(format) || count <= 0)
        return false;
    PlistDict d;
    for (int i = 0; i < count; ++i) {
        char key[128];
        // Keys count from 0 but the text from 1: with a key pattern "fish_%d" the first key is
        // fish_0 and its text carries the number 1.
        std::snprintf(key, sizeof key, format.c_str(), i);
        const std::string text = std::string("第") + std::to_string(i + 1) + "种鱼的介绍 (" + key + ")";
        d.string(key, text);
        // Kept under the path of this entry, which is what a bmfont entry names in its chars
        // option.
        m_texts[e.path] += text;
    }
    return writeText(e.path, d.document());
}

bool Generator::bitmapFont(const Entry& e) {
    const std::string page = e.option("page");
    const int size = e.intOption("size", 16);
    if (page.empty() || !safeRelative(page) || size <= 0)
        return false;
    // A set holds each character once and in ascending order, which keeps the page layout the same
    // on every run.
    std::set<char32_t> wanted;
    for (char32_t c = 32; c < 127; ++c)
        wanted.insert(c);
    // A path without texts gives an empty string here, and the font then holds ASCII only. So the
    // strings entry has to come before the bmfont entry in the manifest.
    const std::string& text = m_texts[e.option("chars")];
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // The lead byte gives the length of the UTF-8 sequence. For 第 (E7 AC AC), E7 >> 4 is 14,
        // so 3 bytes; E7 & 0x0F leaves 7, and two rounds of six bits from AC give 0x1EC and then
        // 0x7B2C.
        const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? b : char32_t(b & (0x7F >> len));
        // The bound keeps a sequence cut off at the end from being read past the text.
        for (int k = 1; k < len && i + size_t(k) < text.size(); ++k)
            cp = (cp << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
        wanted.insert(cp);
        i += size_t(len);
    }
    // Shelf packing into a page 256 wide.
    constexpr int kPageWidth = 256;
    struct Placed {
        char32_t c;
        GlyphImage g;
        int x, y;
    };
    std::vector<Placed> placed;
    // Starts at 1 and steps one pixel more than each glyph, so an empty pixel lies between
    // neighbours and filtering does not pull in the next glyph's edge.
    int x = 1, y = 1, shelf = 0;
    for (char32_t c : wanted) {
        GlyphImage g;
        // A glyph that cannot be rendered takes no place on the page and no record, so the count
        // written below still matches.
        if (!m_glyphs.renderGlyph(c, size, &g))
            continue;
        // At x = 250 a glyph 8 wide would need 259 columns, so it opens a new shelf below the
        // tallest glyph of the current one.
        if (x + g.width + 1 > kPageWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        placed.push_back({c, std::move(g), x, y});
        // Reads the size from the placed copy, as g has been moved from.
        x += placed.back().g.width + 1;
        shelf = std::max(shelf, placed.back().g.height);
    }
    // The page is only as high as needed: a single shelf whose tallest glyph is 12 gives 1 + 12 +
    // 1 = 14.
    const int pageHeight = y + shelf + 1;
    Canvas canvas(kPageWidth, pageHeight, Rgba{0, 0, 0, 0});
    const int base = m_glyphs.ascender(size);
    std::ostringstream fnt;
    fnt << "info face=\"placeholder\" size=" << size << "\n";
    fnt << "common lineHeight=" << m_glyphs.lineHeight(size) << " base=" << base << " scaleW=" << kPageWidth
        << " scaleH=" << pageHeight << " pages=1\n";
    fnt << "page id=0 file=\"" << fs::path(page).filename().string() << "\"\n";
    fnt << "chars count=" << placed.size() << "\n";
    for (const Placed& p : placed) {
        for (int row = 0; row < p.g.height; ++row) {
            for (int col = 0; col < p.g.width; ++col) {
                // The glyph's coverage, stored row by row, is blended as white, so a label can be
                // tinted to any colour.
                canvas.blend(p.x + col, p.y + row, kWhite, p.g.coverage[size_t(row * p.g.width + col)]);
            }
        }
        // The vertical offset counts from the top of the line: with base 15 and a glyph top of 12
        // it is 3.
        fnt << "char id=" << uint32_t(p.c) << " x=" << p.x << " y=" << p.y << " width=" << p.g.width
            << " height=" << p.g.height << " xoffset=" << p.g.left << " yoffset=" << (base - p.g.top)
            << " xadvance=" << p.g.advance << " page=0\n";
    }
    // The description is written only after its page was saved.
    return canvas.savePng(target(page).string()) && writeText(e.path, fnt.str());
}

// Writes no file. The path of such an entry is the key in content.plist, which is why run() does
// not check it as a file path.
void Generator::catalogue(const Entry& e) {
    int w = 0, h = 0;
    parseSize(e.option("rect"), &w, &h);
    PlistDict d;
    d.string("resgroup", "1");
    d.string("texture", e.option("texture"));
    d.string("rect", rectText(0, 0, w, h));
    d.string("fps", std::to_string(e.intOption("fps", 30)));
    d.string("frames", std::to_string(e.intOption("frames", 1)));
    // The centre, rounded down: 75x40 gives "{37,20}".
    d.string("hotspot", "{" + std::to_string(w / 2) + "," + std::to_string(h / 2) + "}");
    m_catalogue.dict(e.path, d);
    m_hasCatalogue = true;
}

bool Generator::run(const std::vector<Entry>& entries) {
    bool ok = true;
    // A pass of its own, so that the index is complete before the first sheet is made.
    for (const Entry& e : entries) {
        if (e.kind == "picture")
            m_pictures[e.path] = e;
    }
    // Manifest order matters here for strings and bmfont entries. A failed entry does not stop the
    // loop, so one run reports the problems of all of them.
    for (const Entry& e : entries) {
        if (e.kind != "catalogue" && !safeRelative(e.path)) {
            std::fprintf(stderr, "line %d: refusing path outside the resource root: %s\n", e.line,
                         e.path.c_str());
            ok = false;
            continue;
        }
        bool done = true;
        if (e.kind == "picture") {
            done = picture(e);
        } else if (e.kind == "sound") {
            done = sound(e, kEffectSeconds);
        } else if (e.kind == "music") {
            done = sound(e, kMusicSeconds);
        } else if (e.kind == "sheet") {
            done = sheet(e);
        } else if (e.kind == "particle") {
            done = particle(e);
        } else if (e.kind == "strings") {
            done = strings(e);
        } else if (e.kind == "bmfont") {
            done = bitmapFont(e);
        } else if (e.kind == "catalogue") {
            catalogue(e);
        } else {
            std::fprintf(stderr, "line %d: unknown kind %s\n", e.line, e.kind.c_str());
            done = false;
        }
        if (!done) {
            std::fprintf(stderr, "line %d: could not make %s\n", e.line, e.path.c_str());
            ok = false;
        }
    }
    // Written once, after the loop has gathered the catalogue entries.
    if (m_hasCatalogue && !writeText("content.plist", m_catalogue.document()))
        ok = false;
    return ok;
}

}  // namespace
}  // namespace assetgen

int main(int argc, char** argv) {
    // Exit codes: 2 for a wrong call, 1 for any failure, 0 when everything was made.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <manifest.tsv> <font file> <output dir>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    const std::vector<assetgen::Entry> entries = assetgen::parseManifest(text.str(), &errors);
    // Manifest errors are printed but do not stop the run: the entries that were returned are
    // still made, and the exit code becomes 1.
    for (const std::string& error : errors)
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    assetgen::GlyphPainter glyphs;
    if (!glyphs.open(argv[2])) {
        std::fprintf(stderr, "cannot load the font %s\n", argv[2]);
        return 1;
    }
    assetgen::Generator generator(argv[3], glyphs);
    // run() stands on the left so that it is carried out even when the manifest had errors.
    const bool ok = generator.run(entries) && errors.empty();
    return ok ? 0 : 1;
}
