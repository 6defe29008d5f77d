/*
 * Implements the reference count that deletes an object at zero, the tally of live objects, and
 * the pool that delays a release.
 */
#include "engine/base/Ref.h"

#include <atomic>

#include "engine/base/Log.h"

namespace eng {
namespace {
std::atomic<size_t> g_liveRefs{0};
}

Ref::Ref() { ++g_liveRefs; }

Ref::~Ref() { --g_liveRefs; }

size_t Ref::liveCount() { return g_liveRefs.load(); }

void Ref::retain() {
    ENG_ASSERT(m_refCount > 0, "retain of a released object");
    ++m_refCount;
}

void Ref::release() {
    // fetch_sub returns the count before the decrement, so of several threads releasing together
    // just one sees 1 and deletes.
    const unsigned before = m_refCount.fetch_sub(1);
    ENG_ASSERT(before > 0, "release of a released object");
    if (before == 1) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::shared().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::shared() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Releasing may queue more objects, and growing the vector being walked would break the loop.
    batch.swap(m_objects);
    for (Ref* object : batch) {
        object->release();
    }
}

}  // namespace eng
