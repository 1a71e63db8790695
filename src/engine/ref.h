// Weak handles to engine objects.
//
// Scene objects and components are owned by their parents; everything else refers to them
// through a Ref, which reads as null once the target has been destroyed (at the end of the
// frame in which Destroy was asked for).
#pragma once

#include <memory>

namespace Engine {

// Base of everything a Ref can point at. The life token is shared only with weak handles.
class Object {
public:
    Object() : life(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<char>& LifeToken() const { return life; }

private:
    std::shared_ptr<char> life;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target) {
        if (target) life = static_cast<const Object*>(target)->LifeToken();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr(other.Get()), life(other.Life()) {}

    T* Get() const { return life.expired() ? nullptr : ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Ref(); }

    // Same target, even if it is gone.
    friend bool operator==(const Ref& a, const Ref& b) { return a.ptr == b.ptr; }
    const std::weak_ptr<char>& Life() const { return life; }

private:
    T* ptr = nullptr;
    std::weak_ptr<char> life;
};

}  // namespace Engine
