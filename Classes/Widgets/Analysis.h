// Rich-text markup of system messages and the invitation text: plain text and
// tags "{name/text}". Colour tags ("cr", "cy", ...) colour their text; the
// empty tags "{h/}" and "{H/}" break the line and "{d/}" the paragraph.
//
// strNumCount (UTF-8) and the markup WStrToUTF8 (wide texts) record the width
// of every run in units (ASCII 1, wider characters 2; one unit is half the
// font size) and insert line breaks where a line would pass a limit;
// CAnalysis::TextAnalysis lays the text out as one label per run with those
// widths. Both walk the markup the same way, so run i always has width i.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {
class Node;
}

// Layout settings, filled by the caller.
struct AdvancedStringInfo {
    int16_t nWidth;       // available width in units
    char szFontName[16];  // TTF font
    int16_t nFontSize;
    int16_t nParagraphGap;
    int16_t nLineGap;
    eng::Vec2 position;  // of the text layer within the target node
};

// One item of parsed markup: a run of text in a colour, or an empty tag.
struct MarkupItem {
    std::string text;
    std::string name;   // colour tag of the run ("" for plain), or the empty tag's name
    bool mark = false;  // an empty tag
};

class CAnalysis {
public:
    static eng::Color3B getTAColor(const char* name);

    // Appends text[start..] to out until `end`, a "}" (the index of it is
    // returned) or a "{" (nested becomes true and the index before it is
    // returned). Stops at the text's end as well.
    static int copyAnalysis(std::string& out, const char* text, int start, int end, bool& nested);

    // The markup's runs and empty tags in order.
    static std::vector<MarkupItem> parse(const std::string& text);

    // Adds a layer of labels at info's position to node; returns the height
    // used. Runs without a recorded width take the width of their own text.
    static float TextAnalysis(eng::Node* node, const char* text, const std::list<int>& widths,
                              const AdvancedStringInfo& info);
};

// Records run widths of a UTF-8 markup text and inserts "{h/}" where a line
// would pass maxUnits (no limit for 0 or less).
void strNumCount(std::string& text, std::list<int>& widths, int maxUnits);

// Encodes a wide markup text to UTF-8 while recording run widths: ASCII
// counts 1 and characters from 0x10000 up 2 (breaking with "{h/}"),
// characters 0x800..0xFFFF count 2 (breaking with "{H/}"), characters
// 0x80..0x7FF are not counted.
void WStrToUTF8(std::string& out, const std::wstring& text, std::list<int>& widths, short maxUnits);
