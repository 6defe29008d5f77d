#include "servers/base/ReplySkeleton.h"

#include "Common/Convert.h"
#include "GameChat/ChatRules.h"

namespace loopback {

void putField(char* field, size_t capacity, const std::string& gb) {
    std::memset(field, 0, capacity);
    if (capacity == 0) {
        return;
    }
    // Whole characters only: a two-byte character is never split.
    const std::string cut = chatrules::CutGb(gb, capacity - 1);
    std::memcpy(field, cut.data(), cut.size());
}

void putText(char* field, size_t capacity, const char* utf8) {
    putField(field, capacity, u2a(utf8));
}

}  // namespace loopback
