/*
 * Turns the program's arguments into one Options value, or into a sentence saying why they are
 * refused. A single pass over the arguments fills the options, with small helpers that convert a
 * whole text or fail, and the pass stops at the first bad one. Rules between flags are checked
 * after the pass, so the order in which flags are given does not matter to them. What depends on
 * the loaded content, such as how many scenes there are, is left to RunGame.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "app/Replay.h"

namespace app {

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves at short of end and is refused. It also takes no leading space or plus sign, and a
// number too big for Integer comes back as an error instead of wrapping.
template <class Integer>
bool ParseInteger(const std::string& text, Integer& out) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end && !text.empty();
}

// stod throws on text that is no number or is out of range, and both become false here. It also
// reads "inf" and "nan", which isfinite turns away; a NaN would otherwise slip through the
// callers' range checks, since every comparison with it is false. "1e9" is accepted, while "10s"
// fails because used is 2 and the size is 3.
bool ParseSeconds(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// The text repeats values kept elsewhere, so change them together: the 600 frames are
// DefaultHeadlessFrames in app/App.cpp, and the size and seconds limits are checked in
// ParseCommandLine.
std::string Usage() {
    return "usage: stackserve [options]\n"
           "  --headless          run without window or sound, at a fixed 1/60 s per frame\n"
           "  --frames N          headless: run N frames (default 600)\n"
           "  --seconds S         headless: run S seconds of game time instead (at most 1e9)\n"
           "  --scene K           open the scene with build index K (default: 0, the loading\n"
           "                      scene, which opens the restaurant played last)\n"
           "  --data-dir D        keep saves and settings in D\n"
           "  --content DIR       read the game's content from DIR\n"
           "  --seed S            seed the game's random source (default 1)\n"
           "  --report json       print a JSON report as the last line of output\n"
           "  --debug             enable the debug cheats\n"
           "  --autoplay          a bot plays (joystick and taps only), a progress line per game\n"
           "                      minute; in the window it names what it is doing\n"
           "  --script FILE       play the scenario script FILE through the input and check its\n"
           "                      expectations (docs/scenarios.md); a failed one exits with 1\n"
           "  --monkey S          random taps, drags and joystick pushes for the first S\n"
           "                      seconds (seeded), then --autoplay, if given, plays on\n"
           "  --check-content     check every content file and each behaviour's rules, then exit\n"
           "  --screenshot FILE   write the last frame as a PNG (works headless, offscreen)\n"
           "  --size WxH          window or screenshot size in pixels (default 540x960)\n"
           "  --ads K=V,...       the simulated ad network's settings over config.json's:\n"
           "                      fill=F (0-1), offline=0|1, latency=S or A-B (seconds),\n"
           "                      displayFail=F (0-1), interstitial=S (closable after),\n"
           "                      rewarded=S (watch for the reward), appOpen=S (closable after)\n"
           "  --record FILE       write the run's seed, flags, frame times and input to FILE\n"
           "  --replay FILE       play a recorded run back, headless or in the window\n"
           "  --help              show this text\n";
}

// On refusal the half-filled options are dropped and just the reason is returned, so branches may
// parse straight into their field. A flag given twice keeps its last value.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    auto refuse = [](std::string why) { return ParseResult{std::nullopt, std::move(why)}; };
    for (size_t index = 0; index < arguments.size(); ++index) {
        // A reference to this element, so it still names the flag after value() has moved index
        // on; the messages built from it rely on that.
        const std::string& flag = arguments[index];
        // Takes the next argument as it stands and moves the loop's own index past it, so it is
        // not read again as a flag. False when the flag was the last argument.
        auto value = [&](std::string& out) {
            if (index + 1 >= arguments.size()) {
                return false;
            }
            out = arguments[++index];
            return true;
        };
        std::string text;
        if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--debug") {
            options.debug = true;
        } else if (flag == "--autoplay") {
            options.autoplay = true;
        } else if (flag == "--check-content") {
            options.checkContent = true;
        } else if (flag == "--help" || flag == "-h") {
            // Parsing goes on, so a bad option after this one still refuses the command line.
            options.help = true;
        } else if (flag == "--frames") {
            int64_t frames = 0;
            if (!value(text) || !ParseInteger(text, frames) || frames < 0) {
                return refuse("--frames needs a whole number of frames, 0 or more");
            }
            // Set only once checked: an empty optional means the default length, while 0 is a real
            // request for no frames.
            options.frames = frames;
        } else if (flag == "--seconds") {
            double seconds = 0;
            // At the limit named in the message, 1000000000 seconds of 1/60 s make 60 billion
            // frames, which RunHeadless can still count in its int64_t.
            if (!value(text) || !ParseSeconds(text, seconds) || seconds < 0 ||
                seconds > MaxHeadlessSeconds) {
                return refuse("--seconds needs a number of seconds, 0 to 1000000000");
            }
            options.seconds = seconds;
        } else if (flag == "--monkey") {
            if (!value(text) || !ParseSeconds(text, options.monkeySeconds) ||
                options.monkeySeconds < 0 || options.monkeySeconds > MaxHeadlessSeconds) {
                return refuse("--monkey needs a number of seconds, 0 to 1000000000");
            }
        } else if (flag == "--scene") {
            int scene = 0;
            // The upper bound waits for RunGame, which knows the scene count after loading the
            // build list.
            if (!value(text) || !ParseInteger(text, scene) || scene < 0) {
                return refuse("--scene needs a build index, 0 or more");
            }
            options.scene = scene;
        } else if (flag == "--seed") {
            if (!value(text) || !ParseInteger(text, options.seed)) {
                return refuse("--seed needs a whole number, 0 or more");
            }
        } else if (flag == "--data-dir") {
            if (!value(options.dataDir) || options.dataDir.empty()) {
                return refuse("--data-dir needs a folder");
            }
        } else if (flag == "--content") {
            if (!value(options.contentDir) || options.contentDir.empty()) {
                return refuse("--content needs a folder");
            }
        } else if (flag == "--screenshot") {
            if (!value(options.screenshot) || options.screenshot.empty()) {
                return refuse("--screenshot needs a file name");
            }
        } else if (flag == "--script") {
            if (!value(options.script) || options.script.empty()) {
                return refuse(
                    "--script needs a scenario file, e.g. tests/scenarios/first-purchase.scn");
            }
        } else if (flag == "--size") {
            // "540x960" splits at index 3 into "540" and "960". A missing value counts as a
            // missing x, and that test must come first: npos + 1 wraps to 0, so the whole text
            // would be read as the height.
            const size_t cross = value(text) ? text.find('x') : std::string::npos;
            if (cross == std::string::npos || !ParseInteger(text.substr(0, cross), options.width) ||
                !ParseInteger(text.substr(cross + 1), options.height) || options.width < 16 ||
                options.height < 16 || options.width > 8192 || options.height > 8192) {
                return refuse("--size needs WIDTHxHEIGHT in pixels, each 16 to 8192, e.g. 540x960");
            }
        } else if (flag == "--ads") {
            if (!value(text)) {
                return refuse("--ads needs key=value pairs, e.g. fill=0.5,offline=1");
            }
            std::string why;
            if (!engine::ads::ParseAdNetworkOverrides(text, options.ads, why)) {
                return refuse(why);
            }
        } else if (flag == "--record" || flag == "--replay") {
            std::string& file = flag == "--record" ? options.record : options.replay;
            if (!value(file) || file.empty()) {
                return refuse(flag + " needs a file name");
            }
        } else if (flag == "--report") {
            if (!value(text) || text != "json") {
                return refuse("--report takes one format: json");
            }
            options.reportJson = true;
        } else {
            return refuse("unknown option '" + flag + "'");
        }
    }
    // RunHeadless lets seconds override frames, so with both given the frame count would be
    // silently ignored.
    if (options.frames && options.seconds) {
        return refuse("give --frames or --seconds, not both");
    }
    // Play::BeforeFrame gives the scenario its turn before the bot, so with both the bot would not
    // get to step.
    if (options.autoplay && !options.script.empty()) {
        return refuse("give --autoplay or --script, not both: both would hold the joystick");
    }
    // RunWindowed has no length limit; it goes on until quit, the end of the script or the end of
    // the replay.
    if ((options.frames || options.seconds) && !options.headless) {
        return refuse("--frames and --seconds need --headless");
    }
    if (!options.replay.empty()) {
        // This check gets the raw arguments because options cannot tell a typed "--seed 1" from
        // the default seed of 1. An empty answer means no conflict.
        if (std::string why = ReplayFlagConflict(arguments); !why.empty()) {
            return refuse(why);
        }
    }
    return ParseResult{options, ""};
}

}  // namespace app
