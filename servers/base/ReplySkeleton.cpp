#include "servers/base/ReplySkeleton.h"

#include "Common/Convert.h"

namespace loopback {

void putField(char* field, size_t capacity, const std::string& gb) {
    std::memset(field, 0, capacity);
    std::memcpy(field, gb.data(), gb.size() < capacity ? gb.size() : capacity - 1);
}

void putText(char* field, size_t capacity, const char* utf8) {
    putField(field, capacity, u2a(utf8));
}

}  // namespace loopback
