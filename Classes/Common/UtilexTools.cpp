/*
 * Offers static helpers for level lookup, URL text, wall time, pattern checks and random text. The
 * input checks go through one matcher, which compiles its pattern on each call and runs it in the
 * C locale. State that outlives a call is that cached locale, the character groups filled once,
 * and the process-wide lrand48 sequence, which the random text function reseeds before drawing
 * from it.
 */
#include "Common/UtilexTools.h"

#include <locale.h>
#include <regex.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/core/Director.h"

// Must stay ascending with 0 first: the level search relies on half-open ranges between
// neighbours, and the last entry is the start of level 40.
const int CUtilexTools::kLevelTable[CUtilexTools::kMaxLevel] = {
    0,        600,      3500,     9500,     14900,    23700,    36300,    54300,    79200,    114300,
    163200,   226800,   309900,   417300,   557400,   739500,   957600,   1219800,  1534200,  1911600,
    2364300,  2862300,  3410400,  4013100,  4675800,  5405100,  6207300,  7089600,  8060100,  9127800,
    10491724, 12059453, 13861440, 15932690, 18419295, 21293982, 24617321, 28459330, 32900960, 38035792,
};

namespace {

// The patterns of the input checks (POSIX extended regular expressions).
constexpr const char* kEmailPattern = "([0-9A-Za-z\\-_\\.]+)@([0-9a-z]+\\.[a-z]{2,3}(\\.[a-z]{2})?)";
// Inside the brackets ] comes first and - last, where POSIX takes them as plain characters.
constexpr const char* kPassWordPattern = "(^[]a-zA-Z0-9~!@#$%^&*()_+`={}:;'<>?,./\"[-]{6,32}$)";
// The bracket spans the UTF-8 bytes of the first and last ideographs of the
// CJK block; matched byte by byte.
constexpr const char* kNickNamePattern = "([a-zA-Z0-9\xE4\xB8\x80-\xE9\xBE\xA5]{4,16}$)";
constexpr const char* kPhonePattern = "(^1[0-9]{10}$)";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The C locale, in which patterns and texts are taken byte by byte whatever
// the process locale is.
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

int CUtilexTools::GetUserLv(int experience) {
    if (experience >= kLevelTable[kMaxLevel - 1]) {
        return kMaxLevel;
    }
    // Only negative values fall through the loop, as the top level was handled above. 600 gives n
    // = 2, because 600 <= 600 < 3500.
    for (int n = 1; n < kMaxLevel; ++n) {
        if (kLevelTable[n - 1] <= experience && experience < kLevelTable[n]) {
            return n;
        }
    }
    return 1;
}

int CUtilexTools::GetLvUpProgress(int experience) {
    const int level = GetUserLv(experience);
    if (level >= kMaxLevel) {
        return 100;
    }
    // level counts from 1, so as an index it names the next level's threshold; the return above
    // keeps it in bounds. 1750 is level 2, and 1750 / 3500 gives 50.
    const float ratio = static_cast<float>(experience) / static_cast<float>(kLevelTable[level]) * 100.0f;
    return static_cast<int>(ratio);
}

std::string CUtilexTools::UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so the shift below yields 0..15 for bytes from 0x80 up too; byte 0xC3 becomes %C3.
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string CUtilexTools::UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits, so decoded output is not decoded again: %2541 gives %41.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

uint64_t CUtilexTools::getCurrentTime() {
    const eng::WallTime now = eng::Director::shared().getWallTime();
    // Widened before multiplying, so the product is formed in 64 bits; 12 s and 345678 us give
    // 12345.
    return static_cast<uint64_t>(now.seconds) * 1000 + static_cast<uint64_t>(now.microseconds) / 1000;
}

bool CUtilexTools::MatchPattern(const char* pattern, const std::string& text) {
    locale_t loc = cLocale();
    locale_t previous = static_cast<locale_t>(0);
    if (loc != static_cast<locale_t>(0)) {
        // uselocale affects the calling thread alone and returns its former locale, which has to
        // be put back before returning.
        previous = uselocale(loc);
    }
    bool found = false;
    regex_t re;
    if (regcomp(&re, pattern, REG_EXTENDED | REG_NOSUB) == 0) {
        found = regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
        regfree(&re);
    }
    if (previous != static_cast<locale_t>(0)) {
        uselocale(previous);
    }
    return found;
}

bool CUtilexTools::CheckEmail(const std::string& text) {
    return MatchPattern(kEmailPattern, text);
}
bool CUtilexTools::CheckPassWord(const std::string& text) {
    return MatchPattern(kPassWordPattern, text);
}
bool CUtilexTools::CheckNickName(const std::string& text) {
    return MatchPattern(kNickNamePattern, text);
}
bool CUtilexTools::CheckPhoneNo(const std::string& text) {
    return MatchPattern(kPhonePattern, text);
}
bool CUtilexTools::CheckIntNo(const std::string& text) {
    return MatchPattern(kPhonePattern, text);
}

void CUtilexTools::checkString(std::string& text, const std::string& part) {
    // An empty part would be found at 0 every time and erase nothing, so the loop would not end.
    if (part.empty()) {
        return;
    }
    // Searches from the start again, because an erase can join up a new occurrence: removing ab
    // from aabb leaves ab, then nothing.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part)) {
        text.erase(at, part.size());
    }
}

bool CUtilexTools::GetRandomString(std::string* out, int count, bool withUpperCase) {
    static std::once_flag once;
    static std::vector<std::string> groups;
    if (out == nullptr) {
        return false;
    }
    out->clear();
    if (count <= 0) {
        return false;
    }
    std::call_once(once, [withUpperCase] {
        groups.emplace_back("0123456789");
        groups.emplace_back("abcdefghijklmnopqrstuvwxyz");
        if (withUpperCase) {
            groups.emplace_back("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        }
    });
    srand48(static_cast<long>(eng::Director::shared().getWallTime().seconds));
    out->reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Picks the group first, then the character, so with two groups a given digit is likelier
        // than a given letter (1/20 against 1/52).
        const std::string& group = groups[static_cast<size_t>(random(static_cast<int>(groups.size())))];
        *out += group[static_cast<size_t>(random(static_cast<int>(group.size())))];
    }
    return true;
}

int CUtilexTools::random(int n) {
    if (n <= 0) {
        return 0;
    }
    // lrand48 is never negative, so the remainder stays in 0..n-1.
    return static_cast<int>(lrand48() % n);
}
