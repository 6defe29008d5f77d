// What a test double of a table or a room was asked to send, kept in order,
// and the bytes of a wire record for the messages a test hands in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace testsupport {

// The bytes of a wire record as they go out.
template <class T>
std::vector<uint8_t> Bytes(const T& record) {
    std::vector<uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &record, sizeof(T));
    return out;
}

struct Sent {
    static constexpr int kTable = -1;  // sent to the whole table

    int chair = kTable;
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> data;

    // The record the bytes hold; a short message leaves the rest zero.
    template <class T>
    T As() const {
        T record{};
        std::memcpy(&record, data.data(), std::min(sizeof(T), data.size()));
        return record;
    }
};

class SendLog {
public:
    void record(int chair, uint16_t main, uint16_t sub, const void* data, size_t size) {
        Sent s;
        s.chair = chair;
        s.main = main;
        s.sub = sub;
        if (data != nullptr) {
            s.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        }
        sent.push_back(std::move(s));
    }
    // The sends with a sub-command, under whatever main command.
    std::vector<Sent> Of(uint16_t sub) const {
        return Matching([sub](const Sent& s) { return s.sub == sub; });
    }
    // The sends with a sub-command under one main command.
    std::vector<Sent> Of(uint16_t main, uint16_t sub) const {
        return Matching([main, sub](const Sent& s) { return s.main == main && s.sub == sub; });
    }

    std::vector<Sent> sent;

private:
    template <class Pred>
    std::vector<Sent> Matching(Pred pred) const {
        std::vector<Sent> out;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(out), pred);
        return out;
    }
};

}  // namespace testsupport
