// The game behind an advert card: the pause hook before it stops, the resume hook after it goes
// on, nothing of the game moving while the card counts down, and the sound paused meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdOverlay.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

namespace ads_testing {
namespace {

using namespace engine;
using namespace engine::ads;

constexpr float Frame = 1.0f / 60.0f;

std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// Notes the app's pause and resume hooks with whether the game was suspended at the time,
// and counts its updates and the steps of a routine.
class Listener : public Behaviour {
public:
    int updates = 0;
    int routineSteps = 0;
    void Start() override {
        StartRoutine([](Listener* self) -> Routine {
            while (true) {
                co_await NextFrame();
                ++self->routineSteps;
            }
        }(this));
    }
    void Update() override { ++updates; }
    void OnApplicationPause(bool paused) override {
        const bool suspended = Runtime::Current().IsSuspended();
        Heard().push_back(std::string(paused ? "pause" : "resume") +
                          (suspended ? " while suspended" : " while running"));
    }
};

class AdOverlaySuspensionTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        AudioSystem::UseBackend(AudioBackendKind::Silent);
        EngineFixture::SetUp();
        Heard().clear();
        runtime->AddPhaseHandler(FramePhase::AdEvents,
                                 [] { AdOverlay::Get().Tick(Time::UnscaledDeltaTime()); });
    }
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds / Frame + 0.5f)); }

    static AdCard Interstitial() {
        AdCard card;
        card.closableAfter = 5.0f;
        card.onClosed = [] { Heard().emplace_back("closed"); };
        return card;
    }
};

TEST_F(AdOverlaySuspensionTest, PauseHookComesBeforeTheSuspensionAndResumeHookAfterIt) {
    SceneObject& object = SceneObject::Create("game");
    Listener& listener = object.AddComponent<Listener>();
    Tweens::Move(object, Vector3(0.0f, 10.0f, 0.0f), 10.0f);
    StepFrames(10);
    const int updates = listener.updates;
    const int routineSteps = listener.routineSteps;
    const Vector3 position = object.GetTransform().Position();
    const double now = Time::Now();

    ASSERT_TRUE(AdOverlay::Get().Show(Interstitial()));
    EXPECT_TRUE(runtime->IsSuspended());
    // The card reaches its closable time on frame time alone, the game standing still.
    StepSeconds(5.0f);
    ASSERT_TRUE(AdOverlay::Get().CanClose());
    EXPECT_EQ(listener.updates, updates);
    EXPECT_EQ(listener.routineSteps, routineSteps);
    EXPECT_EQ(object.GetTransform().Position(), position);
    EXPECT_EQ(Time::Now(), now);

    ASSERT_TRUE(AdOverlay::Get().Close());
    EXPECT_FALSE(runtime->IsSuspended());
    EXPECT_EQ(Heard(),
              (std::vector<std::string>{"pause while running", "resume while running", "closed"}));
    StepFrames(3);
    EXPECT_EQ(listener.updates, updates + 3);
    EXPECT_EQ(listener.routineSteps, routineSteps + 3);
    EXPECT_NE(object.GetTransform().Position(), position);
}

TEST_F(AdOverlaySuspensionTest, SoundsPauseBehindTheCardAndResumeWhereTheyWereAfterIt) {
    // Clips outlive the runtime whose sources play them.
    static const AudioClip song("Song", 1, std::vector<int16_t>(4 * AudioClip::SampleRate, 100));
    static const AudioClip hum("Hum", 1, std::vector<int16_t>(4 * AudioClip::SampleRate, 100));
    AudioSource& music = SceneObject::Create("music").AddComponent<AudioSource>();
    music.SetClip(&song);
    music.SetLoop(true);
    music.Play();
    AudioSource& paused = SceneObject::Create("paused").AddComponent<AudioSource>();
    paused.SetClip(&hum);
    paused.Play();
    paused.Pause();  // paused by the game itself: the advert must not wake it
    StepFrames(30);
    const float songAt = music.Time();
    AudioSystem& audio = runtime->GetService<AudioSystem>();
    audio.ClearEvents();

    ASSERT_TRUE(AdOverlay::Get().Show(Interstitial()));
    StepFrames(1);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_TRUE(music.IsPaused());
    StepSeconds(5.0f);
    EXPECT_FLOAT_EQ(music.Time(), songAt) << "the music stood still behind the card";
    ASSERT_TRUE(AdOverlay::Get().Close());
    StepFrames(1);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(paused.IsPaused());

    std::vector<std::string> events;
    for (const AudioEvent& event : audio.Events()) {
        events.push_back(event.clip + (event.kind == AudioEventKind::Paused    ? " paused"
                                       : event.kind == AudioEventKind::Resumed ? " resumed"
                                                                               : " other"));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"Song paused", "Song resumed"}));
}

}  // namespace
}  // namespace ads_testing
