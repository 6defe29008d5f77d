/*
 * Implements a tagged value that holds null, a bool, an integer, a real, a text, an array or a
 * dictionary, with lenient conversions between them. The as... readers do not report failure: a
 * value that cannot be converted yields zero, false or an empty result. The static parse functions
 * are strict instead, returning false and leaving their output alone on malformed text. Points,
 * sizes and rectangles are kept as brace-delimited texts and parsed each time they are read.
 * Lookups that miss return one shared null value, so they can be chained without checks.
 */
#include "engine/services/Value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace eng {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Leading number of a text as strtod reads it; 0 when there is none.
double textToDouble(const std::string& text) {
    // Trailing characters are ignored, so "12abc" gives 12. Overflow to infinity and a spelled-out
    // "nan" or "inf" give 0.
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v)) {
        return 0.0;
    }
    return v;
}

int64_t textToInt64(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success. A leftover ERANGE would end
    // the function early and turn "1e3" into 1 instead of 1000.
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    if (end == begin) {
        return 0;
    }
    if (errno == ERANGE) {
        return v;  // strtoll saturates
    }
    // "1.5" or "1e3": take the number as a real one.
    if (*end == '.' || *end == 'e' || *end == 'E') {
        double d = textToDouble(text);
        if (d >= 9.2e18) {
            return INT64_MAX;
        }
        if (d <= -9.2e18) {
            return INT64_MIN;
        }
        return static_cast<int64_t>(d);
    }
    return v;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int clampToInt(int64_t v) {
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(v);
}

int64_t doubleToInt64(double d) {
    if (!std::isfinite(d)) {
        return 0;
    }
    // Casting a double outside the 64-bit range is undefined. The bound lies a little under 2^63
    // (about 9.223e18), so whatever reaches the cast fits.
    if (d >= 9.2e18) {
        return INT64_MAX;
    }
    if (d <= -9.2e18) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(d);
}

// Splits "{a,b}" into its two parts; nested braces stay with their part.
bool splitPair(std::string_view text, std::string_view* first, std::string_view* second) {
    text = trim(text);
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    // With the outer braces gone, "{{1,2},{3,4}}" is "{1,2},{3,4}". The comma at index 2 is at
    // depth 1 and is skipped; the one at index 5 is at depth 0 and splits the text into "{1,2}"
    // and "{3,4}".
    text = text.substr(1, text.size() - 2);
    int depth = 0;
    size_t comma = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Catches texts whose first and last braces do not belong together: "{1},{2}" becomes
            // "1},{2" and drops below zero at its first closing brace.
            if (--depth < 0) {
                return false;
            }
        } else if (c == ',' && depth == 0) {
            // A second comma at the top level means more than two parts, as in "{1,2,3}".
            if (comma != std::string_view::npos) {
                return false;
            }
            comma = i;
        }
    }
    if (depth != 0 || comma == std::string_view::npos) {
        return false;
    }
    *first = trim(text.substr(0, comma));
    *second = trim(text.substr(comma + 1));
    return true;
}

bool parseNumber(std::string_view text, float* out) {
    std::string s(trim(text));
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The number must fill the whole trimmed text, so "12px" is refused here, whereas textToDouble
    // would take the 12.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) {
        return false;
    }
    *out = static_cast<float>(v);
    return true;
}

}  // namespace

Value::Value(bool v) : m_type(Type::Bool), m_bool(v) {}
Value::Value(int v) : m_type(Type::Int), m_int(v) {}
Value::Value(unsigned v) : m_type(Type::Int), m_int(v) {}
Value::Value(long v) : m_type(Type::Int), m_int(v) {}
Value::Value(long long v) : m_type(Type::Int), m_int(v) {}
Value::Value(double v) : m_type(Type::Float), m_float(v) {}
Value::Value(float v) : m_type(Type::Float), m_float(v) {}
// Without this overload a string literal would convert to bool. A null pointer becomes an empty
// text, because building a std::string from null is undefined.
Value::Value(const char* v) : m_type(Type::String), m_string(v ? v : "") {}
Value::Value(std::string v) : m_type(Type::String), m_string(std::move(v)) {}
Value::Value(ValueVector v) : m_type(Type::Array), m_array(std::move(v)) {}
Value::Value(ValueMap v) : m_type(Type::Dict), m_dict(std::move(v)) {}

// One static instance, so references handed out by failed lookups stay valid after the call.
const Value& Value::null() {
    static const Value kNull;
    return kNull;
}

int64_t Value::asInt64() const {
    switch (m_type) {
        case Type::Bool:
            return m_bool ? 1 : 0;
        case Type::Int:
            return m_int;
        case Type::Float:
            return doubleToInt64(m_float);
        case Type::String:
            // Texts are not read through a double first, so whole numbers above 2^53 keep all
            // their digits.
            return textToInt64(m_string);
        default:
            return 0;
    }
}

// Clamps after the 64-bit conversion, so reals and texts beyond the int range end at its limits
// too.
int Value::asInt() const {
    return clampToInt(asInt64());
}

