// Reference counting for engine objects. Objects are made by static creators
// that construct, init and hand the new object to the release pool, which
// drops that first reference once per frame unless someone retained it.
// Counts are atomic (a worker may retain an object), but creation, the pool
// and destruction of nodes belong to the main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    // Queues one release for the next drain of the release pool.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_refCount.load(); }

    // Objects alive right now (a debug leak check for tests).
    static size_t liveCount();

protected:
    Ref();
    virtual ~Ref();

private:
    std::atomic<unsigned> m_refCount{1};
};

class AutoreleasePool {
public:
    static AutoreleasePool& shared();

    void add(Ref* object) { m_objects.push_back(object); }
    // Releases every queued object once (objects queued while draining are kept
    // for the next drain).
    void drain();
    size_t pendingCount() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

// Strong pointer: retains on copy-in, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_ptr(p) {  // NOLINT(google-explicit-constructor)
        if (m_ptr) {
            m_ptr->retain();
        }
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_ptr) {}
    RefPtr(RefPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr(p).swap(*this);
        return *this;
    }

    void reset() {
        if (T* p = std::exchange(m_ptr, nullptr)) {
            p->release();
        }
    }
    void swap(RefPtr& o) noexcept { std::swap(m_ptr, o.m_ptr); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    operator T*() const { return m_ptr; }  // NOLINT(google-explicit-constructor)

private:
    T* m_ptr = nullptr;
};

template <class T>
using Retained = RefPtr<T>;

// The static-creator pattern: construct, init(args...), autorelease; null when
// init fails (the half-made object is deleted).
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    object->release();
    return nullptr;
}

}  // namespace eng
