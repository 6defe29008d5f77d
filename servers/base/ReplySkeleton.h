// The handlers' reply skeleton of the loopback servers: a request is read
// at exactly its record's size, a result record starts zeroed, GB2312 texts
// go into fields with their NUL, and a request answered by one result with
// a text follows one shape (read, the failure text until the work says
// otherwise, the text put into the result, the result sent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "servers/base/LoopbackServer.h"

namespace loopback {

template <class T>
std::vector<uint8_t> bytesOf(const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof(T));
}

template <class T>
T zeroed() {
    static_assert(std::is_trivially_copyable_v<T>);
    T record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

// A request of exactly its record's size.
template <class T>
bool readRequest(const Packet& packet, T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (packet.data.size() != sizeof(T)) {
        return false;
    }
    std::memcpy(&out, packet.data.data(), sizeof(T));
    return true;
}

// A GB2312 text into a field, cut at a character to leave its NUL.
void putField(char* field, size_t capacity, const std::string& gb);
// A UTF-8 text into a GB2312 field, cut to leave its NUL.
void putText(char* field, size_t capacity, const char* utf8);

// A zeroed result that says the request failed (`nResult` 1).
template <class Result>
Result failedResult() {
    auto result = zeroed<Result>();
    result.nResult = 1;
    return result;
}

// A request answered by one result record with a text (`szText`): `work`
// (request, result, text) runs only for a request of its record's size and
// may change the result and the text, which starts as `failText`; the text
// then goes into the result, which is sent as (main, sub).
template <class Request, class Result, class Work>
void replyWithText(Server& s, ConnectionId c, const Packet& p, uint16_t main, uint16_t sub, Result result,
                   const char* failText, Work&& work) {
    Request request{};
    std::string text = failText;
    if (readRequest(p, request)) {
        work(request, result, text);
    }
    putText(result.szText, sizeof(result.szText), text.c_str());
    s.send(c, main, sub, bytesOf(result));
}

}  // namespace loopback
