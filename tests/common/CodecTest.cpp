// Base64 and the web-pay XXTEA enciphering.
#include <gtest/gtest.h>

#include <string>

#include "Common/Base64.h"
#include "Common/XXTea.h"

namespace {

struct Base64Case {
    const char* plain;
    const char* encoded;
};

// RFC 4648, section 10.
const Base64Case kRfcCases[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, RfcVectorsBothWays) {
    for (const Base64Case& c : kRfcCases) {
        const std::string plain = c.plain;
        // The encoder takes raw bytes and a length, so the text is copied into a string that
        // supplies both.
        EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<unsigned>(plain.size())),
                  c.encoded)
            << plain;
        EXPECT_EQ(base64_decode(c.encoded), plain) << c.encoded;
    }
}

// Covers each byte value, including NUL and those above 127, so the encoder must go by the length
// and not stop at a NUL. The 256 bytes make 85 groups of three with one byte left over, so the
// padded ending is covered too.
TEST(Base64, BinaryBytesRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    const std::string text = base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(base64_decode(text), bytes);
}

// "Zm9v" is "foo" and "YmFy" is "bar". The part decoded before the stop is kept and the rest
// dropped, even where the foreign character is only a line break.
TEST(Base64, DecodingStopsAtPaddingOrForeignCharacter) {
    EXPECT_EQ(base64_decode("Zm9v=YmFy"), "foo");
    EXPECT_EQ(base64_decode("Zm9v YmFy"), "foo");
    EXPECT_EQ(base64_decode("Zm9v\nYmFy"), "foo");
    EXPECT_EQ(base64_decode("!"), "");
}

TEST(XXTea, RoundTripsTextsOfEveryLengthClass) {
    const std::string key = "ab0123456789ABCD";
    // The short texts sit around the four-byte word: one byte, exactly one word, and one byte over
    // a word.
    const std::string texts[] = {
        "",
        "a",
        "abcd",
        "abcde",
        "orderid=20261227000001&gameid=123456&appkey=abcde",
        std::string(1500, 'q'),  // longer than any old fixed buffer
    };
    for (const std::string& text : texts) {
        const std::string sealed = xxtea_encrypt(text, key);
        EXPECT_EQ(xxtea_decrypt(sealed, key), text) << "length " << text.size();
    }
}

TEST(XXTea, CipherTextIsBase64OfWholeWordsWithTheLength) {
    // Five data bytes: two words of data and one length word, 12 bytes.
    const std::string sealed = xxtea_encrypt("hello", "k");
    // The result is Base64 text, so it is decoded first to count the cipher bytes themselves.
    EXPECT_EQ(base64_decode(sealed).size(), 12u);
    EXPECT_NE(sealed, xxtea_encrypt("hello", "K"));
    // Only the first 16 key bytes count.
    EXPECT_EQ(xxtea_encrypt("hello", "0123456789abcdefXYZ"), xxtea_encrypt("hello", "0123456789abcdef"));
}

// Failure comes back as the text "false_false" and not through a separate flag, so a caller has to
// compare the result with it before use. A wrong key, an empty input and an input that is not
// Base64 all end the same way.
TEST(XXTea, WrongKeyOrBrokenTextGivesFalseFalse) {
    const std::string sealed = xxtea_encrypt("orderid=1&gameid=2", "right-key");
    EXPECT_EQ(xxtea_decrypt(sealed, "wrong-key"), "false_false");
    EXPECT_EQ(xxtea_decrypt("", "k"), "false_false");
    EXPECT_EQ(xxtea_decrypt("not base64!", "k"), "false_false");
}

}  // namespace
