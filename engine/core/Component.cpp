/*
 * Numbers component classes in the order they are first asked about and caches the number in each
 * component, so that ComponentCast can use it as a vector index.
 */
#include "engine/core/Component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/core/SceneObject.h"

namespace engine {

namespace detail {
uint32_t ComponentTypeIndex(const std::type_info& type) {
    // Numbers start at 1: 0 marks a component not yet asked.
    static std::unordered_map<std::type_index, uint32_t> numbers;
    auto [entry, added] = numbers.try_emplace(std::type_index(type), 0);
    if (added) {
        // The new entry is already counted in size(), so the first class gets 1 and the second 2.
        entry->second = static_cast<uint32_t>(numbers.size());
    }
    return entry->second;
}
}  // namespace detail

uint32_t Component::FindTypeIndex() const {
    typeIndex = detail::ComponentTypeIndex(typeid(*this));
    return typeIndex;
}

Transform& Component::GetTransform() const {
    return owner->GetTransform();
}

void Component::DeclareFields(FieldVisitor&) {}

}  // namespace engine