double Value::asDouble() const {
    switch (m_type) {
        case Type::Bool:
            return m_bool ? 1.0 : 0.0;
        case Type::Int:
            return static_cast<double>(m_int);
        case Type::Float:
            return m_float;
        case Type::String:
            return textToDouble(m_string);
        default:
            return 0.0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (m_type) {
        case Type::Bool:
            return m_bool;
        case Type::Int:
            return m_int != 0;
        case Type::Float:
            return m_float != 0.0;
        case Type::String: {
            std::string_view s = trim(m_string);
            // Only these spellings count as words. Other text is true when its leading number is
            // not zero: "1" and "0.5" are true, while "false", "on" and an empty text are false.
            if (s == "true" || s == "TRUE" || s == "True" || s == "yes" || s == "YES" || s == "Yes") {
                return true;
            }
            return textToDouble(std::string(s)) != 0.0;
        }
        default:
            return false;
    }
}

std::string Value::asString() const {
    char buf[64];
    switch (m_type) {
        case Type::Bool:
            return m_bool ? "true" : "false";
        case Type::Int:
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(m_int));
            return buf;
        case Type::Float:
            // Shortest text that reads back to the same double.
            for (int precision = 6; precision <= 17; ++precision) {
                // 0.5 already matches at 6 digits. A value stored from the float 0.1f needs all 17
                // and prints as 0.10000000149011612. Seventeen digits are enough for any finite
                // double, hence the upper bound.
                std::snprintf(buf, sizeof buf, "%.*g", precision, m_float);
                if (std::strtod(buf, nullptr) == m_float) {
                    break;
                }
            }
            return buf;
        case Type::String:
            return m_string;
        default:
            return std::string();
    }
}

const ValueVector& Value::asArray() const {
    static const ValueVector kEmpty;
    return m_type == Type::Array ? m_array : kEmpty;
}

const ValueMap& Value::asDict() const {
    static const ValueMap kEmpty;
    return m_type == Type::Dict ? m_dict : kEmpty;
}

// The writable accessors convert in place: a value of another type loses its content and becomes
// an empty container, so nested data can be built up from a null value. Use asArray or asDict to
// look without changing.
ValueVector& Value::array() {
    if (m_type != Type::Array) {
        *this = Value(ValueVector{});
    }
    return m_array;
}

ValueMap& Value::dict() {
    if (m_type != Type::Dict) {
        *this = Value(ValueMap{});
    }
    return m_dict;
}

// Never inserts the key. A missing key or a value that is no dictionary gives null, so v["a"]["b"]
// works even when "a" is absent.
const Value& Value::operator[](const std::string& key) const {
    if (m_type != Type::Dict) {
        return null();
    }
    auto it = m_dict.find(key);
    return it == m_dict.end() ? null() : it->second;
}

const Value& Value::at(size_t index) const {
    if (m_type != Type::Array || index >= m_array.size()) {
        return null();
    }
    return m_array[index];
}

// Counts elements of containers only; a text has size 0 whatever its length.
size_t Value::size() const {
    if (m_type == Type::Array) {
        return m_array.size();
    }
    if (m_type == Type::Dict) {
        return m_dict.size();
    }
    return 0;
}

bool Value::has(const std::string& key) const {
    return m_type == Type::Dict && m_dict.count(key) != 0;
}

bool Value::parsePoint(std::string_view text, Vec2* out) {
    std::string_view a, b;
    float x = 0, y = 0;
    // Both numbers are parsed into locals first, so *out is written only when the whole text is
    // valid. The asPoint, asSize and asRect readers rely on this to return a default-constructed
    // result for bad text.
    if (!splitPair(text, &a, &b) || !parseNumber(a, &x) || !parseNumber(b, &y)) {
        return false;
    }
    *out = Vec2(x, y);
    return true;
}

bool Value::parseSize(std::string_view text, Size* out) {
    Vec2 p;
    if (!parsePoint(text, &p)) {
        return false;
    }
    *out = Size(p.x, p.y);
    return true;
}

bool Value::parseRect(std::string_view text, Rect* out) {
    std::string_view a, b;
    Vec2 origin;
    Size size;
    // Expects "{{x,y},{w,h}}": the outer split leaves each inner pair in its braces, as parsePoint
    // and parseSize need them.
    if (!splitPair(text, &a, &b) || !parsePoint(a, &origin) || !parseSize(b, &size)) {
        return false;
    }
    *out = Rect(origin, size);
    return true;
}

Vec2 Value::asPoint() const {
    Vec2 p;
    if (m_type == Type::String) {
        parsePoint(m_string, &p);
    }
    return p;
}

Size Value::asSize() const {
    Size s;
    if (m_type == Type::String) {
        parseSize(m_string, &s);
    }
    return s;
}

Rect Value::asRect() const {
    Rect r;
    if (m_type == Type::String) {
        parseRect(m_string, &r);
    }
    return r;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place when comparing, so the integer 1 and the real 1.0 differ. Arrays
    // and dictionaries compare their elements by this same rule.
    if (m_type != other.m_type) {
        return false;
    }
    switch (m_type) {
        case Type::Null:
            return true;
        case Type::Bool:
            return m_bool == other.m_bool;
        case Type::Int:
            return m_int == other.m_int;
        case Type::Float:
            return m_float == other.m_float;
        case Type::String:
            return m_string == other.m_string;
        case Type::Array:
            return m_array == other.m_array;
        case Type::Dict:
            return m_dict == other.m_dict;
    }
    return false;
}

}  // namespace eng
