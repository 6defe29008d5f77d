/*
 * Reads a byte run as tagged items and writes each one straight back through a second helper, up
 * to the first DESC_END. It traps when an item does not fit or when the rewritten bytes differ
 * from the start of the input.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GlobalDef/GlobalField.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogToStderr(false);
        return true;
    }();
    (void)quiet;
    // The reader takes a 16-bit size: uncapped, a run of 65536 bytes would be announced as 0.
    if (size > 0xFFFF) {
        size = 0xFFFF;
    }
    // A copy of exactly the run's size, so that any read past it is caught.
    std::vector<uint8_t> run(data, data + size);
    CRecvPacketHelper reader(run.data(), static_cast<uint16_t>(run.size()));

    std::vector<uint8_t> rewritten(run.size() + 4);
    CSendPacketHelper writer(rewritten.data(), static_cast<uint16_t>(rewritten.size()));
    for (;;) {
        tagDataDescribe describe{};
        const void* item = reader.GetData(describe);
        if (describe.wDataDescribe == DESC_END) {
            break;
        }
        if (item != nullptr) {
            char text[DESC_FACE_URL_MAX];
            CopyDescribeText(text, sizeof(text), item, describe.wDataSize);
            if (std::strlen(text) >= sizeof(text)) {
                __builtin_trap();
            }
        }
        if (!writer.AddPacket(item, describe.wDataSize, describe.wDataDescribe)) {
            __builtin_trap();  // what was read always fits again
        }
    }
    // The writer may stop short of the reader, so only the written prefix is compared.
    if (writer.GetDataSize() > reader.GetPosition() ||
        (writer.GetDataSize() != 0 && std::memcmp(rewritten.data(), run.data(), writer.GetDataSize()) != 0)) {
        __builtin_trap();
    }
    return 0;
}
