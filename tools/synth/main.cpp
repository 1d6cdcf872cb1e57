// synth OUTDIR: writes every built-in audio clip to OUTDIR/<Name>.wav so a person can listen
// to them, and prints each clip's length, time to make, peak and loudness (and, for music, how
// well the loop point joins).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioClip.h"

namespace {

// Writes the low `bytes` bytes of the value, lowest first, whatever the machine's own byte order:
// 36 in four bytes comes out as 24 00 00 00 in hex. Higher bytes are dropped, and `bytes` must not
// exceed 4, the width of the value.
void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// A canonical 16-bit PCM WAV file.
bool WriteWav(const engine::AudioClip& clip, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        return false;
    }
    const uint32_t channels = static_cast<uint32_t>(clip.Channels());
    // Samples() counts every channel's samples, so the channel count is not multiplied in again;
    // each sample takes two bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(clip.Samples().size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 36 of them
    // count, plus the samples.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);  // PCM
    PutLittleEndian(out, channels, 2);
    PutLittleEndian(out, engine::AudioClip::SampleRate, 4);
    // Bytes per second, then bytes per frame: a stereo frame is 2 * 2 = 4 bytes. Both must agree
    // with the channel count and sample width written around them.
    PutLittleEndian(out, engine::AudioClip::SampleRate * channels * 2, 4);
    PutLittleEndian(out, channels * 2, 2);
    PutLittleEndian(out, 16, 2);
    out.write("data", 4);
    PutLittleEndian(out, dataBytes, 4);
    for (int16_t sample : clip.Samples()) {
        // The cast keeps the two's complement bits, so -2 becomes 0xFFFE and is stored as FE FF.
        PutLittleEndian(out, static_cast<uint16_t>(sample), 2);
    }
    // A stream that has failed stays failed, so one check here stands for all the writes above.
    return static_cast<bool>(out);
}

// Full scale, 1.0, gives 0 dB and half of it about -6.02. The floor keeps silence finite, at -180
// dB, where the logarithm of zero would be minus infinity.
double ToDecibels(double level) {
    return 20.0 * std::log10(std::max(level, 1e-9));
}

void PrintStatistics(const engine::AudioClip& clip, double madeInSeconds) {
    const auto& samples = clip.Samples();
    const size_t channels = static_cast<size_t>(clip.Channels());
    const size_t frames = clip.FrameCount();
    double peak = 0.0, sumSquares = 0.0;
    for (int16_t sample : samples) {
        // Dividing by 32768 maps the lowest sample, -32768, to exactly -1, so the peak never
        // passes 0 dBFS.
        const double value = sample / 32768.0;
        peak = std::max(peak, std::abs(value));
        sumSquares += value * value;
    }
    // The divisor is at least 1, so an empty clip gives an rms of 0 instead of dividing zero by
    // zero.
    const double rms = std::sqrt(sumSquares / std::max<size_t>(samples.size(), 1));
    std::printf("%-18s %7.3f s  made in %5.1f ms  peak %6.2f dBFS  rms %6.2f dBFS",
                clip.Name().c_str(), clip.Length(), madeInSeconds * 1000.0, ToDecibels(peak),
                ToDecibels(rms));
    // rfind from position 0 can only match at the start, which makes this a prefix test. The
    // slopes below read the last two frames and the first two.
    if (clip.Name().rfind("Music", 0) == 0 && frames > 2) {
        // The join from the last frame to the first, against the typical step between frames.
        double meanStep = 0.0, worstJump = 0.0, worstBend = 0.0;
        for (size_t channel = 0; channel < channels; ++channel) {
            // Channels are interleaved: in stereo, frame 3 of channel 1 is sample 3 * 2 + 1 = 7.
            auto at = [&](size_t frame) { return samples[frame * channels + channel] / 32768.0; };
            for (size_t i = 1; i < frames; ++i) {
                meanStep += std::abs(at(i) - at(i - 1));
            }
            worstJump = std::max(worstJump, std::abs(at(0) - at(frames - 1)));
            // A loop can meet at the same level and still click if its direction changes there.
            // Rising by 0.01 into the end and falling by 0.01 from the start is a bend of 0.02.
            const double slopeEnd = at(frames - 1) - at(frames - 2);
            const double slopeStart = at(1) - at(0);
            worstBend = std::max(worstBend, std::abs(slopeStart - slopeEnd));
        }
        // The sum ran over all channels, each with one step fewer than it has frames. Jump and
        // bend are then printed as multiples of this mean, so loud and quiet music compare fairly.
        meanStep /= static_cast<double>(channels * (frames - 1));
        std::printf("  loop jump %.2fx, bend %.2fx the mean step", worstJump / meanStep,
                    worstBend / meanStep);
    }
    std::printf("\n");
}

}  // namespace

// Exits with 2 for wrong usage and 1 for a failure. The first clip that fails ends the run,
// leaving the files already written in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: synth OUTDIR\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // A folder that already exists is no error, so a second run writes over the earlier files.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "synth: cannot create %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    for (const std::string& name : engine::AudioClip::BuiltInNames()) {
        const auto began = std::chrono::steady_clock::now();
        const engine::AudioClip* clip = engine::AudioClip::FindAsset(name);
        // Taken before the file is written, so the time covers only FindAsset.
        const std::chrono::duration<double> made = std::chrono::steady_clock::now() - began;
        if (clip == nullptr) {
            std::fprintf(stderr, "synth: no clip called %s\n", name.c_str());
            return 1;
        }
        const std::filesystem::path path = folder / (name + ".wav");
        if (!WriteWav(*clip, path)) {
            std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
            return 1;
        }
        PrintStatistics(*clip, made.count());
    }
    return 0;
}
