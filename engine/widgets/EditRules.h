// The pure rules of typed text in an edit box: what an input mode accepts,
// the length limit in code points, erasing one character, and the dots a
// password shows. UTF-8 throughout; a code point starts at every byte that
// is not a continuation byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

enum class EditBoxInputMode : uint8_t {
    Any,         // any text, lines included
    SingleLine,  // any text but line breaks
    Numeric,     // digits
    Decimal,     // digits and one decimal point
    Phone,       // digits and + - * # ( ) and spaces
    Email,       // any text but line breaks and spaces
};

enum class EditBoxInputFlag : uint8_t {
    Normal,
    Password,   // shown as dots
    Sensitive,  // not remembered by the keyboard; shown as typed
};

// The keyboard's return key: 0 default, 1 done, 2 send, 3 search, 4 go.
enum class EditBoxReturnType : uint8_t { Default = 0, Done = 1, Send = 2, Search = 3, Go = 4 };

namespace edit {

size_t codePointCount(std::string_view text);
// The first `count` code points.
std::string_view firstCodePoints(std::string_view text, size_t count);
// The text without its last code point (unchanged when empty).
std::string_view withoutLastCodePoint(std::string_view text);
// The characters of `typed` that the mode accepts after `current` (a decimal
// point only when none is there yet).
std::string acceptedText(EditBoxInputMode mode, std::string_view current, std::string_view typed);
// What typing `typed` into `current` gives: accepted characters only, cut so
// that the result has at most maxLength code points (no limit when
// maxLength <= 0). Text set from code may already be longer; typing then
// adds nothing.
std::string typedInto(EditBoxInputMode mode, int maxLength, std::string_view current, std::string_view typed);
// One dot per code point.
std::string passwordDots(std::string_view text);

}  // namespace edit
}  // namespace eng
