/*
 * Reads and writes fixed-size text fields without passing their capacity, whether or not a stored
 * text has a NUL.
 */
#include "Common/FieldText.h"

#include <cstring>

#include "Common/Utf8Text.h"

std::string FieldText(const char* field, size_t capacity) {
    if (field == nullptr) {
        return {};
    }
    // The search is bounded, so a completely full field yields all its capacity bytes.
    const void* end = std::memchr(field, '\0', capacity);
    return std::string(
        field, end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : capacity);
}

void PutUtf8Field(char* field, size_t capacity, std::string_view utf8) {
    if (field == nullptr || capacity == 0) {
        return;
    }
    std::memset(field, 0, capacity);
    // Keeps the last byte for the NUL: a 32-byte field takes at most 31.
    const std::string cut = CutUtf8(utf8, capacity - 1);
    std::memcpy(field, cut.data(), cut.size());
}
