/*
 * Keeps one process-wide table of layer names in which a name's position is its layer number.
 * SetNames replaces the whole table, and lookups and masks read the current one, so a number or
 * mask obtained earlier may mean other layers afterwards.
 */
#include "engine/core/Layers.h"

namespace engine::Layers {

namespace {
std::vector<std::string>& Table() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

bool SetNames(const std::vector<std::string>& names) {
    std::vector<std::string> table{"Default"};
    for (const std::string& name : names) {
        if (name != "Default") {
            table.push_back(name);
        }
    }
    // Default counts too, so 31 other names fit; a longer list leaves the old table in place.
    if (table.size() > MaxLayers) {
        return false;
    }
    Table() = std::move(table);
    return true;
}

int NameToLayer(std::string_view name) {
    const auto& table = Table();
    for (size_t index = 0; index < table.size(); ++index) {
        if (table[index] == name) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

std::string LayerToName(int layer) {
    const auto& table = Table();
    return layer >= 0 && static_cast<size_t>(layer) < table.size() ? table[layer] : std::string();
}

uint32_t GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        if (layer >= 0) {
            mask |= 1u << layer;
        }
    }
    return mask;
}

}  // namespace engine::Layers
