/*
 * Keeps one process-wide list of component types and finds entries by content name or by C++ type,
 * scanning in order of registration. Static initialisers in other sources add to it, so the list
 * is created on first use. A type without an entry still gets a readable name, demangled once and
 * cached.
 */
#include "engine/content/ComponentRegistry.h"

#include <cxxabi.h>  // required for: abi::__cxa_demangle

#include <cassert>
#include <cstdlib>
#include <map>
#include <memory>

namespace engine {

namespace {
std::vector<ComponentRegistry::Entry>& Entries() {
    static std::vector<ComponentRegistry::Entry> entries;
    return entries;
}
}  // namespace

void ComponentRegistry::Register(std::string name, std::type_index type, Factory factory) {
    // A pointer from Find, or a name view from NameOf, holds only until the next registration,
    // which may move the entries.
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

namespace {
// "game::Unlockable" from the compiler's mangled name, kept for the process's life.
std::string_view ClassNameOf(std::type_index type) {
    // Map nodes stay put as the map grows, so the views returned here remain valid.
    static std::map<std::type_index, std::string> names;
    if (auto found = names.find(type); found != names.end()) {
        return found->second;
    }
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // "game::Unlockable" is cut after its last "::" to "Unlockable". Template names stay whole,
    // since their last "::" may lie inside the arguments.
    if (name.find('<') == std::string::npos) {
        if (size_t scope = name.rfind("::"); scope != std::string::npos) {
            name.erase(0, scope + 2);
        }
    }
    return names.emplace(type, std::move(name)).first->second;
}
}  // namespace

std::string_view ComponentRegistry::NameOf(std::type_index type) {
    for (const Entry& entry : Entries()) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return ClassNameOf(type);
}

const std::vector<ComponentRegistry::Entry>& ComponentRegistry::All() {
    return Entries();
}

}  // namespace engine
