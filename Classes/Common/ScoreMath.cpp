/*
 * Adds and multiplies scores without letting them wrap. The 32-bit additions are summed in 64 bits
 * and checked against the int32_t range, then either held at the nearer limit or refused; the
 * 64-bit ones rely on the compiler's overflow checks and are held. Results that do not fit are
 * logged by these callers, while CheckedAdd itself stays silent.
 */
#include "Common/ScoreMath.h"

#include <limits>

#include "engine/base/Log.h"

namespace scoremath {

namespace {

constexpr const char* kTag = "score";
constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// Deltas are themselves 32-bit values widened (or small sums of them), so
// the 64-bit sum below cannot overflow; larger ones are held first.
constexpr int64_t kDeltaLimit = int64_t(1) << 40;

// Holding the delta cannot change the outcome: 2^40 is so far beyond the 32-bit range that the sum
// still leaves it on the same side.
int64_t Sum(int32_t current, int64_t delta) {
    if (delta > kDeltaLimit) {
        delta = kDeltaLimit;
    } else if (delta < -kDeltaLimit) {
        delta = -kDeltaLimit;
    }
    return int64_t(current) + delta;
}

}  // namespace

// On failure *out keeps its value, which AddOrRefuse needs because it passes its own field as the
// output. 2147483640 + 10 exceeds 2147483647 and is refused.
bool CheckedAdd(int32_t current, int64_t delta, int32_t* out) {
    const int64_t sum = Sum(current, delta);
    if (sum < kMin || sum > kMax) {
        return false;
    }
    *out = static_cast<int32_t>(sum);
    return true;
}

int32_t SaturatedAdd(int32_t current, int64_t delta, const char* what) {
    int32_t result = 0;
    if (CheckedAdd(current, delta, &result)) {
        return result;
    }
    // The sum has already left the range, so if it is not above the maximum it is below the
    // minimum.
    const int32_t held = Sum(current, delta) > kMax ? static_cast<int32_t>(kMax) : static_cast<int32_t>(kMin);
    ENG_LOGW(kTag, "%s: %d + %lld leaves the score range, held at %d", what, current,
             static_cast<long long>(delta), held);
    return held;
}

bool AddOrRefuse(int32_t* field, int64_t delta, const char* what) {
    if (CheckedAdd(*field, delta, field)) {
        return true;
    }
    ENG_LOGW(kTag, "%s: %d + %lld leaves the score range, refused", what, *field,
             static_cast<long long>(delta));
    return false;
}

int64_t SaturatedAdd64(int64_t a, int64_t b, const char* what) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) {
        return sum;
    }
    // An addition overflows only when both operands have the same sign, so the sign of b alone
    // gives the direction.
    const int64_t held = b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    ENG_LOGW(kTag, "%s: %lld + %lld held at %lld", what, static_cast<long long>(a), static_cast<long long>(b),
             static_cast<long long>(held));
    return held;
}

int64_t SaturatedProduct64(int64_t a, int64_t b, const char* what) {
    int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) {
        return product;
    }
    // Operands of opposite sign overflow downwards, equal signs upwards. Zero never gets here, as
    // its product always fits.
    const int64_t held =
        (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    ENG_LOGW(kTag, "%s: %lld x %lld held at %lld", what, static_cast<long long>(a), static_cast<long long>(b),
             static_cast<long long>(held));
    return held;
}

}  // namespace scoremath
