// Value: the data read from property-list files (dictionaries, arrays, texts,
// numbers, booleans). Text values convert to numbers and booleans on request,
// and the geometry texts "{x,y}", "{w,h}" and "{{x,y},{w,h}}" parse to points,
// sizes and rectangles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Float, String, Array, Dict };

    Value() = default;
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(unsigned v);
    explicit Value(long v);
    explicit Value(long long v);
    explicit Value(double v);
    explicit Value(float v);
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    // Conversions. Numbers convert between each other; texts are parsed (a text
    // that is not a number gives 0); booleans are 1 or 0. Containers give 0.
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    // True for true, a non-zero number, or a text that is "true", "yes" or a
    // non-zero number.
    bool asBool() const;
    // Numbers print in their shortest exact form; booleans as "true"/"false".
    std::string asString() const;

    // Container access. A missing key or index, or the wrong type, gives a
    // shared null value.
    const ValueVector& asArray() const;
    const ValueMap& asDict() const;
    ValueVector& array();  // turns a null value into an empty array
    ValueMap& dict();      // turns a null value into an empty dictionary
    const Value& operator[](const std::string& key) const;
    const Value& at(size_t index) const;
    size_t size() const;  // entries of a container, 0 otherwise
    bool has(const std::string& key) const;

    // Geometry texts; false (and the output untouched) when malformed.
    static bool parsePoint(std::string_view text, Vec2* out);
    static bool parseSize(std::string_view text, Size* out);
    static bool parseRect(std::string_view text, Rect* out);
    Vec2 asPoint() const;  // zero when malformed
    Size asSize() const;
    Rect asRect() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value& null();

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    int64_t m_int = 0;
    double m_float = 0.0;
    std::string m_string;
    ValueVector m_array;
    ValueMap m_dict;
};

}  // namespace eng
