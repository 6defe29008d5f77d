/*
 * Checks with a table of texts that loopback::ParsePort accepts whole decimal numbers from 0 to
 * 65535 and leaves the caller's port unchanged when it refuses.
 */
#include <gtest/gtest.h>

#include "servers/common/ServerProgram.h"

namespace {

TEST(ServerProgram, ParsePortTakesOnlyAWholeDecimalPort) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t port;  // what the port holds afterwards (it starts at 7)
    };
    const Case cases[] = {
        {"0", true, 0}, {"8600", true, 8600}, {"65535", true, 65535}, {"65536", false, 7}, {"-1", false, 7},
        {"", false, 7}, {"86x", false, 7},    {"x", false, 7},        {"8600 ", false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set anew for each case, so a port written by an earlier text can't be taken for this
        // one's result.
        uint16_t port = 7;
        EXPECT_EQ(loopback::ParsePort(c.text, &port), c.ok);
        EXPECT_EQ(port, c.port);
    }
}

}  // namespace
