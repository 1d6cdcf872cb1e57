// Named physics/render layers. Index 0 is "Default"; the content's build list names the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace Layers {
inline constexpr int MaxLayers = 32;
// Replaces the table; "Default" is always layer 0. Returns false for more than 32 names.
bool SetNames(const std::vector<std::string>& names);
int NameToLayer(std::string_view name);  // -1 when unknown
std::string LayerToName(int layer);      // empty when unknown
// A ray-cast mask of the named layers; unknown names are skipped.
uint32_t GetMask(std::initializer_list<std::string_view> names);
}  // namespace Layers

}  // namespace engine
