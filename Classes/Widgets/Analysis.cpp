/*
 * Measures marked-up text, breaks it into lines and lays it out as labels. One walk goes through
 * the glyphs and the nested tags and reports runs and empty tags to a sink: one sink adds up
 * widths and splices in break tags, the other gathers items. Measuring comes first, and its
 * rewritten text and width list go together into TextAnalysis, which takes one width per item in
 * order. The pairing holds because both sinks drop empty runs and record one entry for an empty
 * tag. Nothing is kept between calls except what the caller holds.
 */
#include "Widgets/Analysis.h"

#include <cstring>

#include "Common/Convert.h"
#include "engine/core/Layer.h"
#include "engine/text/Label.h"

namespace {

struct TagColour {
    const char* name;
    eng::Color3B colour;
};

constexpr TagColour kTagColours[] = {
    {"cr", {255, 0, 0}}, {"cy", {255, 246, 0}},   {"cb", {41, 186, 254}}, {"cg", {2, 235, 19}},
    {"cB", {0, 0, 0}},   {"c1", {107, 109, 107}}, {"c2", {255, 0, 29}},
};
constexpr eng::Color3B kPlainColour{255, 255, 255};

constexpr const char* kLineBreak = "{h/}";
constexpr const char* kWideLineBreak = "{H/}";

// One character of the text: its bytes, its width in units and the break to
// insert before it when it does not fit the line.
struct Glyph {
    size_t pos;
    size_t len;
    int units;
    const char* breakMark;
};

// Length of the UTF-8 sequence that starts with this byte (1 for a stray
// continuation byte), cut to what is left of the text.
size_t SequenceLength(unsigned char lead, size_t left) {
    size_t n = 1;
    if (lead >= 0xF0) {
        n = 4;
    } else if (lead >= 0xE0) {
        n = 3;
    } else if (lead >= 0xC0) {
        n = 2;
    }
    // A sequence cut off by the text's end is shortened: a lead byte of 0xE4 with two bytes left
    // gives 2, not 3, so no glyph reaches past the text.
    return n < left ? n : left;
}

// Walks the markup of `text` (whose characters are `glyphs`), calling the
// sink for each event. The one walk behind both the width count and the
// layout, so that they always agree on the runs.
//   sink.glyph(g, colourName)  a character of a run
//   sink.runEnd()              the current run ends (it may be empty)
//   sink.tagOpen(name)         a tag's text starts
//   sink.mark(name)            an empty tag
template <class Sink>
void WalkMarkup(const std::string& text, const std::vector<Glyph>& glyphs, Sink& sink) {
    enum class State { Text, Name };
    struct Open {
        std::string name;
        // Cleared by the first character or nested tag inside; decides whether the closing brace
        // counts as an empty tag or as the end of a run.
        bool empty = true;
    };
    std::vector<Open> open;  // tags whose text is being read, innermost last
    State state = State::Text;
    std::string name;

    for (const Glyph& g : glyphs) {
        // Only one-byte glyphs can act as markup. A longer one shows as '\0' here and is taken as
        // part of the name or the text.
        const char c = g.len == 1 ? text[g.pos] : '\0';
        if (state == State::Name) {
            if (c == '/') {
                open.push_back({name, true});
                sink.tagOpen(name);
                state = State::Text;
            } else if (c == '}') {
                // "{name}" without a text part: an empty tag.
                sink.mark(name);
                state = State::Text;
            } else if (c == '{') {
                // A second brace before any slash starts the name again, so "{ab{cr/x}" is read as
                // the tag "cr" around "x".
                name.clear();
            } else {
                name.append(text, g.pos, g.len);
            }
            continue;
        }
        if (c == '{') {
            // The text before a tag is a run of its own: "a{cr/b}c" gives the three runs a, b and
            // c.
            sink.runEnd();
            if (!open.empty()) {
                open.back().empty = false;
            }
            name.clear();
            state = State::Name;
        } else if (c == '}' && !open.empty()) {
            // Copied, since pop_back destroys the entry. A closing brace with no open tag goes to
            // the last branch instead and is kept as plain text.
            const Open closing = open.back();
            open.pop_back();
            if (closing.empty) {
                sink.mark(closing.name);
            } else {
                sink.runEnd();
            }
        } else {
            if (!open.empty()) {
                open.back().empty = false;
            }
            sink.glyph(g, open.empty() ? std::string() : open.back().name);
        }
    }
    sink.runEnd();
}

// Counts run widths and inserts breaks.
struct WidthSink {
    const std::string& text;
    std::list<int>& widths;
    int maxUnits;
    std::string out;
    size_t copied = 0;
    int run = 0;
    // Kept apart from run, because a run of characters that count 0 units has width 0 and must
    // still add its entry to the list.
    bool runHasText = false;
    int line = 0;

