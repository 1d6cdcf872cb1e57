#include "engine/content/ComponentRegistry.h"

#include <cassert>

namespace engine {

namespace {
std::vector<ComponentRegistry::Entry>& Entries() {
    static std::vector<ComponentRegistry::Entry> entries;
    return entries;
}
}  // namespace

void ComponentRegistry::Register(std::string name, std::type_index type, Factory factory) {
    assert(Find(name) == nullptr && "component registered twice");
    Entries().push_back({std::move(name), type, factory});
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    for (const Entry& entry : Entries()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string_view ComponentRegistry::NameOf(std::type_index type) {
    for (const Entry& entry : Entries()) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return "?";
}

const std::vector<ComponentRegistry::Entry>& ComponentRegistry::All() {
    return Entries();
}

}  // namespace engine
