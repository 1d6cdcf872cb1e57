/*
 * Turns a run's input into a tagged byte stream on disk and feeds such a stream back frame by
 * frame. ReplaySession drives both sides in a fixed order: Load, Start, then OpenInput and
 * EndInput around each frame's input, and Finish at the end. When recording, events reach
 * ReplayRecorder through the input tap and EndFrame closes each frame's group. When replaying,
 * ReplayPlayer::Open checks the whole file first, and ApplyNextFrame then hands out one group per
 * call. Out and In are the two halves of one byte format, so a change to one must be matched in
 * the other and in ReplayFormatVersion.
 */
#include "app/Replay.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/CommandLine.h"
#include "engine/ads/AdOverlay.h"
#include "engine/content/ContentDigest.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Ui.h"

namespace app {

namespace {

constexpr char Magic[] = "SSREPLAY";
// Leaves out the terminating zero, which is not written, so the eight letters take eight bytes.
constexpr size_t MagicSize = sizeof Magic - 1;
constexpr size_t ChecksumSize = 8;
// The standard 64-bit FNV-1a starting value and prime. The recorder and Open must start from the
// same value or no checksum would match.
constexpr uint64_t FnvOffset = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;
constexpr size_t MaxNameBytes = 256;  // a button name; longer means the file is damaged
// Open refuses a larger width or height as damage, which also keeps the later casts to int32_t in
// range.
constexpr int32_t MaxScreenSide = 16384;

// Record tags, one byte each.
enum Tag : uint8_t {
    // These letters are the file format itself: changing or reusing one makes recorded files read
    // wrongly unless ReplayFormatVersion changes too.
    FrameSameDelta = 'F',  // a frame ends; same frame time as the last
    FrameNewDelta = 'D',   // f32: a frame ends with this frame time
    ScreenSize = 'S',      // varint width, height: from this frame on
    PointerTag = 'P',      // u8 kind, zigzag id, f32 x, f32 y
    KeyTag = 'K',          // u8 key, u8 down
    JoystickTag = 'J',     // f32 x, f32 y
    ClearJoystickTag = 'j',
    ScriptedAxesTag = 'A',  // f32 x, f32 y
    ClearScriptedAxesTag = 'a',
    PressButtonTag = 'B',    // string name, u8 hold
    ReleaseButtonTag = 'R',  // string name
    AppPauseTag = 'Z',       // u8 paused
    CloseAdvertTag = 'X',
    EndTag = 'E',  // varint frame count, varint bot stuck count, then the checksum
};

// Header flag bits.
constexpr uint8_t HasScene = 1;
// Each flag is its own bit, so a run with a scene and debug writes 1 | 4 = 5.
constexpr uint8_t Autoplay = 2;
constexpr uint8_t Debug = 4;
constexpr uint8_t Windowed = 8;

// Takes the running hash, so hashing a file piece by piece gives the same result as hashing it at
// once. Put relies on this: it hashes each buffer as it goes, while Open hashes the whole body in
// one call. The multiplication wraps modulo 2^64, as FNV expects.
uint64_t Fnv(uint64_t hash, const uint8_t* data, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        hash ^= data[index];
        hash *= FnvPrime;
    }
    return hash;
}

// ---- Writing --------------------------------------------------------------------------------

struct Out {
    std::vector<uint8_t> bytes;
    void U8(uint8_t value) { bytes.push_back(value); }
    // Writes seven bits per byte, lowest first, with the top bit set on every byte but the last.
    // 300 becomes 0xAC 0x02: the low seven bits 0x2C with the top bit added, then the remaining 2.
    // Zero still takes one byte.
    void Varint(uint64_t value) {
        while (value >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(value | 0x80));
            value >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
    // Zigzag coding puts the sign in the lowest bit, so small negative numbers stay short: 0, -1,
    // 1, -2 become 0, 1, 2, 3. Without it, -1 would take ten varint bytes.
    void Signed(int64_t value) {
        Varint((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
    }
    void U32(uint32_t value) {
        // Shifting fixes the byte order as little-endian whatever the machine's own order is.
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    // Stores the exact bits, so the value played back is identical to the recorded one, with no
    // rounding through text.
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
    void Text(std::string_view text) {
        Varint(text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
};

// ---- Reading --------------------------------------------------------------------------------

// Bounds-checked; once a read fails the reader stays failed.
struct In {
    // A reference, not a copy: the buffer must outlive the reader.
    const std::vector<uint8_t>& bytes;
    size_t at;
    // One past the last readable byte. Open first sets it to the file's size, then pulls it back
    // to where the checksum starts.
    size_t end;
    bool failed = false;

    // Checks that count bytes remain but does not advance; the caller moves `at`. Comparing
    // against end - at, which cannot wrap while `at` is no greater than `end`, avoids the overflow
    // that at + count could have with a huge count.
    bool Take(size_t count) {
        if (failed || end - at < count) {
            failed = true;
            return false;
        }
        return true;
    }
    // Returns 0 on failure, which is also a valid byte, so callers must look at `failed` before
    // trusting the value.
    uint8_t U8() {
        if (!Take(1)) {
            return 0;
        }
        return bytes[at++];
    }
    uint64_t Varint() {
        uint64_t value = 0;
        // Shifts run from 0 to 63, so at most ten bytes are read. A tenth byte that still has its
        // top bit set ends the loop and fails the reader.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t byte = U8();
            if (failed) {
                return 0;
            }
            value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        failed = true;  // longer than any 64-bit number
        return 0;
    }
    int64_t Signed() {
        const uint64_t value = Varint();
        // Undoes the zigzag: the lowest bit chooses between XOR with 0 and XOR with -1. 3 gives 1
        // ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
        return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
    }
    uint32_t U32() {
        if (!Take(4)) {
            return 0;
        }
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= static_cast<uint32_t>(bytes[at++]) << shift;
        }
        return value;
    }
    float F32() { return std::bit_cast<float>(U32()); }
    bool Bool() {
        const uint8_t value = U8();
        // Only 0 and 1 are ever written, so another value marks the record as damaged. Earlier
        // failures are kept.
        failed = failed || value > 1;
        return value == 1;
    }
    std::string Text() {
        const uint64_t size = Varint();
        // Tested on the full 64-bit size, before it is narrowed to size_t or used to allocate. The
        // digests in the header are read through here too, so the limit also holds for them.
        if (size > MaxNameBytes) {
            failed = true;
        }
        if (failed || !Take(static_cast<size_t>(size))) {
            return {};
        }
        std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += static_cast<size_t>(size);
        return text;
    }
};

// The advert overrides, as a mask of which are set and then their values.
void WriteAds(Out& out, const engine::ads::AdNetworkOverrides& ads) {
    // The position in this array is the bit number in the mask, so the order must stay the same as
    // in ReadAds. Seven floats use bits 0 to 6, which leaves bit 7 for `offline`.
    const std::optional<float>* floats[] = {&ads.fill,        &ads.latencyMin,   &ads.latencyMax,
                                            &ads.displayFail, &ads.interstitial, &ads.rewarded,
                                            &ads.appOpen};
    uint8_t mask = ads.offline ? 0x80 : 0;
    for (size_t index = 0; index < std::size(floats); ++index) {
        mask |= floats[index]->has_value() ? static_cast<uint8_t>(1u << index) : 0;
    }
    // The mask goes first because it tells the reader which values follow. With only `fill` and
    // `rewarded` set it is 1 | 32 = 33, followed by two floats, nine bytes in all.
    out.U8(mask);
    for (const std::optional<float>* value : floats) {
        if (value->has_value()) {
            out.F32(**value);
        }
    }
    if (ads.offline) {
        out.U8(*ads.offline ? 1 : 0);
    }
}

// Mirrors WriteAds. Overrides whose bit is clear are left untouched, so an unset one stays
// distinct from one set to 0.
void ReadAds(In& in, engine::ads::AdNetworkOverrides& ads) {
    std::optional<float>* floats[] = {&ads.fill,        &ads.latencyMin,   &ads.latencyMax,
                                      &ads.displayFail, &ads.interstitial, &ads.rewarded,
                                      &ads.appOpen};
    const uint8_t mask = in.U8();
    for (size_t index = 0; index < std::size(floats); ++index) {
        if ((mask & (1u << index)) != 0) {
            *floats[index] = in.F32();
        }
    }
    if ((mask & 0x80) != 0) {
        ads.offline = in.Bool();
    }
}

// One input record; false (the reader failed) on a value no writer makes.
bool ReadEvent(In& in, uint8_t tag, engine::InputEvent& event) {
    using Kind = engine::InputEvent::Kind;
    switch (tag) {
        case PointerTag: {
            event = engine::InputEvent::Of(Kind::Pointer);
            const uint8_t kind = in.U8();
            // Accepts every value up to Up, so Up has to stay the highest kind; one added after it
            // would be refused here. A failed read gives 0 and passes this test, and the check of
            // in.failed at the end of the case catches it.
            if (kind > static_cast<uint8_t>(engine::PointerEvent::Kind::Up)) {
                return false;
            }
            event.pointer.kind = static_cast<engine::PointerEvent::Kind>(kind);
            const int64_t id = in.Signed();
            // Pointer ids from -1 to 1000 are accepted, so the narrowing to int below cannot
            // change the value.
            if (id < -1 || id > 1000) {
                return false;
            }
            event.pointer.pointerId = static_cast<int>(id);
            event.pointer.position.x = in.F32();
            event.pointer.position.y = in.F32();
            return !in.failed;
        }
        case KeyTag: {
            event = engine::InputEvent::Of(Kind::Key);
            const uint8_t key = in.U8();
            // Checked before the cast, so no key outside the engine's range reaches Input.
            if (key >= engine::KeyCount) {
                return false;
            }
            event.key = static_cast<engine::Key>(key);
            event.flag = in.Bool();
            return !in.failed;
        }
        case JoystickTag:
        case ScriptedAxesTag:
            // Both records have the same layout and differ only in their tag, as in Record.
            event =
                engine::InputEvent::Of(tag == JoystickTag ? Kind::Joystick : Kind::ScriptedAxes);
            event.axes.x = in.F32();
            event.axes.y = in.F32();
            return !in.failed;
        case ClearJoystickTag:
            event = engine::InputEvent::Of(Kind::ClearJoystick);
            return true;
        case ClearScriptedAxesTag:
            event = engine::InputEvent::Of(Kind::ClearScriptedAxes);
            return true;
        case PressButtonTag:
            event = engine::InputEvent::Of(Kind::PressButton);
            event.name = in.Text();
            event.flag = in.Bool();
            return !in.failed;
        case ReleaseButtonTag:
            event = engine::InputEvent::Of(Kind::ReleaseButton);
            event.name = in.Text();
            return !in.failed;
        case AppPauseTag:
            event = engine::InputEvent::Of(Kind::AppPause);
            event.flag = in.Bool();
            return !in.failed;
        case CloseAdvertTag:
            event = engine::InputEvent::Of(Kind::CloseAdvert);
            return true;
        default:
            // Frame ends, screen sizes and the trailer also have tags, but the callers handle
            // those before coming here.
            return false;
    }
}

// Feeds one recorded event as the live source did.
void Apply(const engine::InputEvent& event) {
    using Kind = engine::InputEvent::Kind;
    // Held until the function returns, so every feed below runs inside it, including SendAppPause
    // and CloseAdvertCard, which act only when the tap admits their event.
    const engine::InputReplayScope fromReplay;
    switch (event.kind) {
        case Kind::Pointer:
            engine::Ui::HandlePointer(event.pointer);
            break;
        case Kind::Key:
            engine::Input::SetKeyDown(event.key, event.flag);
            break;
        case Kind::Joystick:
            engine::Input::SetJoystick(event.axes);
            break;
        case Kind::ClearJoystick:
            engine::Input::ClearJoystick();
            break;
        case Kind::ScriptedAxes:
            engine::Input::SetScriptedAxes(event.axes);
            break;
        case Kind::ClearScriptedAxes:
            engine::Input::ClearScriptedAxes();
            break;
        case Kind::PressButton:
            engine::Input::PressScriptedButton(event.name, event.flag);
            break;
        case Kind::ReleaseButton:
            engine::Input::ReleaseScriptedButton(event.name);
            break;
        case Kind::AppPause:
            SendAppPause(engine::Runtime::Current(), event.flag);
            break;
        case Kind::CloseAdvert:
            CloseAdvertCard();
            break;
    }
}

}  // namespace

// ---- Recorder -------------------------------------------------------------------------------

std::unique_ptr<ReplayRecorder> ReplayRecorder::Create(const std::string& path,
                                                       const ReplayHeader& header,
                                                       std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "Cannot write the replay " + path + ": " + std::strerror(errno) +
                ". Give --record a file in a folder you can write to.";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used. From here the recorder owns
    // the file and closes it.
    std::unique_ptr<ReplayRecorder> recorder(new ReplayRecorder(file, path));
    Out out;
    out.bytes.assign(Magic, Magic + MagicSize);
    out.Varint(ReplayFormatVersion);
    out.Varint(header.seed);
    out.Text(header.contentDigest);
    out.Text(header.savesDigest);
    // The scene needs its own flag because 0 is a real build index: the number below is written
    // either way and counts only when HasScene is set.
    out.U8(static_cast<uint8_t>((header.scene ? HasScene : 0) | (header.autoplay ? Autoplay : 0) |
                                (header.debug ? Debug : 0) | (header.windowed ? Windowed : 0)));
    out.Signed(header.scene.value_or(0));
    out.F32(header.headlessFrameSeconds);
    WriteAds(out, header.ads);
    // A failed write of the header is not reported by Create; it is remembered and makes Finish
    // fail.
    recorder->Put(out.bytes);
    return recorder;
}

// The checksum covers every byte from the first magic letter on, so it starts here, before the
// header is written.
ReplayRecorder::ReplayRecorder(std::FILE* file, std::string path)
    : file(file), path(std::move(path)), checksum(FnvOffset) {}

// The file is still open only when Finish did not run. It is then closed without a trailer or
// checksum, so Open refuses it.
ReplayRecorder::~ReplayRecorder() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

// Every byte except the checksum itself must go through here, or the checksum would not match.
// After one failed write nothing more is written, since a file with a gap is useless, and Finish
// reports the failure.
void ReplayRecorder::Put(const std::vector<uint8_t>& bytes) {
    checksum = Fnv(checksum, bytes.data(), bytes.size());
    if (!failed && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        failed = true;
    }
}

// Builds the whole record in memory and writes it with one Put. The fields must keep the order in
// which ReadEvent takes them.
void ReplayRecorder::Record(const engine::InputEvent& event) {
    using Kind = engine::InputEvent::Kind;
    Out out;
    switch (event.kind) {
        case Kind::Pointer:
            out.U8(PointerTag);
            out.U8(static_cast<uint8_t>(event.pointer.kind));
            out.Signed(event.pointer.pointerId);
            out.F32(event.pointer.position.x);
            out.F32(event.pointer.position.y);
            break;
        case Kind::Key:
            out.U8(KeyTag);
            out.U8(static_cast<uint8_t>(event.key));
            out.U8(event.flag ? 1 : 0);
            break;
        case Kind::Joystick:
        case Kind::ScriptedAxes:
            out.U8(event.kind == Kind::Joystick ? JoystickTag : ScriptedAxesTag);
            out.F32(event.axes.x);
            out.F32(event.axes.y);
            break;
        case Kind::ClearJoystick:
            out.U8(ClearJoystickTag);
            break;
        case Kind::ClearScriptedAxes:
            out.U8(ClearScriptedAxesTag);
            break;
        case Kind::PressButton:
        case Kind::ReleaseButton:
            out.U8(event.kind == Kind::PressButton ? PressButtonTag : ReleaseButtonTag);
            // Cut to the longest name In::Text accepts; a longer one would make Open refuse the
            // whole file.
            out.Text(event.name.substr(0, MaxNameBytes));
            if (event.kind == Kind::PressButton) {
                out.U8(event.flag ? 1 : 0);
            }
            break;
        case Kind::AppPause:
            out.U8(AppPauseTag);
            out.U8(event.flag ? 1 : 0);
            break;
        case Kind::CloseAdvert:
            out.U8(CloseAdvertTag);
            break;
    }
    Put(out.bytes);
}

// Closes the group of events recorded since the previous call. A size record, if needed, goes
// before the frame tag, because ApplyNextFrame stops reading at that tag.
void ReplayRecorder::EndFrame(float delta, engine::Vector2 screenSize) {
    Out out;
    const int32_t newWidth = static_cast<int32_t>(screenSize.x);
    const int32_t newHeight = static_cast<int32_t>(screenSize.y);
    // Both sides start at -1, so the first frame writes its size; later ones do so only on a
    // change. 540 by 960 takes five bytes: the tag and two for each varint.
    if (newWidth != width || newHeight != height) {
        width = newWidth;
        height = newHeight;
        out.U8(ScreenSize);
        out.Varint(static_cast<uint64_t>(std::max(width, 1)));
        out.Varint(static_cast<uint64_t>(std::max(height, 1)));
    }
    const uint32_t bits = std::bit_cast<uint32_t>(delta);
    // Compares bits, not floats, so only an identical frame time is shortened. lastDelta starts
    // empty, which makes the first frame write its time in full. At a steady frame time, 600
    // frames take 5 + 599 = 604 bytes before input and sizes.
    if (lastDelta == bits) {
        out.U8(FrameSameDelta);
    } else {
        out.U8(FrameNewDelta);
        out.F32(delta);
        lastDelta = bits;
    }
    ++frames;
    Put(out.bytes);
}

// Must come last and only once: it closes the file, and a later Record or EndFrame would have
// nothing to write to.
bool ReplayRecorder::Finish(int64_t botStuck, std::string& error) {
    Out out;
    out.U8(EndTag);
    out.Varint(frames);
    // A negative count becomes 0; cast directly, -1 would turn into a huge number that Open
    // rejects as larger than the frame count.
    out.Varint(static_cast<uint64_t>(std::max<int64_t>(botStuck, 0)));
    Put(out.bytes);
    // Written past Put, because the checksum covers only the bytes before it.
    Out sum;
    for (int shift = 0; shift < 64; shift += 8) {
        sum.U8(static_cast<uint8_t>(checksum >> shift));
    }
    if (!failed && std::fwrite(sum.bytes.data(), 1, sum.bytes.size(), file) != sum.bytes.size()) {
        failed = true;
    }
    // fclose stands first so that it runs even after an earlier failure. Its own result matters
    // because buffered bytes may reach the disk only now.
    failed = (std::fclose(file) != 0) || failed;
    file = nullptr;
    if (failed) {
        error = "The replay " + path + " could not be written whole (" + std::strerror(errno) +
                "): it will not play back. Record it again with room on the disk.";
        return false;
    }
    return true;
}

// ---- Player ---------------------------------------------------------------------------------

std::unique_ptr<ReplayPlayer> ReplayPlayer::Open(const std::string& path, std::string& error) {
    std::unique_ptr<ReplayPlayer> player(new ReplayPlayer());
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "Cannot read the replay " + path + ": " + std::strerror(errno) + ".";
        return nullptr;
    }
    player->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const std::vector<uint8_t>& bytes = player->bytes;
    // The size is tested first so that memcmp never reads past a short file.
    if (bytes.size() < MagicSize || std::memcmp(bytes.data(), Magic, MagicSize) != 0) {
        error = path + " is not a replay of this game (it does not start with " + Magic +
                "): give --replay a file written by --record.";
        return nullptr;
    }
    In in{bytes, MagicSize, bytes.size()};
    const uint64_t version = in.Varint();
    // The version is compared before the checksum, so a file in another format gets this message
    // instead of being called damaged. If the varint itself could not be read, the check below
    // reports it.
    if (!in.failed && version != ReplayFormatVersion) {
        error = path + " is a replay of format version " + std::to_string(version) +
                "; this game plays version " + std::to_string(ReplayFormatVersion) +
                ". Record it again with this game.";
        return nullptr;
    }
    const std::string truncated = path +
                                  " is truncated or damaged (it ends early or its checksum does "
                                  "not match): record it again.";
    // Guarantees room for the checksum, so the subtraction below cannot wrap and the reader's
    // position is not past the body's end.
    if (in.failed || bytes.size() < in.at + ChecksumSize) {
        error = truncated;
        return nullptr;
    }
    const size_t body = bytes.size() - ChecksumSize;
    uint64_t stored = 0;
    for (size_t index = 0; index < ChecksumSize; ++index) {
        stored |= static_cast<uint64_t>(bytes[body + index]) << (8 * index);
    }
    if (Fnv(FnvOffset, bytes.data(), body) != stored) {
        error = truncated;
        return nullptr;
    }

    // From here the checksum bytes are out of reach, so a record that runs into them counts as cut
    // short.
    in.end = body;
    ReplayHeader& header = player->header;
    header.seed = in.Varint();
    header.contentDigest = in.Text();
    header.savesDigest = in.Text();
    const uint8_t flags = in.U8();
    const int64_t scene = in.Signed();
    if ((flags & HasScene) != 0) {
        // Limits the index to 0 through 1048576, so the cast to int is exact.
        header.scene = static_cast<int>(std::clamp<int64_t>(scene, 0, 1 << 20));
    }
    header.autoplay = (flags & Autoplay) != 0;
    header.debug = (flags & Debug) != 0;
    header.windowed = (flags & Windowed) != 0;
    header.headlessFrameSeconds = in.F32();
    ReadAds(in, header.ads);
    // Header reads are not checked one by one: the reader stays failed, so the first tag read
    // below returns the error.
    player->firstFrame = in.at;

    // Every record must read before the run starts, so a bad one never stops it half way.
    auto damaged = [&](size_t offset) {
        error = path + " is damaged at byte " + std::to_string(offset) +
                " (a record no recording writes): record it again.";
        return nullptr;
    };
    int64_t frames = 0;
    engine::InputEvent event;
    while (true) {
        // Kept so that the message can name where the bad record begins, not where reading
        // stopped.
        const size_t recordAt = in.at;
        const uint8_t tag = in.U8();
        if (in.failed) {
            error = truncated;
            return nullptr;
        }
        if (tag == EndTag) {
            const uint64_t count = in.Varint();
            const uint64_t stuck = in.Varint();
            // The trailer must end exactly where the checksum starts and agree with the frames
            // counted here. The bot cannot have been stuck for more frames than were run.
            if (in.failed || in.at != in.end || count != static_cast<uint64_t>(frames) ||
                stuck > static_cast<uint64_t>(frames)) {
                return damaged(recordAt);
            }
            player->botStuck = static_cast<int64_t>(stuck);
            break;
        }
        if (tag == FrameSameDelta || tag == FrameNewDelta) {
            const float delta = tag == FrameNewDelta ? in.F32() : 0.0f;
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too. A repeated frame time before any frame has nothing to repeat, so it is refused
            // as well.
            if (in.failed || (tag == FrameNewDelta && !(delta >= 0.0f && delta <= 1.0f)) ||
                (tag == FrameSameDelta && frames == 0)) {
                return damaged(recordAt);
            }
            ++frames;
        } else if (tag == ScreenSize) {
            const uint64_t width = in.Varint();
            const uint64_t height = in.Varint();
            if (in.failed || width == 0 || height == 0 || width > MaxScreenSide ||
                height > MaxScreenSide) {
                return damaged(recordAt);
            }
        } else if (!ReadEvent(in, tag, event)) {
            return damaged(recordAt);
        }
    }
    player->frameCount = frames;
    // The pass above only checked the records; playing starts again from the first one.
    player->at = player->firstFrame;
    player->delta = header.headlessFrameSeconds;
    return player;
}

// Applies events until it meets a frame tag, which ends the group. On the last call, when no
// frames are left, frameDelta is not touched. Events recorded after the last frame end belong to
// no frame and are not applied.
bool ReplayPlayer::ApplyNextFrame(float& frameDelta) {
    if (played >= frameCount) {
        return false;
    }
    // Checked whole when opened: every read here succeeds.
    In in{bytes, at, bytes.size() - ChecksumSize};
    engine::InputEvent event;
    while (true) {
        const uint8_t tag = in.U8();
        if (tag == FrameSameDelta || tag == FrameNewDelta) {
            if (tag == FrameNewDelta) {
                // Stored in the member because a FrameSameDelta record carries no time and reuses
                // this one on later calls.
                delta = in.F32();
            }
            break;
        }
        if (tag == ScreenSize) {
            width = static_cast<int32_t>(in.Varint());
            height = static_cast<int32_t>(in.Varint());
        } else if (ReadEvent(in, tag, event)) {
            Apply(event);
        }
    }
    at = in.at;
    ++played;
    // Set on every frame from the members, since the file holds a size only when it changed. The
    // events above were handled under the size set before this call.
    engine::Ui::SetScreenSize(width, height);
    frameDelta = delta;
    return true;
}

// ---- Options --------------------------------------------------------------------------------

ReplayHeader HeaderFor(const Options& options, std::string contentDigest, std::string savesDigest) {
    ReplayHeader header;
    header.savesDigest = std::move(savesDigest);
    header.seed = options.seed;
    header.contentDigest = std::move(contentDigest);
    header.scene = options.scene;
    header.autoplay = options.autoplay;
    header.debug = options.debug;
    header.windowed = !options.headless;
    header.ads = options.ads;
    return header;
}

// Overwrites these options even where the header holds no value, so the scene can become unset.
// The digests and the windowed flag have no place in Options and stay available through Header().
void UseReplayHeader(const ReplayHeader& header, Options& options) {
    options.seed = header.seed;
    options.scene = header.scene;
    options.autoplay = header.autoplay;
    options.debug = header.debug;
    options.ads = header.ads;
}

// Start only warns on this mismatch and goes on, unlike a mismatch of content.
std::string CheckReplaySaves(const std::string& path, const ReplayHeader& header,
                             const std::string& savesDigest) {
    if (header.savesDigest == savesDigest) {
        return {};
    }
    return "The replay " + path + " was recorded on other saves (digest " + header.savesDigest +
           ", this data folder " + savesDigest +
           "): it may not reach the same state. Replay it on a copy of the data folder it was "
           "recorded on (a fresh one, if it was).";
}

std::string CheckReplayContent(const std::string& path, const ReplayHeader& header,
                               const std::string& contentDigest) {
    if (header.contentDigest == contentDigest) {
        return {};
    }
    return "The replay " + path + " was recorded against other content (digest " +
           header.contentDigest + ", this content " + contentDigest +
           "): it would drift. Play it with the content it was recorded with (--content DIR).";
}

// Matches whole arguments exactly and names the first conflicting one in command line order.
std::string ReplayFlagConflict(const std::vector<std::string>& arguments) {
    for (const std::string& flag : arguments) {
        for (const char* fromFile :
             {"--seed", "--scene", "--autoplay", "--ads", "--debug", "--frames", "--seconds",
              "--record", "--check-content", "--script"}) {
            if (flag == fromFile) {
                return "--replay takes the seed, scene, --ads, --debug, --autoplay, the run's "
                       "length and its input from its file: drop " +
                       flag;
            }
        }
    }
    return {};
}

// ---- Session --------------------------------------------------------------------------------

ReplaySession::~ReplaySession() {
    // The body runs before the members are destroyed, so the tap lets go of the recorder while it
    // still exists.
    engine::InputTap::SetRecorder(nullptr);
    engine::InputTap::SetReplaying(false);
    engine::InputTap::SetBetweenFrames(false);
}

// Must run before the options are used to set up the run, because it replaces the seed, scene and
// other settings with those from the file.
bool ReplaySession::Load(Options& options) {
    if (options.replay.empty()) {
        return true;
    }
    std::string error;
    player = ReplayPlayer::Open(options.replay, error);
    if (!player) {
        engine::Log::Error(error);
        return false;
    }
    replayPath = options.replay;
    UseReplayHeader(player->Header(), options);
    return true;
}

bool ReplaySession::Start(const Options& options, const std::string& contentDirectory) {
    if (!player && options.record.empty()) {
        return true;
    }
    // Both digests are taken before the recorder creates its file, so a new recording placed in
    // either folder does not count towards them.
    const std::string digest = engine::ContentDigest(contentDirectory);
    // The lock file only marks this run; every other file is a save, a backup or the settings.
    const std::string saves = engine::ContentDigest(engine::DataFolder::Path(), "stackserve.lock");
    if (player) {
        if (const std::string error = CheckReplayContent(replayPath, player->Header(), digest);
            !error.empty()) {
            engine::Log::Error(error);
            return false;
        }
        if (const std::string warning = CheckReplaySaves(replayPath, player->Header(), saves);
            !warning.empty()) {
            engine::Log::Warning(warning);
        }
        // Switched on only after the content check has passed, so a refused replay leaves the tap
        // as it was.
        engine::InputTap::SetReplaying(true);
        return true;
    }
    std::string error;
    recorder = ReplayRecorder::Create(options.record, HeaderFor(options, digest, saves), error);
    if (!recorder) {
        engine::Log::Error(error);
        return false;
    }
    engine::InputTap::SetRecorder(recorder.get());
    return true;
}

void ReplaySession::OpenInput() {
    engine::InputTap::SetBetweenFrames(true);
}

// Takes `delta` as input when recording and overwrites it when replaying; with neither it stays as
// given. The tap's window closes last, so replayed events are still fed between frames.
bool ReplaySession::EndInput(float& delta) {
    bool more = true;
    if (player) {
        more = player->ApplyNextFrame(delta);
    } else if (recorder) {
        recorder->EndFrame(delta, engine::Ui::ScreenSize());
    }
    engine::InputTap::SetBetweenFrames(false);
    return more;
}

bool ReplaySession::Finish(int64_t botStuck) {
    // Detached first, so that no event can reach the recorder once its trailer is written and it
    // is destroyed below.
    engine::InputTap::SetRecorder(nullptr);
    engine::InputTap::SetReplaying(false);
    if (!recorder) {
        return true;
    }
    std::string error;
    const bool written = recorder->Finish(botStuck, error);
    recorder.reset();
    if (!written) {
        engine::Log::Error(error);
    }
    return written;
}

// ---- The app's own feeds ----------------------------------------------------------------------

void SendAppPause(engine::Runtime& runtime, bool paused) {
    engine::InputEvent event = engine::InputEvent::Of(engine::InputEvent::Kind::AppPause);
    event.flag = paused;
    const engine::InputTapScope tap(event);
    // The tap decides whether the pause goes through. If it does not, neither the touches nor the
    // runtime change.
    if (!tap.Admitted()) {
        return;
    }
    // Touches are dropped before the pause hook runs. Replaying the single AppPause record comes
    // back through this function and so repeats both steps.
    if (paused) {
        engine::Ui::CancelPointers();
    }
    runtime.SendApplicationPause(paused);
}

void CloseAdvertCard() {
    const engine::InputTapScope tap(engine::InputEvent::Of(engine::InputEvent::Kind::CloseAdvert));
    // Apply calls this function as well, so a replayed closing passes the same check as a live
    // one.
    if (tap.Admitted()) {
        engine::ads::AdOverlay::Get().Close();
    }
}

}  // namespace app
