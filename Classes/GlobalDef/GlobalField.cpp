/*
 * Writes and reads runs of tagged items, the optional data behind a fixed wire record. The sender
 * appends at its written size and the reader moves a position from header to header, so both
 * depend on the same 4-byte little-endian header. A refused item leaves either position unchanged.
 * CopyDescribeText turns item bytes into a NUL-terminated field.
 */
#include "GlobalDef/GlobalField.h"

#include <cstring>

#include "engine/base/Log.h"

namespace {

constexpr const char* kTag = "GlobalDef/GlobalField";

void LogAssert(const char* function, int line, const char* what) {
    eng::logPrint(eng::LogLevel::Error, kTag, "assertion failed: %s (GlobalDef/GlobalField %s:%d)", what,
                  function, line);
}

}  // namespace

// A null buffer gets capacity 0, so AddPacket's size test refuses every item before the pointer is
// used.
CSendPacketHelper::CSendPacketHelper(void* buffer, uint16_t capacity)
    : m_wBufferSize(buffer != nullptr ? capacity : 0), m_pcbBuffer(static_cast<uint8_t*>(buffer)) {}

bool CSendPacketHelper::AddPacket(const void* data, uint16_t size, uint16_t kind) {
    // Summed as size_t, because 16 bits could wrap: 65530 written + 10 data + 4 header gives
    // 65544, not 8, and is refused.
    const size_t end = size_t{m_wDataSize} + size + DESC_HEADER_SIZE;
    if (end > m_wBufferSize) {
        LogAssert("AddPacket", __LINE__, "item does not fit the buffer");
        return false;
    }
    if (size != 0 && data == nullptr) {
        LogAssert("AddPacket", __LINE__, "item without data");
        return false;
    }
    uint8_t* out = m_pcbBuffer + m_wDataSize;
    // Low byte first, whatever the host's byte order: size 300 goes out as 2C 01.
    out[0] = static_cast<uint8_t>(size & 0xFF);
    out[1] = static_cast<uint8_t>(size >> 8);
    out[2] = static_cast<uint8_t>(kind & 0xFF);
    out[3] = static_cast<uint8_t>(kind >> 8);
    if (size != 0) {
        std::memcpy(out + DESC_HEADER_SIZE, data, size);
    }
    m_wDataSize = static_cast<uint16_t>(end);
    return true;
}

CRecvPacketHelper::CRecvPacketHelper(const void* data, uint16_t size)
    : m_wDataSize(data != nullptr ? size : 0), m_pcbBuffer(static_cast<const uint8_t*>(data)) {}

const void* CRecvPacketHelper::GetData(tagDataDescribe& describe) {
    describe.wDataSize = 0;
    describe.wDataDescribe = DESC_END;
    if (m_wDataPos == m_wDataSize) {
        return nullptr;
    }
    if (m_wDataPos > m_wDataSize) {
        LogAssert("GetData", __LINE__, "position beyond the end");
        return nullptr;
    }
    const size_t left = size_t{m_wDataSize} - m_wDataPos;
    if (left < DESC_HEADER_SIZE) {
        LogAssert("GetData", __LINE__, "item header cut short");
        return nullptr;
    }
    const uint8_t* in = m_pcbBuffer + m_wDataPos;
    const uint16_t size = static_cast<uint16_t>(in[0] | (in[1] << 8));
    const uint16_t kind = static_cast<uint16_t>(in[2] | (in[3] << 8));
    // At least 4 bytes are left here, so the subtraction cannot wrap. With 10 left, data of up to
    // 6 passes.
    if (size_t{size} > left - DESC_HEADER_SIZE) {
        LogAssert("GetData", __LINE__, "item data runs past the end");
        return nullptr;
    }
    describe.wDataSize = size;
    describe.wDataDescribe = kind;
    m_wDataPos = static_cast<uint16_t>(m_wDataPos + DESC_HEADER_SIZE + size);
    return size != 0 ? in + DESC_HEADER_SIZE : nullptr;
}

void CopyDescribeText(char* field, size_t fieldSize, const void* data, uint16_t dataSize) {
    if (field == nullptr || fieldSize == 0) {
        return;
    }
    size_t n = dataSize;
    // One byte is kept for the NUL: 40 bytes into a field of 33 copy 32 and end at index 32.
    if (n > fieldSize - 1) {
        n = fieldSize - 1;
    }
    if (data == nullptr) {
        n = 0;
    }
    if (n != 0) {
        std::memcpy(field, data, n);
    }
    field[n] = '\0';
}
