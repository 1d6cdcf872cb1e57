// The short version of tools/reliability's crash part: the game is killed with SIGKILL at
// random moments of headless autoplay on one data folder, and every start must load the last
// save it reported done (or a newer one), or the backup, never the defaults once a save existed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(CrashSafety, KillsDuringAutoplayNeverLoseAReportedSave) {
    const std::filesystem::path root = std::filesystem::path(STACKSERVE_CONTENT_DIR).parent_path();
    const std::string command = "python3 " + (root / "tools/reliability").string() +
                                " crash --kills 20 --binary " + STACKSERVE_BINARY + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << "cannot run " << command;
    std::string output;
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, count);
    }
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("failures 0"), std::string::npos) << output;
    std::printf("%s", output.c_str());
}

}  // namespace
