// Arbitrary bodies through the lobby's user-service reply readers: the login
// adverts (JSON) and the message count (a bare number).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Views/Scenes/Lobbyscene/LobbyRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<tagGameAdInfo> adverts;
    std::string error;
    const bool ok = lobbyrules::ParseAdvertList(body, &adverts, &error);
    if (!ok && !adverts.empty()) {
        abort();  // a rejected reply appends nothing
    }
    for (const tagGameAdInfo& advert : adverts) {
        if (std::memchr(advert.szImageUrl, '\0', sizeof(advert.szImageUrl)) == nullptr) {
            abort();  // every address ends inside its field
        }
    }
    long count = 0;
    lobbyrules::ParseMessageCount(body, &count);
    return 0;
}
