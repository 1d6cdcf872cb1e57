// Base of everything the engine hands out handles to (scene objects and components), and
// `Ref<T>`: a handle (slot + generation) that reads as empty once its target is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

class Object;

// A stable identity for an object: slot in the object table and the slot's generation.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 never names a live object
    friend bool operator==(ObjectId, ObjectId) = default;
};

namespace detail {
// Live object in `id`'s slot, or nullptr when the slot was reused, freed or destroy was asked.
Object* LookUpObject(ObjectId id);
// The object in `id`'s slot even if its destroy was asked for; the runtime frees it with this.
Object* LookUpObjectRaw(ObjectId id);
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id; }
    // Creation order across the whole run; find-all and update order follow it.
    uint64_t CreationSerial() const { return creationSerial; }
    // True once Destroy was asked for; the object stops taking part at once and is freed
    // at the end of the frame.
    bool IsDestroyed() const { return destroyRequested; }

private:
    friend class Runtime;
    friend class SceneObject;
    ObjectId id;
    uint64_t creationSerial = 0;
    bool destroyRequested = false;
};

// A handle to an object that may die. Reads as empty (Get() == nullptr) from the moment the
// target is destroyed; never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> : id(other.RawId()) {}

    T* Get() const { return static_cast<T*>(detail::LookUpObject(id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { id = {}; }

    ObjectId RawId() const { return id; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.id == b.id; }

private:
    ObjectId id;
};

}  // namespace engine
