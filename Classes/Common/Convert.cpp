#include "Common/Convert.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

int code_convert(const char* from, const char* to, const char* in, unsigned inLength, char* out,
                 unsigned outLength) {
    if (out == nullptr || (in == nullptr && inLength > 0)) {
        return -1;
    }
    std::memset(out, 0, outLength);
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return -1;
    }
    char* src = const_cast<char*>(in);
    size_t srcLeft = inLength;
    char* dst = out;
    size_t dstLeft = outLength;
    const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // A text cut in the middle of a character leaves bytes behind without an
    // error from iconv; that is a failed conversion too.
    const bool ok = done != static_cast<size_t>(-1) && srcLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? 0 : -1;
}

namespace {

// The converted text of the whole NUL-terminated input, or empty. The buffer is
// twice the input plus room for the terminator: GB2312 grows by at most half
// into UTF-8 and UTF-8 only shrinks into GB2312.
std::string convertText(const char* from, const char* to, const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return std::string();
    }
    const size_t length = std::strlen(text);
    const size_t outLength = 2 * (length + 1);
    if (outLength > 0xFFFFFFFFu) {
        return std::string();
    }
    std::vector<char> out(outLength);
    if (code_convert(from, to, text, static_cast<unsigned>(length), out.data(),
                     static_cast<unsigned>(outLength)) != 0) {
        return std::string();
    }
    return std::string(out.data());
}

}  // namespace

std::string a2u(const char* gb2312) {
    return convertText("gb2312", "utf-8", gb2312);
}

std::string u2a(const char* utf8) {
    return convertText("utf-8", "gb2312", utf8);
}

void WStrToUTF8(std::string& out, const std::wstring& in) {
    out.clear();
    out.reserve(in.size());
    for (wchar_t wc : in) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += '?';
        }
    }
}

std::string WStrToUTF8(const std::wstring& in) {
    std::string out;
    WStrToUTF8(out, in);
    return out;
}
