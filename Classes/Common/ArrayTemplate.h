// CArrayTemplate: the client's growable array of records or record pointers.
// The block grows by a step beyond the request (the fixed grow step, or an
// eighth of the used count clamped to 4..1024) and is zero-filled, so slots
// past the used count read as zero. The array never frees what pointer
// elements point to: their owner does.
#pragma once

#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/base/Log.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArrayTemplate {
    static_assert(std::is_trivially_copyable_v<TYPE>, "elements are moved as raw bytes");

public:
    static constexpr int kMinGrowStep = 4;
    static constexpr int kMaxGrowStep = 1024;

    CArrayTemplate() = default;
    virtual ~CArrayTemplate() { delete[] m_pElementBlock; }
    CArrayTemplate(const CArrayTemplate&) = delete;
    CArrayTemplate& operator=(const CArrayTemplate&) = delete;

    int GetCount() const { return m_nUsedCount; }
    int GetAllocCount() const { return m_nAllocCount; }
    bool IsEmpty() const { return m_nUsedCount == 0; }
    void SetGrowStep(int step) { m_nGrowStep = step < 0 ? 0 : step; }
    int GetGrowStep() const { return m_nGrowStep; }
    TYPE* GetData() { return m_pElementBlock; }
    const TYPE* GetData() const { return m_pElementBlock; }

    // Makes room for at least n elements. False only when the block cannot be
    // grown (the array is then unchanged).
    bool AllocMemory(int n) {
        if (m_nAllocCount >= n) {
            return true;
        }
        int step = m_nGrowStep;
        if (step == 0) {
            step = m_nUsedCount / 8;
            if (step < kMinGrowStep) {
                step = kMinGrowStep;
            } else if (step > kMaxGrowStep) {
                step = kMaxGrowStep;
            }
        }
        if (n > INT_MAX - step) {
            ENG_LOGE("array", "%d elements asked for, too many", n);
            return false;
        }
        const int newCount = n + step;
        TYPE* block = new (std::nothrow) TYPE[static_cast<size_t>(newCount)];
        if (block == nullptr) {
            ENG_LOGE("array", "no memory for %d elements", newCount);
            return false;
        }
        std::memset(static_cast<void*>(block), 0, sizeof(TYPE) * static_cast<size_t>(newCount));
        if (m_nUsedCount > 0) {
            std::memcpy(static_cast<void*>(block), m_pElementBlock,
                        sizeof(TYPE) * static_cast<size_t>(m_nUsedCount));
        }
        delete[] m_pElementBlock;
        m_pElementBlock = block;
        m_nAllocCount = newCount;
        return true;
    }

    // Sets the used count; the cut slots of a shrink are zeroed. A negative n,
    // or a block that cannot grow, leaves the array as it was.
    bool SetSize(int n) {
        if (n < 0) {
            return false;
        }
        if (!AllocMemory(n)) {
            return false;
        }
        if (n < m_nUsedCount) {
            std::memset(static_cast<void*>(m_pElementBlock + n), 0,
                        sizeof(TYPE) * static_cast<size_t>(m_nUsedCount - n));
        }
        m_nUsedCount = n;
        return true;
    }

    // Appends one element; its index, or -1 when the block cannot grow.
    int Add(ARG_TYPE element) {
        const int index = m_nUsedCount;
        if (!SetSize(index + 1)) {
            return -1;
        }
        m_pElementBlock[index] = element;
        return index;
    }

    // Element i for 0 <= i < GetCount(). Any other index is logged and gives a
    // zeroed scratch element, so a stray read finds null or zero and a stray
    // write lands nowhere that matters.
    TYPE& GetAt(int i) {
        if (i < 0 || i >= m_nUsedCount) {
            return OutOfRange(i);
        }
        return m_pElementBlock[i];
    }
    const TYPE& GetAt(int i) const { return const_cast<CArrayTemplate*>(this)->GetAt(i); }
    TYPE& operator[](int i) { return GetAt(i); }
    const TYPE& operator[](int i) const { return GetAt(i); }

    // Removes k elements from i; the later ones move down in order. Negative
    // arguments or a range past the used count do nothing. The freed slots at
    // the end keep their old contents.
    void RemoveAt(int i, int k = 1) {
        if (i < 0 || k < 0 || i > m_nUsedCount - k) {
            return;
        }
        const int moved = m_nUsedCount - (i + k);
        if (moved > 0) {
            std::memmove(static_cast<void*>(m_pElementBlock + i), m_pElementBlock + i + k,
                         sizeof(TYPE) * static_cast<size_t>(moved));
        }
        m_nUsedCount -= k;
    }

    // Zeroes the used slots and empties the array; the block stays.
    void RemoveAll() {
        if (m_nUsedCount > 0) {
            std::memset(static_cast<void*>(m_pElementBlock), 0,
                        sizeof(TYPE) * static_cast<size_t>(m_nUsedCount));
        }
        m_nUsedCount = 0;
    }

private:
    TYPE& OutOfRange(int i) {
        ENG_LOGE("array", "index %d outside 0..%d", i, m_nUsedCount - 1);
        std::memset(static_cast<void*>(&m_Scratch), 0, sizeof(TYPE));
        return m_Scratch;
    }

    TYPE* m_pElementBlock = nullptr;
    int m_nAllocCount = 0;
    int m_nGrowStep = 0;
    int m_nUsedCount = 0;
    TYPE m_Scratch{};  // what an out-of-range GetAt hands out
};
