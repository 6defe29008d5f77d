// Property-list bytes of any shape: parsed, the geometry texts of every string
// parsed, and the result written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "engine/services/Value.h"

namespace {

// Walks the parsed tree depth first and calls the readers on each leaf. Results are dropped, since
// only a crash or a bad read inside them counts. The recursion goes as deep as the value nests.
void visit(const eng::Value& value) {
    switch (value.type()) {
        case eng::Value::Type::String: {
            eng::Vec2 p;
            eng::Size s;
            eng::Rect r;
            // Any string is tried as all three shapes, whether or not it looks like geometry; the
            // return values are ignored because a refusal is as good as a success here.
            eng::Value::parsePoint(value.asString(), &p);
            eng::Value::parseSize(value.asString(), &s);
            eng::Value::parseRect(value.asString(), &r);
            (void)value.asInt();
            (void)value.asBool();
            (void)value.asDouble();
            break;
        }
        case eng::Value::Type::Array:
            for (const eng::Value& item : value.asArray()) {
                visit(item);
            }
            break;
        case eng::Value::Type::Dict:
            for (const auto& entry : value.asDict()) {
                visit(entry.second);
            }
            break;
        default:
            (void)value.asString();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogToStderr(false);
        return true;
    }();
    (void)quiet;
    eng::Value value = eng::Files::parsePlist(data, size);
    visit(value);
    // A null value has nothing to write back. The second parse is only tested for null, so the two
    // trees are not compared with each other.
    if (!value.isNull()) {
        const std::string text = eng::Files::plistText(value);
        eng::Value again = eng::Files::parsePlist(text.data(), text.size());
        if (again.isNull()) {
            std::abort();  // what the writer makes, the reader must take
        }
    }
    return 0;
}
