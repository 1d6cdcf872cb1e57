// Data folder choice (--data-dir, then STACKSERVE_DATA_DIR, then SDL's pref path) and creation.
#include "engine/platform/DataFolder.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives a test its own directory on disk and removes it, contents included, when the scope ends,
// so lock files and nested folders don't leak into the next test.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "stackserve-data-XXXXXX").string();
        // mkdtemp overwrites the six trailing X characters in place, so it needs the string's
        // writable buffer, and pattern holds the real name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "could not create a temporary folder";
        }
        path = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // A copy would delete the same directory a second time, possibly while the other object still
    // uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};

// Sets (or unsets, for nullopt) an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name(name) {
        if (const char* old = getenv(name)) {
            // Copied into a string because the setenv or unsetenv below may invalidate the pointer
            // getenv returned.
            previous = old;
        }
        // An empty string still sets the variable, to an empty value; only nullopt removes it.
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept and the destructor reads it again, so the name must outlive this
    // object; string literals do.
    const char* name;
    // Stays nullopt when the variable did not exist, which tells the destructor to unset it
    // instead of leaving it empty.
    std::optional<std::string> previous;
};

TEST(DataFolder, ExplicitPathWinsOverEnvironment) {
    TempFolder folder;
    const std::string explicitPath = folder.Path() + "/explicit";
    const std::string fromEnvironment = folder.Path() + "/environment";
    struct Case {
        const char* name;
        std::string explicitPath;
        std::optional<std::string> environment;
        std::string expected;
    };
    const Case cases[] = {
        {"both given", explicitPath, fromEnvironment, explicitPath},
        {"only environment", "", fromEnvironment, fromEnvironment},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Lives for one iteration, so each row starts from the environment the test began with.
        ScopedEnvironment environment("STACKSERVE_DATA_DIR", testCase.environment);
        ASSERT_TRUE(DataFolder::Initialize(testCase.explicitPath));
        EXPECT_EQ(DataFolder::Path(), testCase.expected);
        EXPECT_TRUE(fs::is_directory(testCase.expected));
    }
}

TEST(DataFolder, FallsBackToThePrefPath) {
    TempFolder folder;
    ScopedEnvironment environment("STACKSERVE_DATA_DIR", "");  // empty counts as unset
    // Keeps SDL from creating folders in the real home directory.
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder.Path());
    LogCapture capture;
    // Skips only if Initialize fails and exactly one error carries this text; a failure for
    // another reason falls through to the checks below and fails there.
    if (!DataFolder::Initialize("") &&
        capture.CountContaining(LogLevel::Error, "SDL could not give one") == 1) {
        GTEST_SKIP() << "SDL has no pref path here";
    }
    EXPECT_FALSE(DataFolder::Path().empty());
    EXPECT_NE(DataFolder::Path().back(), '/');
    EXPECT_TRUE(fs::is_directory(DataFolder::Path()));
}

TEST(DataFolder, CreatesMissingParentsAndDropsTrailingSlashes) {
    TempFolder folder;
    const std::string nested = folder.Path() + "/a/b/c";
    ASSERT_TRUE(DataFolder::Initialize(nested + "//"));
    EXPECT_EQ(DataFolder::Path(), nested);
    EXPECT_TRUE(fs::is_directory(nested));
}

TEST(DataFolder, RefusesAPathThatIsAFile) {
    TempFolder folder;
    const std::string file = folder.Path() + "/not-a-folder";
    // The temporary stream closes at the end of this statement, so the file is on disk before
    // Initialize runs.
    std::ofstream(file) << "x";
    // The second path has a regular file as its parent, so no directory can be created there
    // either.
    const std::string cases[] = {file, file + "/below"};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        LogCapture capture;
        EXPECT_FALSE(DataFolder::Initialize(path));
        EXPECT_TRUE(DataFolder::Path().empty());
        EXPECT_EQ(capture.CountContaining(LogLevel::Error, path), 1);
    }
}

// Two games on one folder would interleave their saves; the second one must say so and stop.
TEST(DataFolder, ASecondGameOnTheSameFolderIsRefused) {
    TempFolder folder;
    ASSERT_TRUE(DataFolder::Initialize(folder.Path()));
    const std::string lockPath = folder.Path() + "/stackserve.lock";
    {
        // The other game: its own open of the lock file, holding it.
        const int other = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(other, 0);
        // flock locks belong to the open file description, so this separate open conflicts with
        // the game's own even inside one process.
        ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        LogCapture capture;
        EXPECT_FALSE(DataFolder::LockForThisRun());
        EXPECT_EQ(capture.CountContaining(
                      LogLevel::Error,
                      "Another game is already running on the data folder " + folder.Path()),
                  1);
        // Closing the only descriptor of that open drops its lock, which lets the next
        // LockForThisRun succeed.
        close(other);
    }
    ASSERT_TRUE(DataFolder::LockForThisRun());
    const int later = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(later, 0);
    // LOCK_NB makes a held lock fail at once; without it this call would wait forever, as Unlock
    // comes later in the same thread.
    EXPECT_NE(flock(later, LOCK_EX | LOCK_NB), 0) << "held for the rest of the run";
    DataFolder::Unlock();
    EXPECT_EQ(flock(later, LOCK_EX | LOCK_NB), 0) << "released";
    close(later);
}

}  // namespace
}  // namespace engine
