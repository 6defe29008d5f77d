// MD5 (RFC 1321), the digest that stands for every password the client sends
// or stores, and its 32-digit lower-case hexadecimal form.
#pragma once

#include <cstddef>
#include <cstdint>

class CMD5 {
public:
    CMD5();

    void MD5Init();
    void MD5Update(const unsigned char* input, size_t length);
    // Writes the digest and starts the context afresh.
    void MD5Final(unsigned char digest[16]);

private:
    void Transform(const unsigned char block[64]);

    uint32_t m_State[4];
    uint32_t m_Count[2];  // bit count, low word first
    unsigned char m_Buffer[64];
    unsigned char m_Padding[64];
};

class CMD5Encrypt {
public:
    // Length of the hexadecimal digest, without its NUL.
    static constexpr int kDigestTextLength = 32;

    // MD5 of the text's bytes up to its NUL, as 32 lower-case hexadecimal
    // digits and a NUL written into out (33 bytes). A null text counts as empty.
    static void EncryptData(const char* text, char out[kDigestTextLength + 1]);
};
