// Component types by the name content uses for them. Each component's source registers it
// once with STACKSERVE_REGISTER_COMPONENT(Type).
#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = Component& (*)(SceneObject& owner);
    struct Entry {
        std::string name;
        std::type_index type;
        Factory factory;
    };

    template <class T>
    static bool Add(const char* name) {
        Register(name, typeid(T),
                 [](SceneObject& owner) -> Component& { return owner.AddComponent<T>(); });
        return true;
    }
    static void Register(std::string name, std::type_index type, Factory factory);
    static const Entry* Find(std::string_view name);
    // The name content uses for the type; for a type content cannot name (an abstract base
    // such as a purchase) its C++ class name without namespaces, so messages still read.
    static std::string_view NameOf(std::type_index type);
    template <class T>
    static std::string_view NameOf() {
        return NameOf(typeid(T));
    }
    // Name of a live component's most derived registered type.
    static std::string_view NameOf(const Component& component) { return NameOf(typeid(component)); }
    static const std::vector<Entry>& All();
};

}  // namespace engine

#define STACKSERVE_REGISTER_COMPONENT(Type)               \
    [[maybe_unused]] static const bool Type##Registered = \
        ::engine::ComponentRegistry::Add<Type>(#Type)
