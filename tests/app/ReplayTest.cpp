// Recording a run and playing it back in the game binary: the same report apart from wall time
// and byte-identical saves; a replay of other content, or a broken file, stops with a clear
// error instead of drifting or crashing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "app/CommandLine.h"
#include "app/Replay.h"
#include "engine/input/Input.h"
#include "engine/input/InputTap.h"
#include "engine/ui/Ui.h"
#include "tests/app/RunOutputs.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::RunGameBinary;
using testing_support::TempDir;
using testing_support::WriteTextFile;

using testing_support::ReportWithoutWallTime;
using testing_support::SavedFiles;

// Proves that a recorded run can be repeated, first with the game binary writing a file under
// --record and reading it under --replay, then in process with ReplayRecorder and ReplayPlayer on
// hand-made events. Later tests damage a short recording, change the content or the saves beneath
// it, and combine the flags. A recording carries a digest of each: other content stops the run
// with exit code 1, while other saves only bring a warning. That is why recording and replaying
// use separate data folders, as a run leaves saves behind and so changes the digest for the next
// one.
TEST(Replay, RecordedAutoplayReplaysToTheSameReportAndByteIdenticalSaves) {
    TempDir recorded;
    TempDir replayed;
    TempDir files;
    const std::string replay = files.Path() + "/autoplay.replay";
    // From a fresh folder: the loading scene, then four minutes in Restaurant01 with adverts
    // failing often, so loads, cards and rewards all come into it.
    std::string first;
    ASSERT_EQ(RunGameBinary("--headless --autoplay --seconds 240 --ads fill=0.5,displayFail=0.5 "
                            "--report json --data-dir " +
                                recorded.Path() + " --record " + replay,
                            first),
              0)
        << first;
    std::string second;
    // Neither the bot, the length nor the advert settings are given here; they come from the
    // recording. The data folder is as empty as the first run's was.
    ASSERT_EQ(RunGameBinary(
                  "--headless --report json --data-dir " + replayed.Path() + " --replay " + replay,
                  second),
              0)
        << second;

    const std::string report = ReportWithoutWallTime(first);
    // Without this, two runs that printed no report would compare as equal.
    ASSERT_NE(report, "");
    EXPECT_EQ(ReportWithoutWallTime(second), report);
    // Matching reports prove little if nothing happened, so the run must include at least one
    // purchase and one advert shown.
    EXPECT_TRUE(std::regex_search(report, std::regex("\"purchases\":[1-9]"))) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("\"shown\":[1-9]"))) << report;
    const std::map<std::string, std::string> saves = SavedFiles(recorded.Path());
    // Guards the next comparison in the same way: two empty folders would also match.
    EXPECT_TRUE(saves.contains("Restaurant01.dat"));
    EXPECT_EQ(SavedFiles(replayed.Path()), saves);
}

// Every kind of event survives the file: played back with the tap recording again, the second
// file is byte for byte the first.
class ReplayFile : public testing_support::EngineFixture {
protected:
    // The tap is set through static calls and is given a bare pointer to a recorder owned by the
    // test. Clearing both settings here keeps a test that ends early from leaving the next one a
    // dangling recorder.
    void TearDown() override {
        engine::InputTap::SetRecorder(nullptr);
        engine::InputTap::SetBetweenFrames(false);
        EngineFixture::TearDown();
    }
};

