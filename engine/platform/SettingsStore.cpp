// Settings store on nlohmann::json, parsed without exceptions so a damaged file can only
// cost the player their settings, never the game.
#include "engine/platform/SettingsStore.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SaveFile.h"
#include "engine/platform/SaveFile_local.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

namespace {

std::unique_ptr<SettingsStore>& SharedStore() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

// One top-level member of the file as text: the key with its quotes, the value as written.
struct MemberText {
    std::string_view key;
    std::string_view value;
};

size_t SkipSpace(std::string_view text, size_t at) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
        ++at;
    }
    return at;
}

// Just past the closing quote of the string opening at `at`, or npos if it never closes.
size_t StringEnd(std::string_view text, size_t at) {
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            return at + 1;
        }
    }
    return std::string_view::npos;
}

// Just past the value starting at `at`: a string, a bracketed value (strings inside may hold
// brackets), or a bare word such as a number. npos if it never ends.
size_t ValueEnd(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return std::string_view::npos;
    }
    if (text[at] == '"') {
        return StringEnd(text, at);
    }
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                at = StringEnd(text, at);
                if (at == std::string_view::npos) {
                    return at;
                }
                continue;
            }
            depth += (c == '{' || c == '[') ? 1 : (c == '}' || c == ']') ? -1 : 0;
            ++at;
            if (depth == 0) {
                return at;
            }
        }
        return std::string_view::npos;
    }
    while (at < text.size() &&
           std::string_view(",}] \t\r\n").find(text[at]) == std::string_view::npos) {
        ++at;
    }
    return at;
}

// Splits a JSON object into its members without judging their values, so a value that does
// not read (a number too large, a byte that is not UTF-8) costs only its own key. False, with
// a reason, when the text is not an object at all.
bool SplitObject(std::string_view text, std::vector<MemberText>& members, std::string& reason) {
    size_t at = SkipSpace(text, 0);
    if (at >= text.size() || text[at] != '{') {
        const auto whole = nlohmann::json::parse(text, nullptr, false);
        reason = whole.is_discarded()
                     ? "not valid JSON"
                     : std::string("a JSON ") + whole.type_name() + ", not an object";
        return false;
    }
    at = SkipSpace(text, at + 1);
    bool first = true;
    while (true) {
        if (at < text.size() && text[at] == '}' && first) {
            ++at;
            break;
        }
        if (at >= text.size() || text[at] != '"') {
            reason = "not valid JSON (a key was expected at byte " + std::to_string(at) + ")";
            return false;
        }
        const size_t keyEnd = StringEnd(text, at);
        if (keyEnd == std::string_view::npos) {
            reason = "not valid JSON (a key never ends)";
            return false;
        }
        MemberText member{text.substr(at, keyEnd - at), {}};
        at = SkipSpace(text, keyEnd);
        if (at >= text.size() || text[at] != ':') {
            reason = "not valid JSON (a ':' was expected at byte " + std::to_string(at) + ")";
            return false;
        }
        at = SkipSpace(text, at + 1);
        const size_t valueEnd = ValueEnd(text, at);
        if (valueEnd == std::string_view::npos || valueEnd == at) {
            reason = "not valid JSON (a value was expected at byte " + std::to_string(at) + ")";
            return false;
        }
        member.value = text.substr(at, valueEnd - at);
        members.push_back(member);
        at = SkipSpace(text, valueEnd);
        first = false;
        if (at < text.size() && text[at] == ',') {
            at = SkipSpace(text, at + 1);
            continue;
        }
        if (at < text.size() && text[at] == '}') {
            ++at;
            break;
        }
        reason = "not valid JSON (',' or '}' was expected at byte " + std::to_string(at) + ")";
        return false;
    }
    if (SkipSpace(text, at) != text.size()) {
        reason = "not valid JSON (more text after the object)";
        return false;
    }
    return true;
}

// Keys go into log lines, so bytes that are not printable ASCII are shown as '?'.
std::string Printable(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        shown += (byte >= 0x20 && byte < 0x7F) ? c : '?';
    }
    return shown;
}

bool IsWholeNumberText(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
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

// Why a value cannot be kept, for its one warning; empty when it can.
std::string WhyNotKept(std::string_view text, const nlohmann::json& value) {
    if (IsWholeNumberText(text)) {
        return "the whole number " + std::string(text) + " is out of range; settings hold whole " +
               "numbers from " + std::to_string(std::numeric_limits<int>::min()) + " to " +
               std::to_string(std::numeric_limits<int>::max());
    }
    if (value.is_discarded()) {
        if (text.front() == '"') {
            return "the text is not valid UTF-8 or has a bad escape";
        }
        return text.front() == '-' || (text.front() >= '0' && text.front() <= '9')
                   ? "the number is too large to read"
                   : "the value cannot be read";
    }
    return std::string("values of type ") +
           (value.is_number() ? "fractional number" : value.type_name()) +
           " are not kept; settings hold only whole numbers and text";
}

}  // namespace

SettingsStore::SettingsStore(std::string filePath) : filePath(std::move(filePath)) {
    Load();
}

void SettingsStore::Load() {
    if (filePath.empty()) {
        return;
    }
    // A save killed mid-write leaves its temp file; nothing else will ever remove it.
    file_io::RemoveStaleTempFiles(filePath);
    std::vector<uint8_t> bytes;
    std::string reason;
    const FileReadStatus status = ReadWholeFile(filePath, bytes, reason);
    if (status == FileReadStatus::Missing) {
        return;
    }
    if (status == FileReadStatus::Failed) {
        // Not damage: the file may be fine, so it is neither moved nor written over this run.
        savesHeld = true;
        Log::Error("Settings file " + filePath + " could not be read (" + reason +
                   "); using default settings for this run and leaving the file as it is "
                   "(check its permissions and the disk, then restart)");
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<MemberText> members;
    if (status == FileReadStatus::Unusable || !SplitObject(text, members, reason)) {
        std::string moveError;
        const std::string movedTo = MoveCorruptFileAside(filePath, moveError);
        Log::Warning("Settings file " + filePath + " is unusable (" + reason + "); " +
                     (movedTo.empty() ? "could not move it aside (" + moveError + ")"
                                      : "moved it to " + movedTo) +
                     "; using default settings");
        return;
    }
    for (const MemberText& member : members) {
        const auto key = nlohmann::json::parse(member.key, nullptr, false);
        const auto value = nlohmann::json::parse(member.value, nullptr, false);
        if (!key.is_string()) {
            Log::Warning("Settings file " + filePath + ": skipped the key " +
                         Printable(member.key) + " (it is not valid UTF-8 or has a bad escape)");
            continue;
        }
        const std::string name = key.get<std::string>();
        if (std::optional<int> number = AsInt(value)) {
            values[name] = *number;
        } else if (value.is_string()) {
            values[name] = value.get<std::string>();
        } else {
            Log::Warning("Settings file " + filePath + ": skipped \"" + Printable(name) + "\" (" +
                         WhyNotKept(member.value, value) + ")");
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
    if (savesHeld) {
        Log::Error("Could not save settings to " + filePath +
                   ": it could not be read at start, so it is not written over; changes last "
                   "until the game closes");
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
    // A run that moves to another data folder (tests run the game twice in one process) gets
    // that folder's settings, not the last one's.
    const std::string& folder = DataFolder::Path();
    const std::string wanted = folder.empty() ? "" : folder + "/settings.json";
    if (!store || store->FilePath() != wanted) {
        store = std::make_unique<SettingsStore>(wanted);
    }
    return *store;
}

void SettingsStore::ResetShared() {
    SharedStore().reset();
}

}  // namespace engine
