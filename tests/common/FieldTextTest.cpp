// Fixed text fields: read up to the NUL or the end, written with their NUL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/FieldText.h"

namespace {

// The capacity limits the read: the full field has no NUL, so reading has to stop after its four
// bytes. With a NUL at index 2 the later "xy" is ignored.
TEST(FieldText, ReadsUpToTheNulOrTheEnd) {
    const char full[4] = {'a', 'b', 'c', 'd'};  // no NUL
    const char inside[6] = {'a', 'b', '\0', 'x', 'y', '\0'};
    struct Case {
        const char* name;
        const char* field;
        size_t capacity;
        std::string text;
    } const cases[] = {
        {"no field", nullptr, 8, ""},
        {"a full field", full, sizeof(full), "abcd"},
        {"a NUL inside", inside, sizeof(inside), "ab"},
        {"a capacity of zero", full, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldText(c.field, c.capacity), c.text) << c.name;
    }
}

// One byte is kept back for the NUL. With a capacity of 7, six bytes remain, which hold two
// three-byte characters, and the third is dropped.
TEST(FieldText, PutKeepsTheNulAndWholeCharacters) {
    struct Case {
        const char* name;
        size_t capacity;
        std::string text;
        std::string stored;
    } const cases[] = {
        {"fits", 8, "abc", "abc"},
        {"one byte is the NUL", 1, "abc", ""},
        {"cut before a character", 7, "中文中文", "中文"},
        {"the last byte stays NUL", 4, "abcd", "abc"},
        {"a stray byte ends the text", 8,
         "ab\x80"
         "cd",
         "ab"},
    };
    for (const Case& c : cases) {
        char field[16];
        // The 'z' fill shows both that the rest of the field is zeroed and that the byte at the
        // capacity is untouched.
        std::memset(field, 'z', sizeof(field));
        PutUtf8Field(field, c.capacity, c.text);
        EXPECT_EQ(std::string(field), c.stored) << c.name;
        for (size_t i = c.stored.size(); i < c.capacity; ++i) {
            EXPECT_EQ(field[i], '\0') << c.name << " at " << i;
        }
        EXPECT_EQ(field[c.capacity], 'z') << c.name << ": nothing past the field";
    }
    char untouched = 'z';
    // With no room at all, not even the NUL is written.
    PutUtf8Field(&untouched, 0, "abc");
    EXPECT_EQ(untouched, 'z');
}

}  // namespace