    void copyTo(size_t pos) {
        out.append(text, copied, pos - copied);
        copied = pos;
    }
    void glyph(const Glyph& g, const std::string&) {
        // A character wider than the whole limit still takes a line of its own.
        if (maxUnits > 0 && line > 0 && line + g.units > maxUnits) {
            // With a limit of 4, "abcdef" breaks before e, as 4 + 1 > 4: the text becomes
            // "abcd{h/}ef" and the widths 4, 0, 2. The 0 belongs to the inserted tag, which the
            // later parse returns as an item.
            copyTo(g.pos);
            out += g.breakMark;
            if (runHasText) {
                widths.push_back(run);
            }
            widths.push_back(0);
            run = 0;
            runHasText = false;
            line = 0;
        }
        run += g.units;
        line += g.units;
        runHasText = true;
    }
    void runEnd() {
        if (runHasText) {
            widths.push_back(run);
        }
        run = 0;
        runHasText = false;
    }
    void tagOpen(const std::string& name) {
        if (!name.empty() && (name[0] == 'h' || name[0] == 'd')) {
            line = 0;
        }
    }
    void mark(const std::string& name) {
        widths.push_back(0);
        tagOpen(name);
    }
};

// Gathers the items for the layout.
struct ItemSink {
    const std::string& text;
    std::vector<MarkupItem> items;
    MarkupItem current;
    int currentUnits = 0;
    std::vector<int> units;  // own width of each item

    void glyph(const Glyph& g, const std::string& colour) {
        // Tags end the run on both sides, so the first character's colour holds for the whole run.
        if (current.text.empty()) {
            current.name = colour;
        }
        current.text.append(text, g.pos, g.len);
        currentUnits += g.units;
    }
    void runEnd() {
        if (!current.text.empty()) {
            items.push_back(current);
            units.push_back(currentUnits);
        }
        current = MarkupItem();
        currentUnits = 0;
    }
    void tagOpen(const std::string&) {}
    void mark(const std::string& name) {
        items.push_back({std::string(), name, true});
        units.push_back(0);
    }
};

std::vector<Glyph> Utf8Glyphs(const std::string& text) {
    std::vector<Glyph> glyphs;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t len = lead < 0x80 ? 1 : SequenceLength(lead, text.size() - i);
        glyphs.push_back({i, len, lead < 0x80 ? 1 : 2, kLineBreak});
        i += len;
    }
    return glyphs;
}

std::vector<MarkupItem> ParseWithUnits(const std::string& text, std::vector<int>* units) {
    ItemSink sink{text, {}, {}, 0, {}};
    WalkMarkup(text, Utf8Glyphs(text), sink);
    if (units != nullptr) {
        *units = std::move(sink.units);
    }
    return std::move(sink.items);
}

}  // namespace

eng::Color3B CAnalysis::getTAColor(const char* name) {
    if (name != nullptr) {
        for (const TagColour& t : kTagColours) {
            if (std::strcmp(t.name, name) == 0) {
                return t.colour;
            }
        }
    }
    return kPlainColour;
}

int CAnalysis::copyAnalysis(std::string& out, const char* text, int start, int end, bool& nested) {
    if (text == nullptr) {
        return start;
    }
    int i = start;
    for (; i < end && text[i] != '\0'; ++i) {
        if (text[i] == '}') {
            return i;
        }
        if (text[i] == '{') {
            // Set but never cleared here, so the caller must reset it before each call. A brace at
            // start itself gives start - 1, which is -1 for start 0.
            nested = true;
            return i - 1;
        }
        out += text[i];
    }
    return i;
}

