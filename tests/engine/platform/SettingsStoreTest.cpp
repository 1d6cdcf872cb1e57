// Settings store: defaults, persistence across reopening, damaged files and failed writes.
// Each test works in its own temporary folder.
#include "engine/platform/SettingsStore.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SaveFile.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Owns one uniquely named folder and removes it with all its contents when the test's scope ends,
// also after a failed assertion. Declare it before any store that uses it, so that it is destroyed
// after that store.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "stackserve-settings-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable string and the
        // final name is in pattern afterwards. A constructor cannot use the ASSERT macros, which
        // return from the function, so the failure is recorded instead.
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "could not create a temporary folder";
        }
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports trouble without throwing; an exception leaving a
        // destructor would end the whole test run.
        fs::remove_all(path, ignored);
    }
    // A copy would be a second owner and would remove the folder while the first still needs it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// next line can open the file.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(SettingsStore, MissingKeyOrOtherTypeGivesTheDefault) {
    TempFolder folder;
    SettingsStore store(folder.File("settings.json"));
    store.SetInt("volume", 7);
    store.SetString("language", "fr");

    // The defaults 3 and "en" differ from the stored 7 and "fr", so each result shows whether it
    // came from the store or from the fallback. A value of the other type counts as missing and is
    // not converted.
    EXPECT_EQ(store.GetInt("missing", 3), 3);
    EXPECT_EQ(store.GetString("missing", "en"), "en");
    EXPECT_EQ(store.GetInt("language", 3), 3);
    EXPECT_EQ(store.GetString("volume", "en"), "en");
    EXPECT_EQ(store.GetInt("volume", 3), 7);
    EXPECT_EQ(store.GetString("language", "en"), "fr");
}

TEST(SettingsStore, ValuesSurviveReopening) {
    TempFolder folder;
    const std::string path = folder.File("settings.json");
    // The bytes C3 A9 are one two-byte UTF-8 character; the quotes, the backslash and the newline
    // must be escaped in JSON and restored on reading.
    const std::string awkward = "Caf\xC3\xA9 \"quoted\" \\ line\nbreak";
    // Declared outside the inner scope, so the check for no log lines covers both the writing and
    // the reopening.
    LogCapture capture;
    {
        // The inner scope ends this store before the path is opened again, so the values checked
        // below can come from nowhere but the file.
        SettingsStore store(path);
        store.SetInt("lowest", INT_MIN);
        store.SetInt("highest", INT_MAX);
        store.SetInt("volume", 4);
        store.SetInt("volume", 5);  // overwritten values must not linger
        store.SetString("name", awkward);
        store.SetString("doomed", "x");
        store.DeleteKey("doomed");
        store.SetString("", "empty key");
    }
    SettingsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("lowest", 0), INT_MIN);
    EXPECT_EQ(reopened.GetInt("highest", 0), INT_MAX);
    EXPECT_EQ(reopened.GetInt("volume", 0), 5);
    EXPECT_EQ(reopened.GetString("name", ""), awkward);
    EXPECT_EQ(reopened.GetString("", ""), "empty key");
    EXPECT_FALSE(reopened.HasKey("doomed"));
    EXPECT_TRUE(capture.Lines().empty());
    // No ".tmp" file may stay beside the settings once the saves are done.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(SettingsStore, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    // Among the cases are an object cut off before its closing brace, valid JSON whose top level
    // is an array or a number, and a byte that never occurs in UTF-8.
    const std::vector<std::string> damagedTexts = {"", "{\"volume\": 3", "[1, 2]", "42", "\xFF"};
    for (const std::string& text : damagedTexts) {
        SCOPED_TRACE("file holds: " + text);
        TempFolder folder;
        const std::string path = folder.File("settings.json");
        WriteText(path, text);
        LogCapture capture;
        SettingsStore store(path);
        // One line in total here, and one matching warning below, together mean that nothing else
        // was logged.
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.CountContaining(LogLevel::Warning, "Settings file " + path), 1);
        EXPECT_EQ(ReadText(path + ".corrupt"), text);
        EXPECT_FALSE(store.HasKey("volume"));

        // A later change writes a fresh, loadable file.
        store.SetInt("volume", 2);
        // The first store is still alive here, so this second one shows that SetInt itself wrote
        // the file, without a Save call or a destructor.
        EXPECT_EQ(SettingsStore(path).GetInt("volume", 0), 2);
    }
}

