// Recording a run and playing it back: `--record FILE` keeps what drives the run (its seed,
// the content's digest, the flags that shape it, and per frame the frame time, the screen size
// and the input that reached the game through engine/input/InputTap.h); `--replay FILE` feeds
// the same input at the same frames, so the run reaches the same state.
//
// The file: "SSREPLAY", the format version, the header, then one tagged record per input event
// and one per frame end, then a trailer with the frame count, the autoplay bot's stuck count
// (the bot does not play in a replay: the recorded touches do) and an FNV-1a checksum of every
// byte before it. Numbers are little-endian; counts are LEB128 varints.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/AdNetworkSettings.h"
#include "engine/core/Math.h"
#include "engine/input/InputTap.h"

namespace engine {
class Runtime;
}

namespace app {

struct Options;

inline constexpr uint32_t ReplayFormatVersion = 1;

// What shapes a run besides its input; a replay takes all of it from its file.
struct ReplayHeader {
    uint64_t seed = 1;
    std::string contentDigest;
    std::string savesDigest;  // the data folder as the run found it (saves and settings)
    std::optional<int> scene;
    bool autoplay = false;
    bool debug = false;
    bool windowed = false;  // recorded in the window: variable frame time, the bot's label shown
    float headlessFrameSeconds = 1.0f / 60.0f;
    engine::ads::AdNetworkOverrides ads;
};

// Writes a replay as the run goes. Install it with InputTap::SetRecorder.
class ReplayRecorder final : public engine::InputRecorder {
public:
    // nullptr, with `error` saying why, when the file cannot be created.
    static std::unique_ptr<ReplayRecorder> Create(const std::string& path,
                                                  const ReplayHeader& header, std::string& error);
    ~ReplayRecorder() override;

    void Record(const engine::InputEvent& event) override;
    // The frame about to run, after its input: its frame time and the screen size it sees.
    void EndFrame(float delta, engine::Vector2 screenSize);
    // Writes the trailer and closes the file; false, with `error`, when any write failed.
    bool Finish(int64_t botStuck, std::string& error);

private:
    ReplayRecorder(std::FILE* file, std::string path);
    void Put(const std::vector<uint8_t>& bytes);

    std::FILE* file;
    std::string path;
    uint64_t checksum;
    uint64_t frames = 0;
    std::optional<uint32_t> lastDelta;  // bits of the last frame time written
    int32_t width = -1;
    int32_t height = -1;
    bool failed = false;
};

// A replay read and checked whole before it plays.
class ReplayPlayer {
public:
    // nullptr, with `error` naming the file and what is wrong with it, when it cannot be read,
    // is not a replay, has another format version, or is damaged or truncated.
    static std::unique_ptr<ReplayPlayer> Open(const std::string& path, std::string& error);

    const ReplayHeader& Header() const { return header; }
    int64_t FrameCount() const { return frameCount; }
    // What the autoplay bot counted as stuck in the recorded run.
    int64_t BotStuck() const { return botStuck; }

    // Feeds the next frame's input through the tap and sets its screen size and `delta`;
    // false once every frame has played.
    bool ApplyNextFrame(float& delta);

private:
    ReplayPlayer() = default;

    ReplayHeader header;
    std::vector<uint8_t> bytes;
    size_t firstFrame = 0;  // where the records start
    size_t at = 0;          // the next record to play
    int64_t frameCount = 0;
    int64_t botStuck = 0;
    int64_t played = 0;
    float delta = 0.0f;
    int32_t width = 540;
    int32_t height = 960;
};

// A run's recording or replay, as the frame loop sees it. With neither flag it does nothing.
class ReplaySession {
public:
    ReplaySession() = default;
    ~ReplaySession();  // the tap forgets this run's recorder and replay
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Reads --replay's file and puts its seed and flags into `options`; false (logged) when it
    // cannot be played.
    bool Load(Options& options);
    // Once the content is known and the run about to start: stops (false, logged) on a replay
    // of other content, creates --record's file and installs either in the tap.
    bool Start(const Options& options, const std::string& contentDirectory);

    const ReplayPlayer* Replay() const { return player.get(); }
    // Input that reaches the game from now until EndInput is the run's: recorded, or replaced.
    void OpenInput();
    // Ends the frame's input: records it with `delta`, or feeds the replay's and takes its
    // frame time. False once the replay has played every frame.
    bool EndInput(float& delta);
    // Completes the recording with the bot's stuck count; false (logged) when it could not be
    // written whole.
    bool Finish(int64_t botStuck);

private:
    std::string replayPath;
    std::unique_ptr<ReplayPlayer> player;
    std::unique_ptr<ReplayRecorder> recorder;
};

// The header a run recorded with `options` writes.
ReplayHeader HeaderFor(const Options& options, std::string contentDigest, std::string savesDigest);
// Puts the replay's seed, scene, autoplay, debug and advert settings into `options`.
void UseReplayHeader(const ReplayHeader& header, Options& options);
// Empty when the replay starts from the saves it was recorded on; otherwise the warning.
std::string CheckReplaySaves(const std::string& path, const ReplayHeader& header,
                             const std::string& savesDigest);
// Empty when the replay's content is this content; otherwise the error to stop on.
std::string CheckReplayContent(const std::string& path, const ReplayHeader& header,
                               const std::string& contentDigest);
// Empty when the command line may go with --replay; otherwise why not.
std::string ReplayFlagConflict(const std::vector<std::string>& arguments);

// The app's own feeds, through the tap so they are recorded and replayed like any input: the
// app going to the background (touches dropped, the pause hook) or coming back, and an
// advert card closed by the run.
void SendAppPause(engine::Runtime& runtime, bool paused);
void CloseAdvertCard();

}  // namespace app
