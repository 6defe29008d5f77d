/*
 * Works out the new content of a text field from its current content and what was typed. Typed
 * bytes are first filtered by input mode, then cut to the room left, then appended; the current
 * text itself is neither filtered nor shortened. Characters are told apart by skipping
 * continuation bytes, which relies on well-formed UTF-8.
 */
#include "engine/widgets/EditRules.h"

#include "engine/widgets/WidgetConstants.h"

namespace eng::edit {
namespace {

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

size_t codePointCount(std::string_view text) {
    size_t count = 0;
    for (char c : text) {
        if (!isContinuation(c)) {
            ++count;
        }
    }
    return count;
}

std::string_view firstCodePoints(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isContinuation(text[i])) {
            // The cut falls at the start of the character after the last wanted one, so a
            // multi-byte character is kept whole; a count of 0 gives an empty view.
            if (seen == count) {
                return text.substr(0, i);
            }
            ++seen;
        }
    }
    return text;
}

std::string_view withoutLastCodePoint(std::string_view text) {
    size_t end = text.size();
    while (end > 0) {
        --end;
        // Stops at the lead byte: for 61 C3 A9 the last two bytes go and 61 stays. Empty text
        // stays empty.
        if (!isContinuation(text[end])) {
            break;
        }
    }
    return text.substr(0, end);
}

std::string acceptedText(EditBoxInputMode mode, std::string_view current, std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    bool hasPoint = current.find('.') != std::string_view::npos;
    // Going byte by byte does not split characters, because every byte of a multi-byte one is 0x80
    // or above: Numeric, Decimal and Phone drop them all, the other modes keep them all.
    for (char c : typed) {
        bool keep = true;
        switch (mode) {
            case EditBoxInputMode::Any:
                break;
            case EditBoxInputMode::SingleLine:
                keep = !isLineBreak(c);
                break;
            case EditBoxInputMode::Numeric:
                keep = isDigit(c);
                break;
            case EditBoxInputMode::Decimal:
                if (c == '.') {
                    // A point counts whether it is in the current text or earlier in the typed
                    // one: with "1.5" present, typing ".2" adds just "2".
                    keep = !hasPoint;
                    hasPoint = true;
                } else {
                    keep = isDigit(c);
                }
                break;
            case EditBoxInputMode::Phone:
                keep = isDigit(c) || c == '+' || c == '-' || c == '*' || c == '#' || c == '(' || c == ')' ||
                       c == ' ';
                break;
            case EditBoxInputMode::Email:
                keep = !isLineBreak(c) && c != ' ';
                break;
        }
        if (keep) {
            out += c;
        }
    }
    return out;
}

std::string typedInto(EditBoxInputMode mode, int maxLength, std::string_view current,
                      std::string_view typed) {
    // Filtering before cutting keeps rejected characters from using up room: in Numeric mode with
    // a limit of 4, "12" plus "a345" gives "1234".
    std::string added = acceptedText(mode, current, typed);
    if (maxLength > 0) {
        const size_t have = codePointCount(current);
        const size_t limit = static_cast<size_t>(maxLength);
        // The current text may already exceed the limit, as setText ignores it; the test keeps the
        // unsigned difference from wrapping round.
        const size_t room = have >= limit ? 0 : limit - have;
        added = std::string(firstCodePoints(added, room));
    }
    std::string out(current);
    out += added;
    return out;
}

std::string passwordDots(std::string_view text) {
    std::string out;
    const size_t n = codePointCount(text);
    for (size_t i = 0; i < n; ++i) {
        appendUtf8(out, kPasswordDot);
    }
    return out;
}

}  // namespace eng::edit