TEST_F(ReplayFile, EveryEventKindAndTheHeaderReadBackAsWritten) {
    using engine::InputEvent;
    app::ReplayHeader header;
    // Larger than 32 bits can hold (4294967295), so a seed cut short on the way to the file would
    // show.
    header.seed = 1234567890123ull;
    header.contentDigest = "0123456789abcdef";
    header.savesDigest = "fedcba9876543210";
    header.scene = 2;
    header.autoplay = true;
    header.windowed = true;
    // Two advert keys are set and the others left out, because a key that was not given must read
    // back as having no value rather than as a default.
    header.ads.fill = 0.25f;
    header.ads.offline = true;
    std::vector<InputEvent> events;
    InputEvent pointer = InputEvent::Of(InputEvent::Kind::Pointer);
    // The coordinates, like the axes further down, are sums of powers of two, so they are exact as
    // floats.
    pointer.pointer = {engine::PointerEvent::Kind::Move, 3, {12.5f, 900.25f}};
    events.push_back(pointer);
    InputEvent key = InputEvent::Of(InputEvent::Kind::Key);
    key.key = engine::Key::M;
    key.flag = true;
    events.push_back(key);
    InputEvent axes = InputEvent::Of(InputEvent::Kind::ScriptedAxes);
    axes.axes = {-0.5f, 0.75f};
    events.push_back(axes);
    events.push_back(InputEvent::Of(InputEvent::Kind::ClearScriptedAxes));
    InputEvent joystick = InputEvent::Of(InputEvent::Kind::Joystick);
    joystick.axes = {0.125f, -1.0f};
    events.push_back(joystick);
    events.push_back(InputEvent::Of(InputEvent::Kind::ClearJoystick));
    InputEvent press = InputEvent::Of(InputEvent::Kind::PressButton);
    press.name = "Submit";
    press.flag = true;
    events.push_back(press);
    InputEvent release = InputEvent::Of(InputEvent::Kind::ReleaseButton);
    release.name = "Submit";
    events.push_back(release);
    InputEvent pause = InputEvent::Of(InputEvent::Kind::AppPause);
    pause.flag = true;
    // push_back copies the event, so the same variable can be changed and added again: the list
    // holds a pause followed by a resume.
    events.push_back(pause);
    pause.flag = false;
    events.push_back(pause);
    events.push_back(InputEvent::Of(InputEvent::Kind::CloseAdvert));

    const std::string first = dataDir.Path() + "/first.replay";
    const std::string second = dataDir.Path() + "/second.replay";
    std::string error;
    {
        // The inner block ends the recorder's life before the file is opened for reading.
        auto recorder = app::ReplayRecorder::Create(first, header, error);
        ASSERT_TRUE(recorder) << error;
        for (const InputEvent& event : events) {
            // An event belongs to the frame closed by the next EndFrame. With one event to a
            // frame, the eleven events fill eleven frames.
            recorder->Record(event);
            recorder->EndFrame(0.021f, {540.0f, 960.0f});
        }
        recorder->EndFrame(0.021f, {720.0f, 1280.0f});  // a resize, then a frame of nothing
        // The count of 2 given here has to come back from BotStuck.
        ASSERT_TRUE(recorder->Finish(2, error)) << error;
    }

    auto player = app::ReplayPlayer::Open(first, error);
    ASSERT_TRUE(player) << error;
    EXPECT_EQ(player->Header().seed, header.seed);
    EXPECT_EQ(player->Header().contentDigest, header.contentDigest);
    EXPECT_EQ(player->Header().savesDigest, header.savesDigest);
    EXPECT_EQ(player->Header().scene, 2);
    EXPECT_TRUE(player->Header().autoplay);
    EXPECT_FALSE(player->Header().debug);
    EXPECT_TRUE(player->Header().windowed);
    EXPECT_EQ(player->Header().ads.fill, 0.25f);
    EXPECT_EQ(player->Header().ads.offline, true);
    EXPECT_FALSE(player->Header().ads.latencyMin.has_value());
    // Eleven frames with an event and the empty one after the resize make 12.
    EXPECT_EQ(player->FrameCount(), static_cast<int64_t>(events.size()) + 1);
    EXPECT_EQ(player->BotStuck(), 2);

    // Built from the header just read, not the one written, so a header field lost in reading
    // would also make the two files differ.
    auto again = app::ReplayRecorder::Create(second, player->Header(), error);
    ASSERT_TRUE(again) << error;
    engine::InputTap::SetRecorder(again.get());
    float delta = 0.0f;
    engine::InputTap::SetBetweenFrames(true);
    // ApplyNextFrame plays the events into the engine, where the tap passes them to the second
    // recorder. EndFrame must follow within the same turn, so that each event stays in its own
    // frame with its own delta and screen size.
    while (player->ApplyNextFrame(delta)) {
        again->EndFrame(delta, engine::Ui::ScreenSize());
    }
    engine::InputTap::SetBetweenFrames(false);
    engine::InputTap::SetRecorder(nullptr);
    ASSERT_TRUE(again->Finish(player->BotStuck(), error)) << error;
    // Comparing bytes covers what has no check of its own above, such as button names, pointer
    // positions and the order of events.
    EXPECT_EQ(ReadTextFile(second), ReadTextFile(first));
}

