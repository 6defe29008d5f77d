// UTF-8 to code points. Bytes that do not form a valid sequence (stray
// continuation bytes, truncated or overlong sequences, surrogates, values
// above U+10FFFF) become U+FFFD, one per maximal invalid run, so a broken
// server text still shows where it broke and never loses the text after it.
#pragma once

#include <string>
#include <string_view>

namespace eng::text {

std::u32string decodeUtf8(std::string_view bytes);

}  // namespace eng::text
