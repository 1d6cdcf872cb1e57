// Player settings (volume, language, tutorial flags...): integers and strings in one JSON
// file that is rewritten atomically on every change, so a kill never loses or tears it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class SettingsStore {
public:
    // Loads `filePath` now. A missing file is an empty store. A value that does not read is
    // skipped with one warning per key and the others are kept. A file that is not a JSON
    // object, or not a regular file, is moved aside (".corrupt", ".corrupt1", ...) with one
    // warning and the store starts empty. A file that could not be read is left alone with an
    // error, and the store then never writes over it. Temp files that killed writes left next
    // to it are removed first.
    explicit SettingsStore(std::string filePath);

    // The default is returned when the key is missing or holds the other type.
    int GetInt(std::string_view key, int defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;

    // Each change is written to disk at once; if that fails an error is logged and the new
    // value still holds in memory for this run.
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    bool Save() const;
    const std::string& FilePath() const { return filePath; }

    // The game's settings at DataFolder::Path() + "/settings.json", opened on first use.
    // Main thread only.
    static SettingsStore& Shared();
    // Forgets the shared store so the next Shared() reopens it (after the data folder changes).
    static void ResetShared();

private:
    void Load();

    std::string filePath;
    bool savesHeld = false;  // the file could not be read: it may hold settings worth keeping
    std::map<std::string, std::variant<int, std::string>, std::less<>> values;
};

}  // namespace engine