TEST(SettingsStore, SecondDamagedFileGetsANumberedName) {
    TempFolder folder;
    const std::string path = folder.File("settings.json");
    LogCapture capture;
    WriteText(path, "first");
    // The braces matter: with parentheses the statement would declare a variable named path. As
    // written it makes a store that loads the file, moves it aside and is destroyed at once.
    SettingsStore{path};
    WriteText(path, "second");
    SettingsStore{path};
    // The older copy keeps its name and bytes; the second damaged file takes the next free name
    // and does not overwrite it.
    EXPECT_EQ(ReadText(path + ".corrupt"), "first");
    EXPECT_EQ(ReadText(path + ".corrupt1"), "second");
}

TEST(SettingsStore, UnsupportedValuesAreSkippedWithAWarning) {
    TempFolder folder;
    const std::string path = folder.File("settings.json");
    // The last two are whole numbers that are valid JSON but do not fit an int, whose limit is
    // 2147483647.
    WriteText(path,
              R"({"volume": 6, "name": "Bo", "ratio": 1.5, "flag": true, "nothing": null,
                  "list": [1], "nested": {}, "huge": 99999999999, "tiny": -99999999999})");
    LogCapture capture;
    SettingsStore store(path);
    EXPECT_EQ(store.GetInt("volume", 0), 6);
    EXPECT_EQ(store.GetString("name", ""), "Bo");
    for (const char* key : {"ratio", "flag", "nothing", "list", "nested", "huge", "tiny"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(capture.CountContaining(LogLevel::Warning, "skipped \"" + std::string(key)), 1);
    }
    // Seven skipped keys and seven lines, so "volume" and "name" were loaded without a message.
    EXPECT_EQ(capture.Lines().size(), 7u);
    EXPECT_FALSE(fs::exists(path + ".corrupt"));  // the good values are worth keeping
}

TEST(SettingsStore, FailedWriteLogsAndKeepsTheValueInMemory) {
    TempFolder folder;
    const std::string path = folder.File("settings.json");
    SettingsStore store(path);
    store.SetInt("volume", 1);
    // The hook sees the name of every save call and returns an errno to fail it with, or 0 to let
    // it through. It is set after the first SetInt, so the value 1 is already on disk.
    SetSaveCallHook(
        [](std::string_view call, const std::string&) { return call == "write" ? ENOSPC : 0; });

    LogCapture capture;
    store.SetInt("volume", 2);
    // Counted before the explicit Save below, so it covers the failed SetInt alone.
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Could not save settings to " + path), 1);
    EXPECT_EQ(store.GetInt("volume", 0), 2);
    EXPECT_FALSE(store.Save());
    // The hook is not tied to this test's scope and would fail later writes, so it is cleared
    // here.
    SetSaveCallHook({});
    // The failed write left the earlier file whole: memory holds 2, the disk still 1.
    EXPECT_EQ(SettingsStore(path).GetInt("volume", 0), 1);
}

// One value that does not read used to throw the whole file away.
TEST(SettingsStore, OneBadValueCostsOnlyItsOwnKey) {
    TempFolder folder;
    const std::string path = folder.File("settings.json");
    // 1e999 is beyond a double, 18446744073709551616 is 2 to the 64th, and -2147483649 is one
    // below INT_MIN. The nested object holds a brace inside a string, so skipping it by counting
    // braces would stop too early.
    WriteText(path,
              "{\"volume\": 6, \"far\": 1e999, \"name\": \"Bo\", \"bad\": \"x\xFFy\",\n"
              " \"past64\": 18446744073709551616, \"past32\": -2147483649,\n"
              " \"nested\": {\"a\": [1, \"}\"]}, \"flag\": 1}");
    LogCapture capture;
    SettingsStore store(path);
    EXPECT_EQ(store.GetInt("volume", 0), 6);
    EXPECT_EQ(store.GetString("name", ""), "Bo");
    // "flag" comes after the nested object, so reading it proves that loading resumed at the right
    // place.
    EXPECT_EQ(store.GetInt("flag", 0), 1);
    struct Bad {
        const char* key;
        const char* why;
    };
    const Bad bad[] = {
        {"far", "the number is too large to read"},
        {"bad", "the text is not valid UTF-8"},
        {"past64", "the whole number 18446744073709551616 is out of range"},
        {"past32", "the whole number -2147483649 is out of range"},
        {"nested", "values of type object are not kept"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.key);
        EXPECT_FALSE(store.HasKey(b.key));
        // The text ends before the closing bracket, so it matches the start of the reason, as in:
        // skipped "far" (the number is too large to read.
        EXPECT_EQ(capture.CountContaining(LogLevel::Warning,
                                          "skipped \"" + std::string(b.key) + "\" (" + b.why),
                  1);
    }
    EXPECT_EQ(capture.Lines().size(), std::size(bad)) << "one warning per bad key";
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
}

