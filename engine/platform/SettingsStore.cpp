// Settings store on nlohmann::json, parsed without exceptions so a damaged file can only
// cost the player their settings, never the game.
#include "engine/platform/SettingsStore.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SaveFile.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <optional>

namespace engine {

namespace {

std::unique_ptr<SettingsStore>& SharedStore() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

// Integers beyond int would be clipped silently; better to drop them with a warning.
std::optional<int> AsInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return static_cast<int>(number);
        }
    } else if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        if (number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    return std::nullopt;
}

}  // namespace

SettingsStore::SettingsStore(std::string filePath) : filePath(std::move(filePath)) {
    Load();
}

void SettingsStore::Load() {
    if (filePath.empty()) {
        return;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    const FileReadStatus status = ReadWholeFile(filePath, bytes, reason);
    if (status == FileReadStatus::Missing) {
        return;
    }
    nlohmann::json document;
    if (status == FileReadStatus::Ok) {
        document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (document.is_discarded()) {
            reason = "not valid JSON";
        } else if (!document.is_object()) {
            reason = std::string("a JSON ") + document.type_name() + ", not an object";
        }
    }
    if (status != FileReadStatus::Ok || !document.is_object()) {
        std::string moveError;
        const std::string movedTo = MoveCorruptFileAside(filePath, moveError);
        Log::Warning("Settings file " + filePath + " is unusable (" + reason + "); " +
                     (movedTo.empty() ? "could not move it aside (" + moveError + ")"
                                      : "moved it to " + movedTo) +
                     "; using default settings");
        return;
    }
    for (const auto& [key, value] : document.items()) {
        if (std::optional<int> number = AsInt(value)) {
            values[key] = *number;
        } else if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else {
            const std::string what =
                value.is_number_integer()
                    ? "the number is out of range"
                    : std::string("values of type ") + value.type_name() + " are not kept";
            Log::Warning("Settings file " + filePath + ": skipped \"" + key + "\" (" + what +
                         "; settings hold only whole numbers and text)");
        }
    }
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto found = values.find(key);
    if (found == values.end()) {
        return defaultValue;
    }
    const int* value = std::get_if<int>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto found = values.find(key);
    if (found == values.end()) {
        return std::string(defaultValue);
    }
    const std::string* value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    values.insert_or_assign(std::string(key), value);
    Save();
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    values.insert_or_assign(std::string(key), std::string(value));
    Save();
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    auto found = values.find(key);
    if (found != values.end()) {
        values.erase(found);
    }
    Save();
}

bool SettingsStore::Save() const {
    if (filePath.empty()) {
        Log::Error(
            "Could not save settings: no data folder is set up; changes last until the game "
            "closes");
        return false;
    }
    nlohmann::json document = nlohmann::json::object();
    for (const auto& entry : values) {
        std::visit([&](const auto& held) { document[entry.first] = held; }, entry.second);
    }
    // Invalid UTF-8 in a string is replaced rather than thrown about.
    const std::string text =
        document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    const auto* start = reinterpret_cast<const uint8_t*>(text.data());
    if (!WriteFileAtomically(filePath, {start, text.size()}, error)) {
        Log::Error("Could not save settings to " + filePath + ": " + error +
                   "; changes last until the game closes");
        return false;
    }
    return true;
}

SettingsStore& SettingsStore::Shared() {
    auto& store = SharedStore();
    if (!store) {
        const std::string& folder = DataFolder::Path();
        store = std::make_unique<SettingsStore>(folder.empty() ? "" : folder + "/settings.json");
    }
    return *store;
}

void SettingsStore::ResetShared() {
    SharedStore().reset();
}

}  // namespace engine
