// Text conversion between the GB2312 texts of the TCP servers and the UTF-8
// texts of the screens, and from the wide (32-bit) fixed texts to UTF-8. None
// of them fails loudly: a text that does not convert comes back empty.
#pragma once

#include <string>

// Converts inLength bytes of `in` from the character set `from` to `to` into
// `out`, which is zero-filled first. 0 on success; -1 when the converter cannot
// be opened or the text does not convert (including an `out` too small).
int code_convert(const char* from, const char* to, const char* in, unsigned inLength, char* out,
                 unsigned outLength);

// GB2312 text (up to its NUL) to UTF-8; empty when it is not GB2312.
std::string a2u(const char* gb2312);
// UTF-8 text (up to its NUL) to GB2312; empty when a character is outside GB2312.
std::string u2a(const char* utf8);

// Each code point as UTF-8 (one to four bytes); a value above 0x10FFFF
// becomes "?".
void WStrToUTF8(std::string& out, const std::wstring& in);
std::string WStrToUTF8(const std::wstring& in);
