// Score and balance arithmetic on values that come from the other side of a
// link. A sum that leaves the 32-bit range never wraps: the client keeps the
// nearest bound (and logs it), a server refuses the change (and logs it).
#pragma once

#include <cstdint>

namespace scoremath {

// current + delta, or false (and *out untouched) when it leaves int32 range.
bool CheckedAdd(int32_t current, int64_t delta, int32_t* out);

// current + delta held at INT32_MIN..INT32_MAX; a held sum is logged with
// `what` (the field's name).
int32_t SaturatedAdd(int32_t current, int64_t delta, const char* what);

// Adds delta to *field when the sum stays in range; otherwise leaves it,
// logs `what` and returns false.
bool AddOrRefuse(int32_t* field, int64_t delta, const char* what);

// a + b and a x b of 64-bit values held at INT64_MIN..INT64_MAX; a held
// result is logged with `what`.
int64_t SaturatedAdd64(int64_t a, int64_t b, const char* what);
int64_t SaturatedProduct64(int64_t a, int64_t b, const char* what);

}  // namespace scoremath
