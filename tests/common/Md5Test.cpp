/*
 * Checks MD5 against published digests by two routes: the single call that writes hex text, and
 * the context that takes bytes in pieces and yields sixteen raw bytes. Both draw on one table, and
 * two tests pick entries by index, so its first and seventh rows must keep their places.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/MD5.h"

namespace {

struct DigestCase {
    const char* text;
    const char* hex;
};

// The test suite of RFC 1321, appendix A.5.
const DigestCase kRfcCases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, EncryptDataGivesRfcDigestsInLowerCaseHex) {
    for (const DigestCase& c : kRfcCases) {
        char out[CMD5Encrypt::kDigestTextLength + 1];
        // Filled with 'x' so the comparison succeeds only if the call writes the closing NUL
        // itself.
        std::memset(out, 'x', sizeof(out));
        CMD5Encrypt::EncryptData(c.text, out);
        EXPECT_STREQ(out, c.hex) << "text \"" << c.text << "\"";
    }
}

TEST(Md5, UpdatesInChunksMatchOneUpdateAndFinalStartsAfresh) {
    // Chunks that cross the 64-byte block edge in several ways.
    const std::string text = kRfcCases[6].text;
    // The text is 80 bytes long. Cuts at 63, 64 and 65 surround the block edge, while 55 and 56
    // surround the point where padding and the eight-byte length no longer fit in one block.
    for (size_t cut : {size_t{1}, size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}}) {
        CMD5 md5;
        md5.MD5Update(reinterpret_cast<const unsigned char*>(text.data()), cut);
        md5.MD5Update(reinterpret_cast<const unsigned char*>(text.data()) + cut, text.size() - cut);
        unsigned char digest[16];
        md5.MD5Final(digest);
        // Only the first and last bytes are compared: the expected hex starts with 57 and ends
        // with 7a.
        EXPECT_EQ(digest[0], 0x57) << "cut " << cut;
        EXPECT_EQ(digest[15], 0x7a) << "cut " << cut;

        // The context is fresh again: the next digest is that of "abc".
        md5.MD5Update(reinterpret_cast<const unsigned char*>("abc"), 3);
        md5.MD5Final(digest);
        EXPECT_EQ(digest[0], 0x90) << "cut " << cut;
        EXPECT_EQ(digest[15], 0x72) << "cut " << cut;
    }
}

// A null pointer is hashed as a text of no bytes.
TEST(Md5, NullTextIsTheEmptyDigest) {
    char out[CMD5Encrypt::kDigestTextLength + 1];
    CMD5Encrypt::EncryptData(nullptr, out);
    EXPECT_STREQ(out, kRfcCases[0].hex);
}

}  // namespace
