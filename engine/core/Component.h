// Base of everything attached to a scene object: behaviours and the engine's own parts
// (renderers, colliders, agents, animators, audio sources, interface elements).
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class FieldVisitor;
class SceneObject;
class Transform;

class Component : public Object {
public:
    SceneObject& Owner() const { return *owner; }
    Transform& GetTransform() const;

    // The component's own class as a small number, the same for every component of that class
    // in this run. Type checks (ComponentCast) go through it: a dynamic_cast compares class
    // names, and the frame does many of them.
    uint32_t TypeIndex() const { return typeIndex != 0 ? typeIndex : FindTypeIndex(); }

    // Designer fields: every field a scene or template may set, declared once with the
    // default held by the class. Derived classes call their base first.
    virtual void DeclareFields(FieldVisitor& fields);

protected:
    Component() = default;

private:
    friend class SceneObject;
    uint32_t FindTypeIndex() const;

    SceneObject* owner = nullptr;
    // 0 until first asked for; fixed when the component is attached, once it is whole, so a
    // check made while it is being destroyed still sees its own class.
    mutable uint32_t typeIndex = 0;
};

namespace detail {
// The number of `type` (a component's most-derived class), handed out on first sight.
uint32_t ComponentTypeIndex(const std::type_info& type);

// What a class T is to each component class, by type index: not yet known, not a T, or a T.
enum class CastAnswer : uint8_t { Unknown, No, Yes };
template <class T>
inline std::vector<CastAnswer> castAnswers;
}  // namespace detail

// `component` as a T, or nullptr when it is not one: the answer of dynamic_cast, looked up by
// the component's class after the first time each class is asked about.
template <class T>
T* ComponentCast(Component* component) {
    using Target = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<Target, Component>) {
        return component;
    } else {
        if (component == nullptr) {
            return nullptr;
        }
        std::vector<detail::CastAnswer>& answers = detail::castAnswers<Target>;
        const uint32_t type = component->TypeIndex();
        if (type >= answers.size()) {
            answers.resize(type + 1, detail::CastAnswer::Unknown);
        }
        detail::CastAnswer& answer = answers[type];
        if (answer == detail::CastAnswer::Unknown) {
            answer = dynamic_cast<Target*>(component) != nullptr ? detail::CastAnswer::Yes
                                                                 : detail::CastAnswer::No;
        }
        if (answer == detail::CastAnswer::No) {
            return nullptr;
        }
        // A class derived from Component converts without a look at its name; an interface
        // mixed in beside Component needs the cross cast.
        if constexpr (std::is_base_of_v<Component, Target> &&
                      requires(Component * from) { static_cast<Target*>(from); }) {
            return static_cast<Target*>(component);
        } else {
            return dynamic_cast<Target*>(component);
        }
    }
}
template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<const T>(const_cast<Component*>(component));
}

}  // namespace engine
