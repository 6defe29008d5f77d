/*
 * Checks how a Value converts between text, numbers, booleans and geometry, and how its containers
 * answer lookups. Conversions do not fail: unsuitable content gives zero, false or a default
 * geometry. The parse functions instead report failure and leave the output as it was.
 */
#include "engine/services/Value.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(ValueTest, TextConvertsToNumbersAndBooleans) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // Integers drop the fraction ("2.75" gives 2) and stop at the range limit ("99999999999" gives
    // INT32_MAX). Words such as "true" and "YES" count only as booleans and are 0 as numbers,
    // while "0.0" is false because its number is zero.
    const Case cases[] = {
        {"12", 12, 12.0f, true},
        {"-7", -7, -7.0f, true},
        {" 3 ", 3, 3.0f, true},
        {"0", 0, 0.0f, false},
        {"2.75", 2, 2.75f, true},
        {"1e2", 100, 100.0f, true},
        {"", 0, 0.0f, false},
        {"abc", 0, 0.0f, false},
        {"true", 0, 0.0f, true},
        {"false", 0, 0.0f, false},
        {"YES", 0, 0.0f, true},
        {"0.0", 0, 0.0f, false},
        {"99999999999", INT32_MAX, 99999999999.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value v(c.text);
        EXPECT_EQ(v.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(v.asFloat(), c.asFloat);
        EXPECT_EQ(v.asBool(), c.asBool);
    }
}

TEST(ValueTest, NumbersConvertBetweenKinds) {
    EXPECT_EQ(Value(2.9).asInt(), 2);
    // Truncation goes toward zero; rounding down would give -3.
    EXPECT_EQ(Value(-2.9).asInt(), -2);
    EXPECT_EQ(Value(1e300).asInt(), INT32_MAX);
    EXPECT_EQ(Value(7).asDouble(), 7.0);
    EXPECT_EQ(Value(true).asInt(), 1);
    EXPECT_EQ(Value(0.1f).asFloat(), 0.1f);
    EXPECT_EQ(Value(0.1).asString(), "0.1");
    EXPECT_EQ(Value(1.0 / 3.0).asString(), "0.3333333333333333");
    EXPECT_EQ(Value(int64_t{-5}).asString(), "-5");
    EXPECT_EQ(Value(false).asString(), "false");
    EXPECT_EQ(Value().asInt(), 0);
    EXPECT_EQ(Value(ValueVector{Value(1)}).asInt(), 0);
}

TEST(ValueTest, GeometryTextsParse) {
    Vec2 p;
    EXPECT_TRUE(Value::parsePoint("{3,-4.5}", &p));
    EXPECT_EQ(p, Vec2(3, -4.5f));
    EXPECT_TRUE(Value::parsePoint(" { 1 , 2 } ", &p));
    EXPECT_EQ(p, Vec2(1, 2));
    Size s;
    EXPECT_TRUE(Value::parseSize("{64,36}", &s));
    EXPECT_EQ(s, Size(64, 36));
    Rect r;
    EXPECT_TRUE(Value::parseRect("{{2,4},{60,32}}", &r));
    EXPECT_EQ(r, Rect(2, 4, 60, 32));
    EXPECT_TRUE(Value::parseRect("{ {0, 0}, {1.5, 2} }", &r));
    EXPECT_EQ(r, Rect(0, 0, 1.5f, 2));
}

TEST(ValueTest, MalformedGeometryLeavesTheOutputAlone) {
    // Parsing is all or nothing: "{1,2" holds two good numbers but lacks its closing brace, so p
    // must stay at (9, 9).
    const char* const points[] = {"", "{}", "{1}", "{1,2,3}", "1,2", "{a,2}", "{1,2", "{{1,2}}", "{1,}"};
    for (const char* text : points) {
        SCOPED_TRACE(text);
        Vec2 p(9, 9);
        EXPECT_FALSE(Value::parsePoint(text, &p));
        EXPECT_EQ(p, Vec2(9, 9));
        // The converting form has no way to report failure, so it gives a default point.
        EXPECT_EQ(Value(text).asPoint(), Vec2());
    }
    const char* const rects[] = {"{1,2}", "{{1,2},{3}}", "{{1,2},{3,4}", "{{1,2}{3,4}}", "{{1,2},3}"};
    for (const char* text : rects) {
        SCOPED_TRACE(text);
        Rect r(9, 9, 9, 9);
        EXPECT_FALSE(Value::parseRect(text, &r));
        EXPECT_EQ(r, Rect(9, 9, 9, 9));
    }
}

TEST(ValueTest, ContainersGiveNullForMissingEntries) {
    Value v;
    // Asking a null value for its dictionary turns it into one, so an entry can be added directly.
    v.dict()["a"] = Value(1);
    EXPECT_TRUE(v.has("a"));
    EXPECT_FALSE(v.has("b"));
    EXPECT_TRUE(v["b"].isNull());
    EXPECT_TRUE(v.at(0).isNull());
    // Looking up a key in a plain number gives null, just like a missing key.
    EXPECT_TRUE(Value(5)["a"].isNull());
    Value list;
    list.array().push_back(Value("x"));
    EXPECT_EQ(list.at(0).asString(), "x");
    EXPECT_TRUE(list.at(1).isNull());
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace eng