// A short recording to break in the cases below.
class BrokenReplay : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so no case works on a
    // recording that was never made.
    void SetUp() override {
        std::string output;
        ASSERT_EQ(RunGameBinary("--headless --autoplay --scene 1 --frames 240 --data-dir " +
                                    recordedIn.Path() + " --record " + Path(),
                                output),
                  0);
        bytes = ReadTextFile(Path());
        // The cases cut the file at 8 and 20 bytes and at its middle; a tiny file would make those
        // cuts overlap or miss.
        ASSERT_GT(bytes.size(), 100u);
    }
    std::string Path() const { return files.Path() + "/short.replay"; }
    // Exit code of replaying `path`, with what the run printed in `output`.
    int Replay(const std::string& path, std::string& output) {
        // Each replay within one test writes to the same folder, so a second one starts from the
        // saves of the first.
        return RunGameBinary(
            "--headless --report json --data-dir " + replayedIn.Path() + " --replay " + path,
            output, true);
    }

    TempDir recordedIn;
    TempDir replayedIn;
    TempDir files;
    std::string bytes;
};

TEST_F(BrokenReplay, ADamagedOrTruncatedFileIsAClearErrorAndNothingRuns) {
    struct Case {
        const char* what;
        std::string contents;
        const char* says;
    };
    std::string flipped = bytes;
    // XOR with a nonzero value is sure to change the byte, whatever it held; assigning a fixed
    // value might not.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
    std::string otherVersion = bytes;
    // This edit is damage too, yet the error has to name the version, so the version must be
    // judged before the file is reported as damaged.
    otherVersion[8] = 2;  // the version follows the eight bytes of "SSREPLAY"
    std::string otherKind = bytes;
    otherKind[0] = 'X';
    // Eight bytes are enough to be recognised as a replay, so the bare magic counts as truncated,
    // while an empty file is not a replay at all.
    const Case cases[] = {
        {"empty", "", "is not a replay of this game"},
        {"only the magic", bytes.substr(0, 8), "is truncated or damaged"},
        {"cut in the header", bytes.substr(0, 20), "is truncated or damaged"},
        {"cut half way", bytes.substr(0, bytes.size() / 2), "is truncated or damaged"},
        {"last byte missing", bytes.substr(0, bytes.size() - 1), "is truncated or damaged"},
        {"a byte flipped", flipped, "is truncated or damaged"},
        {"another format version", otherVersion,
         "is a replay of format version 2; this game plays version 1"},
        {"not a replay", otherKind, "is not a replay of this game"},
    };
    for (const Case& broken : cases) {
        SCOPED_TRACE(broken.what);
        const std::string path = files.Path() + "/broken.replay";
        WriteTextFile(path, broken.contents);
        std::string output;
        EXPECT_EQ(Replay(path, output), 1) << output;
        EXPECT_NE(output.find(path + " " + broken.says), std::string::npos) << output;
        // A report is printed by a run, so its absence shows that the file was refused before play
        // began.
        EXPECT_EQ(ReportWithoutWallTime(output), "") << "the run started anyway";
    }
    std::string output;
    EXPECT_EQ(Replay(files.Path() + "/missing.replay", output), 1);
    EXPECT_NE(output.find("Cannot read the replay"), std::string::npos) << output;
}

