// The asset manifest (resources/manifest.tsv): one asset per line,
//   kind <TAB> path <TAB> width <TAB> height <TAB> options
// where options are space-separated key=value pairs. Blank lines and lines
// starting with '#' are skipped.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Entry {
    std::string kind;
    std::string path;  // resource-relative file, or a catalogue name
    int width = 0;
    int height = 0;
    std::map<std::string, std::string> options;
    int line = 0;

    std::string option(const std::string& key, const std::string& fallback = {}) const;
    int intOption(const std::string& key, int fallback = 0) const;
};

// Parses the manifest text. Malformed lines are reported in `errors` (with
// their line numbers) and left out.
std::vector<Entry> parseManifest(const std::string& text, std::vector<std::string>* errors);

// "WxH" -> (w, h); false when malformed.
bool parseSize(const std::string& text, int* width, int* height);

}  // namespace assetgen
