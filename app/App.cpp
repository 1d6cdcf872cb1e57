#include "app/App.h"

#include "app/Replay.h"
#include "app/StartupTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string_view>

#include "engine/ads/AdConfig.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/GameConfig.h"
#include "engine/core/FrameTimes.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenProjection.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/MonkeyFinger.h"
#include "game/autoplay/RunTally.h"
#include "game/autoplay/ScenarioRunner.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"
#include "game/menu/ScreenFader.h"
#include "game/ui/SettingsPanel.h"

namespace app {

namespace {

constexpr float HeadlessFrameSeconds = 1.0f / 60.0f;
constexpr float LongestFrameSeconds = 1.0f / 3.0f;  // a stall never becomes one huge step
constexpr int64_t DefaultHeadlessFrames = 600;
constexpr int LoadingSceneIndex = 0;  // it opens the restaurant played last

std::string ContentDirectory(const Options& options) {
    if (!options.contentDir.empty()) {
        return options.contentDir;
    }
    if (const char* fromEnvironment = std::getenv("STACKSERVE_CONTENT_DIR");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return STACKSERVE_CONTENT_DIR;
}

std::string EscapeJson(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\u%04x", c);
                    escaped += code;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// What is watched and who plays around every frame: the tally always, the bot with --autoplay.
struct Play {
    game::RunTally tally;
    std::unique_ptr<game::AutoplayBot> bot;
    std::unique_ptr<game::ScenarioRunner> scenario;  // --script: it plays and ends the run
    std::unique_ptr<game::MonkeyFinger> monkey;      // --monkey, for monkeyLeft more seconds
    // Frame seconds, adverts included, as --seconds counts them: game time stands still
    // behind an advert.
    double monkeyLeft = 0.0;
    bool windowed = false;  // in a replay: as recorded, so the bot's label comes and goes alike
    ReplaySession* replay = nullptr;  // --record, --replay
    // In a replay the recorded touches play: the bot only shows its label as it did.
    bool botPlays = true;
    StartupTimer startup;

    // Where a player's touches come in: before the frame reads its input.
    void BeforeFrame() {
        if (monkey && monkeyLeft > 0.0) {
            monkey->Step();  // it answers adverts too, or leaves them up, as it pleases
            return;
        }
        // Then it closes what it left open, one button a frame, before the bot plays on.
        if (monkey && monkey->TidyUp()) {
            return;
        }
        monkey.reset();
        if (scenario) {
            scenario->BeforeFrame();
        } else if (bot) {
            if (botPlays) {
                bot->Step();
            }
            if (windowed) {
                bot->ShowActivityLabel();
            }
        } else if (!windowed) {
            CloseAdvertOnceAllowed();
        }
    }
    // Nobody watches a plain headless run: an advert closes as soon as it may, a rewarded one
    // after its reward, so the run goes on as it did before adverts.
    static void CloseAdvertOnceAllowed() {
        engine::ads::AdOverlay& overlay = engine::ads::AdOverlay::Get();
        if (overlay.CanClose() && (overlay.WatchSeconds() <= 0.0f || overlay.WatchedToEnd())) {
            CloseAdvertCard();  // through the input tap, to be recorded
        }
    }
    void AfterFrame() {
        // The silent backend records every sound for tests; nothing reads it in a run of the
        // game, and kept it grows for as long as the run lasts (megabytes per game hour).
        if (auto* audio = engine::Runtime::Current().FindService<engine::AudioSystem>()) {
            audio->ClearEvents();
        }
        monkeyLeft -= engine::Time::UnscaledDeltaTime();
        tally.Observe(engine::Time::Now());
        if (scenario) {
            scenario->AfterFrame();
        }
        if (bot && botPlays) {
            if (std::optional<std::string> line = bot->TakeProgressLine(tally)) {
                // The soak watches these for growth over hours.
                std::cout << *line << " live " << engine::Runtime::Current().LiveObjectCount()
                          << std::endl;
            }
        }
    }
    // The scenario script has passed or failed: nothing more to play.
    bool Over() const { return scenario && scenario->Finished(); }
    PlayReport Report() const {
        PlayReport report;
        report.served = tally.Served();
        report.carServeTimes = tally.CarServeTimes();
        report.moneyEarned = tally.MoneyEarned();
        report.moneyOnPiles = tally.MoneyOnPiles();
        const game::MoneyLedger& ledger = tally.Ledger();
        report.moneyPaid = ledger.Paid();
        report.moneyCollected = ledger.Collected();
        report.moneyPaidOnPiles = ledger.OnPaymentPiles();
        report.moneyLeftBehind = ledger.LeftBehind();
        report.moneyTips = ledger.Tips();
        report.customers = tally.Customers();
        report.purchaseTimes = tally.PurchaseTimes();
        const int64_t botStuck = !bot ? 0 : botPlays ? bot->Stuck() : replay->Replay()->BotStuck();
        report.stuck = static_cast<int>(botStuck + tally.Stuck());
        report.finishedAt = tally.FinishedAt();
        for (const game::RunTally::Restaurant& restaurant : tally.Restaurants()) {
            report.restaurants.push_back({restaurant.name, restaurant.enteredAt,
                                          restaurant.finishedAt, restaurant.purchases});
        }
        return report;
    }
};

// Reads config.json and installs the simulated ad network with its settings and --ads over
// them, for every run, before the first scene asks for an advert. False (logged) when
// config.json is broken: like any content error, the game does not start on it.
bool InstallAdNetwork(engine::Runtime& runtime, const engine::ContentLibrary& content,
                      const Options& options) {
    std::vector<std::string> errors;
    const engine::GameConfig config = engine::ReadGameConfig(content.Directory(), errors);
    if (!errors.empty()) {
        for (const std::string& error : errors) {
            engine::Log::Error(error);
        }
        engine::Log::Error("The game's configuration is broken (see above): fix config.json in " +
                           content.Directory() + ", or check it with --check-content.");
        return false;
    }
    engine::ads::SetAdConfig(config.ads);
    engine::ads::AdNetworkSettings settings = config.network;
    options.ads.ApplyTo(settings);
    engine::ads::AdOverlay::Get().Reset();  // a run counts its own seconds of adverts
    runtime.GetService<engine::ads::SimulatedAdNetwork>().Configure(settings, options.seed);
    return true;
}

// After a frame is shown: the start-up times for the log.
void TimeStartUp(StartupTimer& startup) {
    if (startup.Done()) {
        return;
    }
    const engine::Scene& scene = engine::Runtime::Current().ActiveScene();
    const bool loading = scene.BuildIndex() == LoadingSceneIndex;
    bool covering = false;
    for (const game::ScreenFader* fader : engine::FindObjectsOfType<game::ScreenFader>()) {
        covering = covering || (loading && fader->IsCovering());
    }
    startup.FrameShown(scene.Name(), loading, covering, StartupTimer::Clock::now());
}

// What a run did, for its report and its exit code.
struct RunResult {
    int64_t frames = 0;
    bool screenshotWritten = true;  // also when none was asked for
};

RunResult RunHeadless(engine::Runtime& runtime, const Options& options, Play& play) {
    int64_t frames = options.frames.value_or(DefaultHeadlessFrames);
    if (options.seconds) {
        frames = static_cast<int64_t>(std::ceil(*options.seconds / HeadlessFrameSeconds - 1e-9));
    } else if (play.scenario && !options.frames) {
        frames = std::numeric_limits<int64_t>::max();  // the script's own steps end the run
    }
    if (const ReplayPlayer* replay = play.replay->Replay()) {
        frames = replay->FrameCount();
    }
    // Software rendering is slow, so a screenshot run draws only its last frame.
    const int64_t drawFrom = options.screenshot.empty() ? frames : std::max<int64_t>(frames - 1, 0);
    std::unique_ptr<engine::PlatformWindow> offscreen;
    for (int64_t frame = 0; frame < frames; ++frame) {
        if (frame == drawFrom) {
            offscreen = engine::PlatformWindow::OpenOffscreen(options.width, options.height, 4);
            if (offscreen) {
                engine::Ui::SetScreenSize(options.width, options.height);
                engine::Renderer& renderer = runtime.GetService<engine::Renderer>();
                renderer.UseWindow(*offscreen);
                renderer.SetShadowFilter(engine::ShadowFilter::Soft);  // speed does not matter here
            }
        }
        if (play.Over()) {
            frames = frame;
            break;
        }
        play.replay->OpenInput();
        play.BeforeFrame();
        float delta = HeadlessFrameSeconds;
        play.replay->EndInput(delta);
        runtime.RunFrame(delta);
        play.AfterFrame();
        TimeStartUp(play.startup);
    }
    if (!options.screenshot.empty()) {
        if (!offscreen) {
            offscreen = engine::PlatformWindow::OpenOffscreen(options.width, options.height, 4);
            if (offscreen) {
                runtime.GetService<engine::Renderer>().UseWindow(*offscreen);
                runtime.GetService<engine::Renderer>().SetShadowFilter(engine::ShadowFilter::Soft);
            }
        }
        if (!offscreen) {
            engine::Log::Error("Cannot write the screenshot " + options.screenshot +
                               ": no offscreen surface could be opened to draw it.");
            return {frames, false};
        }
        return {frames, runtime.GetService<engine::Renderer>().SaveScreenshot(options.screenshot)};
    }
    return {frames, true};
}

int64_t RunWindowed(engine::Runtime& runtime, engine::PlatformWindow& window, Play& play) {
    int64_t frames = 0;
    double last = engine::PlatformWindow::MonotonicSeconds();
    bool inBackground = false;
    // Wall time from one frame's start to the next, sleep and swap included, for the overlay
    // and the report. The frame that opened a scene spent its time loading, not playing: it
    // starts the count anew instead.
    engine::FrameTimes& frameTimes = runtime.GetService<engine::FrameTimes>();
    bool countLastFrame = false;
    while (true) {
        play.replay->OpenInput();
        engine::PlatformEvents events = window.PumpEvents();
        if (events.quitRequested || play.Over()) {
            break;
        }
        if (events.wentToBackground && !inBackground) {
            inBackground = true;
            SendAppPause(runtime, true);
        }
        if (events.cameToForeground && inBackground) {
            inBackground = false;
            SendAppPause(runtime, false);
        }
        const double now = engine::PlatformWindow::MonotonicSeconds();
        if (countLastFrame) {
            frameTimes.Add((now - last) * 1000.0);
        }
        float delta = std::min(static_cast<float>(now - last), LongestFrameSeconds);
        last = now;
        if (play.replay->Replay() == nullptr) {  // a replay lays out at the recorded size
            const engine::Vector2 size = window.WindowSize();
            engine::Ui::SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
        }
        play.BeforeFrame();
        if (!play.replay->EndInput(delta)) {
            break;  // the replay is over
        }
        const engine::Scene* sceneBefore = &runtime.ActiveScene();
        runtime.RunFrame(delta);
        countLastFrame = &runtime.ActiveScene() == sceneBefore;
        if (!countLastFrame) {
            frameTimes.Clear();
        }
        play.AfterFrame();
        window.Present();
        TimeStartUp(play.startup);
        ++frames;

        const engine::Clock& clock = runtime.GetClock();
        if (play.replay->Replay() != nullptr) {
            // A replay plays at the pace it was recorded.
            engine::PlatformWindow::SleepSeconds(now + delta -
                                                 engine::PlatformWindow::MonotonicSeconds());
        } else if (clock.targetFrameRate > 0) {
            // With vsync the swap paces the loop; some displays (virtual ones, some drivers)
            // swap at once anyway, so a looser cap still keeps the loop from spinning.
            const double interval = 1.0 / clock.targetFrameRate;
            const double frameEnd = now + (clock.vSync ? interval * 0.8 : interval);
            engine::PlatformWindow::SleepSeconds(frameEnd -
                                                 engine::PlatformWindow::MonotonicSeconds());
        }
    }
    return frames;
}

}  // namespace

std::string BuildReportJson(int64_t frames, double wallSeconds, const SaveReport& saves,
                            const PlayReport& play) {
    engine::Runtime& runtime = engine::Runtime::Current();
    std::string json = "{\"scene\":\"" + EscapeJson(runtime.ActiveScene().Name()) + "\"";
    json += ",\"buildIndex\":" + std::to_string(runtime.ActiveScene().BuildIndex());
    if (game::RestaurantManager* manager = game::RestaurantManager::Instance()) {
        const game::RestaurantData& data = manager->Data();
        json += ",\"money\":" + std::to_string(data.Money);
        json += ",\"purchases\":" + std::to_string(data.UnlockCount);
        json += ",\"finished\":" + std::string(manager->AllBought() ? "true" : "false");
        json += ",\"upgrades\":{\"EmployeeSpeed\":" + std::to_string(data.EmployeeSpeed) +
                ",\"EmployeeCapacity\":" + std::to_string(data.EmployeeCapacity) +
                ",\"EmployeeAmount\":" + std::to_string(data.EmployeeAmount) +
                ",\"PlayerSpeed\":" + std::to_string(data.PlayerSpeed) +
                ",\"PlayerCapacity\":" + std::to_string(data.PlayerCapacity) +
                ",\"Profit\":" + std::to_string(data.Profit) + "}";
    }
    json += ",\"finishedAt\":" +
            (play.finishedAt ? FormatSeconds(*play.finishedAt) : std::string("null"));
    json += ",\"served\":" + std::to_string(play.served);
    json += ",\"carsServed\":" + std::to_string(play.carServeTimes.size());
    json += ",\"carServeTimes\":[";
    for (size_t index = 0; index < play.carServeTimes.size(); ++index) {
        json += (index > 0 ? "," : "") + FormatSeconds(play.carServeTimes[index]);
    }
    json += "]";
    json += ",\"moneyEarned\":" + std::to_string(play.moneyEarned);
    json += ",\"moneyOnPiles\":" + std::to_string(play.moneyOnPiles);
    json += ",\"moneyPaid\":" + std::to_string(play.moneyPaid);
    json += ",\"moneyCollected\":" + std::to_string(play.moneyCollected);
    json += ",\"moneyPaidOnPiles\":" + std::to_string(play.moneyPaidOnPiles);
    json += ",\"moneyLeftBehind\":" + std::to_string(play.moneyLeftBehind);
    json += ",\"moneyTips\":" + std::to_string(play.moneyTips);
    json += ",\"customers\":" + std::to_string(play.customers);
    json += ",\"purchaseTimes\":[";
    for (size_t index = 0; index < play.purchaseTimes.size(); ++index) {
        json += (index > 0 ? "," : "") + FormatSeconds(play.purchaseTimes[index]);
    }
    json += "]";
    json += ",\"restaurants\":[";
    for (size_t index = 0; index < play.restaurants.size(); ++index) {
        const RestaurantReport& restaurant = play.restaurants[index];
        json += std::string(index > 0 ? "," : "") + "{\"name\":\"" + EscapeJson(restaurant.name) +
                "\",\"enteredAt\":" + FormatSeconds(restaurant.enteredAt) + ",\"finishedAt\":" +
                (restaurant.finishedAt ? FormatSeconds(*restaurant.finishedAt) : "null") +
                ",\"purchases\":" + std::to_string(restaurant.purchases) + "}";
    }
    json += "]";
    json += ",\"stuck\":" + std::to_string(play.stuck);
    json += ",\"ads\":{\"shown\":" + std::to_string(play.ads.shown) +
            ",\"rewarded\":" + std::to_string(play.ads.rewarded) +
            ",\"failedLoads\":" + std::to_string(play.ads.failedLoads) +
            ",\"secondsShown\":" + FormatSeconds(play.ads.secondsShown) + "}";
    json += ",\"frameTimes\":" + (play.frameTimes ? play.frameTimes->ToJson() : "null");
    json += ",\"liveObjects\":" + std::to_string(runtime.LiveObjectCount());
    json += ",\"frames\":" + std::to_string(frames);
    json += ",\"saveFailures\":" + std::to_string(saves.failures);
    json += ",\"finalSave\":\"" + std::string(saves.finalSave) + "\"";
    char wall[32];
    std::snprintf(wall, sizeof wall, "%.3f", wallSeconds);
    json += ",\"elapsedWallSeconds\":" + std::string(wall) + "}";
    return json;
}

int RunGame(const Options& given) {
    const auto wallStart = std::chrono::steady_clock::now();
    Options options = given;  // a replay brings the seed and flags it was recorded with
    ReplaySession replay;
    if (!replay.Load(options)) {
        return 1;
    }
    const game::SaveSystem::Stats atStart = game::SaveSystem::RunStats();
    engine::Random::Shared().Seed(options.seed);

    engine::AudioSystem::UseBackend(options.headless ? engine::AudioBackendKind::Silent
                                                     : engine::AudioBackendKind::SdlMixer);
    engine::Runtime runtime;
    engine::Input::EnableDebugButtons(options.debug);
    engine::ContentLibrary content(ContentDirectory(options));
    if (!content.LoadBuildList()) {
        engine::Log::Error("The game's content could not be read from " + content.Directory() +
                           "; pass --content with the content folder.");
        return 1;
    }
    runtime.SetSceneSource(&content);
    if (options.checkContent) {
        // Every content file, used or not; each error is logged once, as it is found.
        const std::vector<std::string> errors = content.CheckAll();
        std::cout << (errors.empty() ? "content: no errors"
                                     : "content: " + std::to_string(errors.size()) + " errors")
                  << std::endl;
        return errors.empty() ? 0 : 1;
    }
    if (!InstallAdNetwork(runtime, content, options)) {
        return 1;
    }
    if (!engine::DataFolder::Initialize(options.dataDir) || !engine::DataFolder::LockForThisRun()) {
        return 1;
    }
    std::unique_ptr<game::ScenarioRunner> scenario;
    if (!options.script.empty()) {
        std::string error;
        scenario = game::ScenarioRunner::Load(options.script, error);
        if (!scenario || !scenario->Prepare(error)) {
            engine::Log::Error(error);
            return 2;
        }
    }
    const int scene = options.scene.value_or(LoadingSceneIndex);
    if (scene >= content.SceneCount()) {
        engine::Log::Error("--scene " + std::to_string(scene) + " is not in the build: it has " +
                           std::to_string(content.SceneCount()) + " scenes (0 to " +
                           std::to_string(content.SceneCount() - 1) + ").");
        return 2;
    }
    // The loading scene starts its music at once: the player's sound settings must hold first.
    game::SettingsPanel::ApplyStoredAudio();
    // Every music loop is made on a worker from now on, so no later scene entry waits for one.
    engine::BackgroundMusicMaker music;
    // The interface draws after the scene, so its service exists before the renderer's.
    runtime.GetService<engine::Ui>();
    engine::Ui::SetWorldProjector([](engine::Vector3 world, engine::Vector2& screen) {
        return engine::ProjectToScreen(world, screen);
    });
    if (!runtime.LoadSceneNow(scene)) {
        return 1;
    }

    if (!replay.Start(options, content.Directory())) {
        return 1;
    }
    Play play;
    play.startup = StartupTimer(wallStart);
    play.replay = &replay;
    play.windowed = replay.Replay() ? replay.Replay()->Header().windowed : !options.headless;
    play.botPlays = replay.Replay() == nullptr;
    if (options.autoplay) {
        play.bot = std::make_unique<game::AutoplayBot>(options.seed);
    }
    play.scenario = std::move(scenario);
    if (options.monkeySeconds > 0.0) {
        play.monkey = std::make_unique<game::MonkeyFinger>(options.seed);
        play.monkeyLeft = options.monkeySeconds;
    }
    RunResult run;
    const engine::FrameTimes* frameTimes = nullptr;  // the window's; headless runs have none
    if (options.headless) {
        run = RunHeadless(runtime, options, play);
    } else {
        std::unique_ptr<engine::PlatformWindow> window =
            engine::PlatformWindow::Open("Stack & Serve", options.width, options.height);
        if (!window) {
            return 1;
        }
        window->SetPointerHandler(
            [](const engine::PointerEvent& event) { engine::Ui::HandlePointer(event); });
        engine::Renderer& renderer = runtime.GetService<engine::Renderer>();
        renderer.UseWindow(*window);
        renderer.SetStatsOverlayVisible(options.debug);
        run.frames = RunWindowed(runtime, *window, play);
        frameTimes = runtime.FindService<engine::FrameTimes>();
        engine::Log::Info("Frame times in " + runtime.ActiveScene().Name() +
                          " since it opened: " + frameTimes->Summary());
        if (!options.screenshot.empty()) {
            run.screenshotWritten =
                runtime.GetService<engine::Renderer>().SaveScreenshot(options.screenshot);
        }
    }
    if (play.scenario && !play.scenario->Finished()) {
        play.scenario->RanOutOfTime(!options.headless ? "the window was closed"
                                    : options.seconds ? "--seconds"
                                                      : "--frames");
    }
    const bool recordWritten = replay.Finish(play.bot ? play.bot->Stuck() : 0);
    // Quitting is going to the background for good: the pause hook saves what was earned.
    const game::SaveSystem::Stats beforeQuit = game::SaveSystem::RunStats();
    runtime.SendApplicationPause(true);
    const game::SaveSystem::Stats atQuit = game::SaveSystem::RunStats();
    SaveReport saves;
    saves.failures = atQuit.failures - atStart.failures;
    if (atQuit.saves > beforeQuit.saves) {
        saves.finalSave = atQuit.failures > beforeQuit.failures ? "failed" : "ok";
    }

    if (play.scenario) {
        std::cout << play.scenario->Summary() << std::endl;
    }
    if (options.reportJson) {
        const double wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        PlayReport report = play.Report();
        report.frameTimes = frameTimes;
        if (const auto* network = runtime.FindService<engine::ads::SimulatedAdNetwork>()) {
            report.ads.shown = network->ShownCount();
            report.ads.rewarded = network->RewardedCount();
            report.ads.failedLoads = network->FailedLoadCount();
        }
        report.ads.secondsShown = engine::ads::AdOverlay::Get().TotalSecondsShown();
        std::cout << BuildReportJson(run.frames, wallSeconds, saves, report) << std::endl;
    }
    if (saves.finalSave == std::string_view("failed")) {
        engine::Log::Error(
            "The final save failed (see above): progress since the last good save "
            "is not on disk.");
        return FinalSaveFailedExit;
    }
    if (play.scenario && !play.scenario->Passed()) {
        engine::Log::Error("The scenario failed: " + play.scenario->Failure());
        return 1;
    }
    if (!run.screenshotWritten) {
        return ScreenshotFailedExit;
    }
    return recordWritten ? 0 : 1;
}

}  // namespace app
