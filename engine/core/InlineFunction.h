// A callable stored inside the object, never on the heap: per-frame systems (tweens) keep
// thousands of them and must not allocate when one is created. A callable that does not fit
// is a compile error, not a silent allocation.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t Capacity = 48>
class InlineFunction;

template <class Result, class... Args, size_t Capacity>
class InlineFunction<Result(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}
    // Leaves out InlineFunction itself; otherwise copying a non-const one would pick this template
    // over the copy constructor and try to store a wrapper inside a wrapper.
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFunction> &&
             std::is_invocable_r_v<Result, std::decay_t<F>&, Args...>)
        InlineFunction(F&& callable) {
        using Stored = std::decay_t<F>;
        // With the default 48 bytes and 8-byte pointers, a lambda capturing six pointers fits and
        // one capturing seven does not.
        static_assert(sizeof(Stored) <= Capacity,
                      "callable too large for InlineFunction: capture less, or a pointer");
        static_assert(alignof(Stored) <= alignof(std::max_align_t));
        new (storage) Stored(std::forward<F>(callable));
        ops = &OpsFor<Stored>;
    }
    InlineFunction(const InlineFunction& other) { CopyFrom(other); }
    InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
    InlineFunction& operator=(const InlineFunction& other) {
        if (this != &other) {
            Reset();
            CopyFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    ~InlineFunction() { Reset(); }

    explicit operator bool() const { return ops != nullptr; }
    // Needs a stored callable, since ops is null when empty. The const_cast lets a callable that
    // changes its own captures run through a const wrapper.
    Result operator()(Args... args) const {
        return ops->invoke(const_cast<unsigned char*>(storage), std::forward<Args>(args)...);
    }
    // A non-null ops means storage holds a live callable; clearing it after the destroy makes a
    // second Reset do nothing.
    void Reset() {
        if (ops != nullptr) {
            ops->destroy(storage);
            ops = nullptr;
        }
    }

private:
    struct Ops {
        Result (*invoke)(void*, Args&&...);
        void (*copy)(void* to, const void* from);
        void (*move)(void* to, void* from);
        void (*destroy)(void*);
    };
    // One table per callable type; its address in ops is the only record of what type storage
    // holds.
    template <class Stored>
    static constexpr Ops OpsFor{
        [](void* self, Args&&... args) -> Result {
            return (*static_cast<Stored*>(self))(std::forward<Args>(args)...);
        },
        [](void* to, const void* from) { new (to) Stored(*static_cast<const Stored*>(from)); },
        [](void* to, void* from) { new (to) Stored(std::move(*static_cast<Stored*>(from))); },
        [](void* self) { static_cast<Stored*>(self)->~Stored(); },
    };
    // Expects this object to be empty. Sets ops last, so a copy that throws leaves it empty rather
    // than pointing at a callable that was never built.
    void CopyFrom(const InlineFunction& other) {
        if (other.ops != nullptr) {
            other.ops->copy(storage, other.storage);
            ops = other.ops;
        }
    }
    // Also empties the source, so its later destructor has nothing left to destroy.
    void MoveFrom(InlineFunction& other) {
        if (other.ops != nullptr) {
            other.ops->move(storage, other.storage);
            ops = other.ops;
            other.Reset();
        }
    }

    alignas(std::max_align_t) unsigned char storage[Capacity];
    const Ops* ops = nullptr;
};

}  // namespace engine
