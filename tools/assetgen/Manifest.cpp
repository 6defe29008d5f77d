/*
 * Turns tab-separated manifest text into a list of entries and answers typed lookups on their
 * options. parseManifest walks the text line by line, splits each line on tabs, and checks the
 * size fields before it reads the options. Problems are appended to the caller's error list, and
 * parsing goes on with the next line. The same strict integer parser serves the size fields,
 * integer options and WxH strings.
 */
#include "Manifest.h"

#include <charconv>
#include <sstream>

namespace assetgen {

namespace {

// Empty fields are kept so that columns hold their position: "a<TAB>b<TAB><TAB>5" gives "a", "b",
// "" and "5".
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

// Blank text counts as 0, so a size column may be left empty. Trailing characters, negative values
// and overflow all fail.
bool parseInt(const std::string& text, int* out) {
    if (text.empty()) {
        *out = 0;
        return true;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end && *out >= 0;
}

}  // namespace

std::string Entry::option(const std::string& key, const std::string& fallback) const {
    auto found = options.find(key);
    return found == options.end() ? fallback : found->second;
}

int Entry::intOption(const std::string& key, int fallback) const {
    int value = 0;
    // A missing key, an empty value and a malformed or negative number all end in the fallback.
    const std::string text = option(key);
    if (text.empty() || !parseInt(text, &value))
        return fallback;
    return value;
}

bool parseSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    // "64x32" gives 64 and 32; "64x" parses its height as 0 and is refused by the positive check.
    return parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height) && *width > 0 &&
           *height > 0;
}

std::vector<Entry> parseManifest(const std::string& text, std::vector<std::string>* errors) {
    std::vector<Entry> entries;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before any skipping, so reported numbers match the text.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = splitTabs(line);
        Entry entry;
        entry.line = number;
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) {
            errors->push_back("line " + std::to_string(number) + ": needs a kind and a path");
            continue;
        }
        entry.kind = fields[0];
        entry.path = fields[1];
        if ((fields.size() > 2 && !parseInt(fields[2], &entry.width)) ||
            (fields.size() > 3 && !parseInt(fields[3], &entry.height))) {
            errors->push_back("line " + std::to_string(number) + ": bad size");
            continue;
        }
        if (fields.size() > 4) {
            std::istringstream words(fields[4]);
            std::string word;
            while (words >> word) {
                // A bad option is reported but the entry is still kept. The split is at the first
                // '=', so "a=b=c" stores "b=c" under "a", and a repeated key keeps its last value.
                const size_t eq = word.find('=');
                if (eq == std::string::npos || eq == 0) {
                    errors->push_back("line " + std::to_string(number) + ": bad option " + word);
                    continue;
                }
                entry.options[word.substr(0, eq)] = word.substr(eq + 1);
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace assetgen