TEST_F(BrokenReplay, AReplayOfOtherContentSaysSoAndStops) {
    // The same content but one file: record against the copy, then change the copy.
    TempDir content;
    fs::copy(STACKSERVE_CONTENT_DIR, content.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string replay = files.Path() + "/copy.replay";
    std::string output;
    ASSERT_EQ(RunGameBinary("--headless --frames 30 --content " + content.Path() + " --data-dir " +
                                recordedIn.Path() + " --record " + replay,
                            output),
              0);
    // The control: the untouched copy must play, so that the refusal below can only come from the
    // edit.
    ASSERT_EQ(RunGameBinary("--headless --content " + content.Path() + " --data-dir " +
                                replayedIn.Path() + " --replay " + replay,
                            output),
              0)
        << "the same content plays";
    const std::string build = content.Path() + "/build.json";
    // A line break at the end leaves the JSON's meaning alone but changes its bytes, and that is
    // enough to make it other content.
    WriteTextFile(build, ReadTextFile(build) + "\n");

    output.clear();
    EXPECT_EQ(RunGameBinary("--headless --report json --content " + content.Path() +
                                " --data-dir " + replayedIn.Path() + " --replay " + replay,
                            output, true),
              1);
    // The digests are matched by their form, 16 hex digits, as their values change whenever the
    // content does.
    EXPECT_TRUE(std::regex_search(
        output, std::regex("The replay " + replay +
                           " was recorded against other content \\(digest [0-9a-f]{16}, this "
                           "content [0-9a-f]{16}\\)")))
        << output;
    EXPECT_EQ(ReportWithoutWallTime(output), "");
}

TEST_F(BrokenReplay, AReplayOnOtherSavesWarnsAndPlays) {
    std::string output;
    ASSERT_EQ(Replay(Path(), output), 0) << output;
    // The recording also began in an empty folder, so the two save digests agree and there is
    // nothing to warn about.
    EXPECT_EQ(output.find("recorded on other saves"), std::string::npos) << output;
    // The same folder again: it now holds the saves the first replay left.
    output.clear();
    EXPECT_EQ(Replay(Path(), output), 0) << output;
    EXPECT_TRUE(std::regex_search(
        output, std::regex("The replay " + Path() +
                           " was recorded on other saves \\(digest [0-9a-f]{16}, this data "
                           "folder [0-9a-f]{16}\\): it may not reach the same state")))
        << output;
}

TEST(ReplayFlags, TheFileBringsTheRunsFlagsSoTheCommandLineMayNotGiveThem) {
    for (const char* flag : {"--seed", "--scene", "--ads", "--frames", "--seconds", "--record"}) {
        SCOPED_TRACE(flag);
        // Each flag comes with a value that is valid for it, so the refusal must be about its use
        // with --replay. The std::string makes == compare the text; two char pointers would
        // compare addresses.
        const app::ParseResult parsed =
            app::ParseCommandLine({"--headless", "--replay", "run.replay", flag,
                                   flag == std::string("--ads") ? "fill=1" : "1"});
        EXPECT_FALSE(parsed.options);
        EXPECT_NE(parsed.error.find(std::string("drop ") + flag), std::string::npos)
            << parsed.error;
    }
    // These two take no value, so they cannot share the loop above.
    for (const char* flag : {"--autoplay", "--debug"}) {
        EXPECT_FALSE(app::ParseCommandLine({"--replay", "run.replay", flag}).options) << flag;
    }
    // Flags for where and how to run, rather than what is played, remain allowed.
    const app::ParseResult fine = app::ParseCommandLine(
        {"--replay", "run.replay", "--headless", "--data-dir", "d", "--report", "json"});
    ASSERT_TRUE(fine.options) << fine.error;
    EXPECT_EQ(fine.options->replay, "run.replay");
    EXPECT_FALSE(app::ParseCommandLine({"--record"}).options);
    EXPECT_FALSE(app::ParseCommandLine({"--replay", ""}).options);
}

TEST(ReplayFlags, ARecordingThatCannotBeWrittenStopsBeforeTheRun) {
    TempDir data;
    std::string output;
    // The flag is well formed, so the exit code is 1 for a failed start and not 2 for a bad
    // command line.
    EXPECT_EQ(RunGameBinary("--headless --frames 5 --report json --data-dir " + data.Path() +
                                " --record " + data.Path() + "/no/such/folder/run.replay",
                            output, true),
              1);
    EXPECT_NE(output.find("Cannot write the replay"), std::string::npos) << output;
    EXPECT_EQ(ReportWithoutWallTime(output), "");
}

}  // namespace
