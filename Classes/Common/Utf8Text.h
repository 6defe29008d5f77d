// UTF-8 texts cut to a byte budget: the fixed fields of the wire records,
// the labels and the input boxes all take at most so many bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length (1 to 4) of the well-formed UTF-8 character that starts at
// `at`, or 0 when the bytes there do not start one: a stray continuation
// byte, a byte that never leads (C0, C1, F5..FF), a sequence cut short or
// broken by a byte that does not continue it, an overlong form, a surrogate
// or a code point past U+10FFFF.
size_t Utf8CharLength(std::string_view text, size_t at);

// The longest prefix of `text` of at most `maxBytes` bytes that is made of
// whole, well-formed characters. The cut ends before a character that does
// not fit and before the first byte that does not start a well-formed
// character, so it never splits a character and never passes a broken
// sequence on; a well-formed text that fits comes back whole.
std::string CutUtf8(std::string_view text, size_t maxBytes);
