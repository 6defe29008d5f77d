// Tagged items: optional items that ride behind a fixed wire record, each a
// {u16 data size, u16 kind} header followed by its bytes. CSendPacketHelper
// appends items to a caller's buffer; CRecvPacketHelper walks a received run.
// A run ends where its buffer ends; the reader reports kind DESC_END there.
#pragma once

#include <cstddef>
#include <cstdint>

// Item kinds.
inline constexpr uint16_t DESC_END = 0;
inline constexpr uint16_t DESC_NICKNAME = 3;       // GB2312, at most 32
inline constexpr uint16_t DESC_PASSWORD_HASH = 4;  // MD5 hex, at most 33
inline constexpr uint16_t DESC_TEXT_9 = 9;         // 32-byte text
inline constexpr uint16_t DESC_FACE_URL = 11;      // custom face URL, at most 256
inline constexpr uint16_t DESC_HOST_FLAG = 13;     // flag: connect rooms by host name
inline constexpr uint16_t DESC_PAY_GIFT = 14;      // two u32: pay gifts left, gift taken
inline constexpr uint16_t DESC_TEXT_301 = 301;     // 32-byte text
inline constexpr uint16_t DESC_BYTE_304 = 304;     // one byte
inline constexpr uint16_t DESC_TEXT_305 = 305;     // 16 bytes
inline constexpr uint16_t DESC_GUEST_FLAG = 307;   // flag: guest account
inline constexpr uint16_t DESC_FLAG_310 = 310;     // flag: lottery already shown

// Largest data size of each kind that readers accept.
inline constexpr uint16_t DESC_NICKNAME_MAX = 32;
inline constexpr uint16_t DESC_PASSWORD_HASH_MAX = 33;
inline constexpr uint16_t DESC_TEXT_9_MAX = 32;
inline constexpr uint16_t DESC_FACE_URL_MAX = 256;
inline constexpr uint16_t DESC_HOST_FLAG_MAX = 4;
inline constexpr uint16_t DESC_PAY_GIFT_MAX = 8;
inline constexpr uint16_t DESC_TEXT_301_MAX = 32;
inline constexpr uint16_t DESC_BYTE_304_MAX = 1;
inline constexpr uint16_t DESC_TEXT_305_MAX = 16;
inline constexpr uint16_t DESC_GUEST_FLAG_MAX = 4;
inline constexpr uint16_t DESC_FLAG_310_MAX = 4;

// Size of an item header on the wire.
inline constexpr uint16_t DESC_HEADER_SIZE = 4;

// The item header as read out by the receiver.
struct tagDataDescribe {
    uint16_t wDataSize;
    uint16_t wDataDescribe;
};
static_assert(sizeof(tagDataDescribe) == 4);

class CSendPacketHelper {
public:
    // The buffer stays the caller's; capacity is its size in bytes.
    CSendPacketHelper(void* buffer, uint16_t capacity);
    virtual ~CSendPacketHelper() = default;

    // Appends one item. False, with nothing written, when it does not fit; a
    // null data pointer with a non-zero size is refused the same way.
    bool AddPacket(const void* data, uint16_t size, uint16_t kind);

    // Bytes written so far.
    uint16_t GetDataSize() const { return m_wDataSize; }
    const void* GetDataBuffer() const { return m_pcbBuffer; }

private:
    uint16_t m_wDataSize = 0;
    uint16_t m_wBufferSize = 0;
    uint8_t* m_pcbBuffer = nullptr;
};

class CRecvPacketHelper {
public:
    // The bytes stay the sender's; size is the length of the item run.
    CRecvPacketHelper(const void* data, uint16_t size);
    virtual ~CRecvPacketHelper() = default;

    // The next item's data, or null: at the end (describe = size 0, kind 0),
    // for an item of size 0 (describe then names its kind), or for a broken
    // item (an assertion is logged, describe = 0/0 and the walk stays put).
    const void* GetData(tagDataDescribe& describe);

    uint16_t GetPosition() const { return m_wDataPos; }

private:
    uint16_t m_wDataPos = 0;
    uint16_t m_wDataSize = 0;
    const uint8_t* m_pcbBuffer = nullptr;
};

// Copies a text item into a fixed field: at most fieldSize - 1 bytes, always
// NUL-terminated. Nothing happens for a null field or a field of size 0.
void CopyDescribeText(char* field, size_t fieldSize, const void* data, uint16_t dataSize);