// A pipe used to block the start for good; a link was followed, and written through.
TEST(SettingsStore, OddFilesAtThePathNeitherBlockNorAreFollowed) {
    // place puts the odd entry at path before the store opens it. Opening a pipe for reading
    // normally waits for a writer, so a plain open would hang the test.
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const std::string& outside)> place;
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0644); }},
        {"a link to a pipe",
         [](const std::string& path, const std::string& outside) {
             mkfifo((outside + ".pipe").c_str(), 0644);
             fs::create_symlink(outside + ".pipe", path);
         }},
        {"a dangling link", [](const std::string& path,
                               const std::string&) { fs::create_symlink(path + ".x", path); }},
        {"a link to a file elsewhere",
         [](const std::string& path, const std::string& outside) {
             fs::create_symlink(outside, path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder elsewhere;
        const std::string path = folder.File("settings.json");
        const std::string outside = elsewhere.File("theirs.json");
        WriteText(outside, R"({"volume": 9})");
        c.place(path, outside);
        LogCapture capture;
        SettingsStore store(path);
        EXPECT_EQ(capture.CountContaining(LogLevel::Warning, "Settings file " + path), 1);
        // This holds even for the link to a readable file with volume 9, because its target must
        // not be loaded.
        EXPECT_FALSE(store.HasKey("volume"));
        store.SetInt("volume", 2);
        // symlink_status does not follow links, so this passes when the entry itself has been
        // replaced by a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(SettingsStore(path).GetInt("volume", 0), 2);
        EXPECT_EQ(ReadText(outside), R"({"volume": 9})");
    }
}

TEST(SettingsStore, ReadErrorLeavesTheFileAloneForTheRun) {
    TempFolder folder;
    const std::string path = folder.File("settings.json");
    WriteText(path, R"({"volume": 4})");
    // Fails the opening of this one path and nothing else. The lambda refers to the local path, so
    // it must be cleared before the test ends.
    SetSaveCallHook([&](std::string_view call, const std::string& file) {
        return call == "open" && file == path ? EACCES : 0;
    });
    LogCapture capture;
    SettingsStore store(path);
    // With the hook gone, the refused Save below comes from what the store remembers of the failed
    // load, not from a simulated error.
    SetSaveCallHook({});
    EXPECT_EQ(capture.CountContaining(LogLevel::Error,
                                      "Settings file " + path + " could not be read (cannot open"),
              1);
    EXPECT_FALSE(store.HasKey("volume"));
    store.SetInt("volume", 1);
    // Writing now would replace values that the store never managed to read.
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadText(path), R"({"volume": 4})");
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
}

TEST(SettingsStore, SharedStoreFollowsTheDataFolder) {
    TempFolder first;
    TempFolder second;
    ASSERT_TRUE(DataFolder::Initialize(first.Path()));
    SettingsStore::ResetShared();
    EXPECT_EQ(SettingsStore::Shared().FilePath(), first.File("settings.json"));
    SettingsStore::Shared().SetInt("volume", 9);
    // While the data folder stays the same, repeated calls return the same object.
    EXPECT_EQ(&SettingsStore::Shared(), &SettingsStore::Shared());

    // A run on another folder in the same process, without a reset, gets that folder's.
    ASSERT_TRUE(DataFolder::Initialize(second.Path()));
    EXPECT_EQ(SettingsStore::Shared().FilePath(), second.File("settings.json"));
    EXPECT_FALSE(SettingsStore::Shared().HasKey("volume"));
    // The value set through the first shared store is on disk in the first folder and was not
    // carried over to the second.
    EXPECT_EQ(SettingsStore(first.File("settings.json")).GetInt("volume", 0), 9);
    // Drops the shared store before the temporary folders it points into are removed.
    SettingsStore::ResetShared();
}

}  // namespace
}  // namespace engine