std::vector<MarkupItem> CAnalysis::parse(const std::string& text) {
    return ParseWithUnits(text, nullptr);
}

void strNumCount(std::string& text, std::list<int>& widths, int maxUnits) {
    // New widths go after those already in the list, so it must be empty for entry i to belong to
    // item i.
    WidthSink sink{text, widths, maxUnits, {}, 0, 0, false, 0};
    WalkMarkup(text, Utf8Glyphs(text), sink);
    // The sink still reads from text, so the rest has to be copied before text is replaced.
    sink.copyTo(text.size());
    text = std::move(sink.out);
}

void WStrToUTF8(std::string& out, const std::wstring& text, std::list<int>& widths, short maxUnits) {
    std::string encoded;
    std::vector<Glyph> glyphs;
    for (wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        const size_t pos = encoded.size();
        encoded += WStrToUTF8(std::wstring(1, wc));
        int units = 2;
        const char* breakMark = kLineBreak;
        if (c < 0x80) {
            units = 1;
        } else if (c < 0x800) {
            units = 0;
        } else if (c < 0x10000) {
            breakMark = kWideLineBreak;
        }
        glyphs.push_back({pos, encoded.size() - pos, units, breakMark});
    }
    WidthSink sink{encoded, widths, maxUnits, {}, 0, 0, false, 0};
    WalkMarkup(encoded, glyphs, sink);
    sink.copyTo(encoded.size());
    out = std::move(sink.out);
}

float CAnalysis::TextAnalysis(eng::Node* node, const char* text, const std::list<int>& widths,
                              const AdvancedStringInfo& info) {
    const float fontSize = info.nFontSize;
    const float lineGap = info.nLineGap;
    const float paragraphGap = info.nParagraphGap;
    // One byte longer than the field, so that a name filling all 16 bytes still ends in a zero.
    char fontName[sizeof(info.szFontName) + 1] = {};
    std::memcpy(fontName, info.szFontName, sizeof(info.szFontName));

    std::vector<int> ownUnits;
    const std::vector<MarkupItem> items = ParseWithUnits(text != nullptr ? text : "", &ownUnits);

    eng::Layer* layer = eng::Layer::create();
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setPosition(info.position);
    if (node != nullptr) {
        node->addChild(layer);
    }

    int lines = 0;
    int paragraphs = 0;
    float x = 0.f;
    auto width = widths.begin();
    for (size_t i = 0; i < items.size(); ++i) {
        const MarkupItem& item = items[i];
        int units = ownUnits[i];
        // Each item uses up one entry, empty tags too; skipping one would shift the widths of all
        // later runs.
        if (width != widths.end()) {
            units = *width;
            ++width;
        }
        if (units != 0 && !item.mark) {
            eng::Label* label = eng::Label::create(item.text, fontName, fontSize);
            label->setColor(getTAColor(item.name.c_str()));
            // One unit is half the font size, so a quarter per unit is half the run's width. At
            // size 20 and 4 units half is 20: the first label is centred at 20 and the next run
            // starts at 40.
            const float half = fontSize * static_cast<float>(units) / 4.f;
            const float centre = x + half;
            label->setPosition(centre, -(static_cast<float>(lines) * lineGap) - fontSize / 2.f -
                                           static_cast<float>(paragraphs) * paragraphGap);
            layer->addChild(label);
            x = centre + half;
        } else if (item.mark && (item.name == "h" || item.name == "H")) {
            ++lines;
            x = 0.f;
        } else if (item.mark && item.name == "d") {
            ++paragraphs;
            x = 0.f;
        }
    }
    // With size 20, line gap 30 and one line break this gives 30 + 10 + 20 = 60.
    return static_cast<float>(lines) * lineGap + static_cast<float>(paragraphs) * paragraphGap +
           fontSize / 2.f + fontSize;
}
