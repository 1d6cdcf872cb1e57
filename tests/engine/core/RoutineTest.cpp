// Routines: their waits, time scale, and ending with their owner.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Adds nothing to Behaviour: the tests only need a component that can own routines and delayed
// calls.
class Host : public Behaviour {};

class RoutineTest : public testing_support::EngineFixture {
protected:
    Host& MakeHost() { return SceneObject::Create("host").AddComponent<Host>(); }
};

// Counts its steps; the frame each step ran in goes to `frames`.
Routine Stepper(std::vector<int64_t>* frames, float seconds) {
    // One entry is made before the wait and one after it, so a list of two shows a single resume
    // and its last entry tells the frame.
    frames->push_back(Time::FrameCount());
    co_await WaitForSeconds(seconds);
    frames->push_back(Time::FrameCount());
}

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsResumeOnTheRightFrame) {
    struct Case {
        float seconds;
        int64_t resumeFrame;  // started in frame 1
    };
    // A frame is 1/60 s, so 0.5 s takes 30 frames and a routine started in frame 1 resumes in
    // frame 31; 1 s gives 61. A wait of zero still costs a frame and resumes in frame 2.
    for (Case c : {Case{0.0f, 2}, Case{1.0f / 60.0f, 2}, Case{0.5f, 31}, Case{1.0f, 61}}) {
        // The old runtime is destroyed before the next one is built; a plain assignment would
        // construct the new one while the old still lived. A fresh runtime also restarts the frame
        // count for each case.
        runtime = nullptr;
        runtime = std::make_unique<Runtime>();
        Host& host = MakeHost();
        StepFrames(1);
        std::vector<int64_t> frames;
        host.StartRoutine(Stepper(&frames, c.seconds));
        EXPECT_EQ(frames, (std::vector<int64_t>{1})) << "first step inside StartRoutine";
        // Runs on past frame 61, the latest resume in the table, so a second resume would add an
        // entry and fail the comparison.
        StepFrames(70);
        EXPECT_EQ(frames, (std::vector<int64_t>{1, c.resumeFrame})) << c.seconds << " s";
    }
}

TEST_F(RoutineTest, WaitsFollowTheTimeScale) {
    Host& host = MakeHost();
    std::vector<int64_t> frames;
    // At half speed a frame adds 1/120 s of game time, so the 0.5 s wait takes 60 frames. After 59
    // frames only about 0.492 s have passed.
    Time::SetTimeScale(0.5f);
    host.StartRoutine(Stepper(&frames, 0.5f));
    StepFrames(59);
    EXPECT_EQ(frames.size(), 1u);
    StepFrames(1);
    EXPECT_EQ(frames.back(), 60);
}

TEST_F(RoutineTest, ConditionIsTestedOncePerFrameAndRoutinesCanWaitForEachOther) {
    Host& host = MakeHost();
    int tests = 0;
    bool open = false;
    bool innerDone = false;
    bool outerDone = false;
    // The lambda captures nothing and takes pointers as parameters. Parameters are copied into the
    // coroutine's frame, while captures would stay in the lambda object, a temporary that is gone
    // before the first resume.
    RoutineHandle inner = host.StartRoutine([](int* tests, bool* open, bool* done) -> Routine {
        co_await WaitUntil([=] {
            ++*tests;
            return *open;
        });
        *done = true;
    }(&tests, &open, &innerDone));
    host.StartRoutine([](RoutineHandle inner, bool* done) -> Routine {
        co_await inner;
        *done = true;
    }(inner, &outerDone));

    EXPECT_EQ(tests, 0) << "first tested in the next frame";
    StepFrames(3);
    EXPECT_EQ(tests, 3);
    EXPECT_TRUE(inner.IsRunning());
    open = true;
    StepFrames(1);
    EXPECT_TRUE(innerDone);
    EXPECT_FALSE(inner.IsRunning());
    // One more frame is allowed for the waiting routine to notice that the inner one has ended;
    // the test does not fix whether that happens in the same frame or the next.
    StepFrames(1);
    EXPECT_TRUE(outerDone);
}

TEST_F(RoutineTest, WaitForAsksAnythingWithIsDone) {
    // Holds a pointer, not a value, so a copy kept inside the waiting routine still sees the later
    // change to `finished`.
    struct Flag {
        const bool* done;
        bool IsDone() const { return *done; }
    };
    Host& host = MakeHost();
    bool finished = false;
    bool resumed = false;
    host.StartRoutine([](Flag flag, bool* resumed) -> Routine {
        co_await WaitFor(flag);
        *resumed = true;
    }(Flag{&finished}, &resumed));
    StepFrames(2);
    EXPECT_FALSE(resumed);
    finished = true;
    StepFrames(1);
    EXPECT_TRUE(resumed);
}

TEST_F(RoutineTest, RoutineEndsWithItsOwnersDeactivationOrDestruction) {
    // Counts living instances. A move counts as a new one because the moved-from object is
    // destroyed too, so once the temporaries are gone one count remains for each routine frame.
    struct Tracker {
        int* alive;
        explicit Tracker(int* alive) : alive(alive) { ++*alive; }
        Tracker(Tracker&& other) noexcept : alive(other.alive) { ++*alive; }
        ~Tracker() { --*alive; }
    };
    // The unnamed parameter lives in the routine's frame and the loop has no end of its own, so
    // `alive` drops only when the frame itself is destroyed.
    auto body = [](Tracker, int* steps) -> Routine {
        while (true) {
            ++*steps;
            co_await NextFrame();
        }
    };
    int alive = 0;
    int steps = 0;
    Host& deactivated = MakeHost();
    Host& destroyed = MakeHost();
    deactivated.StartRoutine(body(Tracker(&alive), &steps));
    destroyed.StartRoutine(body(Tracker(&alive), &steps));
    StepFrames(2);
    // Two routines, each with one step inside StartRoutine and one in each of two frames: 2 * 3 =
    // 6.
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(alive, 2);

    deactivated.Owner().SetActive(false);
    Destroy(destroyed.Owner());
    EXPECT_EQ(alive, 1) << "deactivation frees the routine at once";
    StepFrames(1);
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(alive, 0) << "destruction frees it by the end of the frame";

    deactivated.Owner().SetActive(true);
    StepFrames(2);
    EXPECT_EQ(steps, 6) << "reactivating does not bring a routine back";
}

// Counts how often the routine frame holding it was freed.
struct FreedCounter {
    int* freed;
    // Runs when the coroutine frame is destroyed, even if the routine is suspended at that point
    // and never reaches its end.
    ~FreedCounter() { ++*freed; }
};

TEST_F(RoutineTest, RoutineThatDestroysOrDeactivatesItsOwnerStopsSafely) {
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroys its owner" : "deactivates its owner");
        Host& host = MakeHost();
        // The plain reference must not be used once the host is destroyed, whereas the Ref can
        // still be asked and then gives null.
        const Ref<Host> hostRef(host);
        int after = 0;
        int freed = 0;
        host.StartRoutine([](Host* host, bool destroy, int* after, int* freed) -> Routine {
            FreedCounter counter{freed};
            co_await NextFrame();
            // The routine ends its own owner while it is itself running, so its frame has to
            // outlive this step and can be freed only after the next suspension.
            if (destroy) {
                Destroy(host->Owner());
            } else {
                host->Owner().SetActive(false);
            }
            ++*after;  // this step still runs to its end
            co_await NextFrame();
            ++*after;  // never: its owner has left
        }(&host, destroy, &after, &freed));
        StepFrames(1);
        EXPECT_EQ(after, 1);
        EXPECT_EQ(freed, 1) << "the routine is freed by the end of the frame that ended it";
        EXPECT_EQ(hostRef.Get() == nullptr, destroy);
        StepFrames(3);
        EXPECT_EQ(after, 1) << "it never resumes";
        EXPECT_EQ(freed, 1);
    }
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    Host& host = MakeHost();
    host.Owner().SetActive(false);
    LogCapture log;
    bool ran = false;
    RoutineHandle handle = host.StartRoutine([](bool* ran) -> Routine {
        *ran = true;
        co_return;
    }(&ran));
    // The first step normally runs inside StartRoutine, so `ran` staying false shows that the body
    // was not entered at all.
    EXPECT_FALSE(handle);
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "is inactive"), 1);
}

TEST_F(RoutineTest, DelayedCallsRunOnceUnlessCancelled) {
    Host& host = MakeHost();
    int calls = 0;
    host.Invoke("tick", 0.1f, [&] { ++calls; });
    // Adds 100 rather than 1, so a cancelled call that ran anyway could not be mistaken for a
    // second tick.
    host.Invoke("cancelled", 0.1f, [&] { calls += 100; });
    EXPECT_TRUE(host.IsInvoking("tick"));
    host.CancelInvoke("cancelled");
    // The delay of 0.1 s is six frames: five make about 0.083 s, and the sixth reaches it.
    StepFrames(5);
    EXPECT_EQ(calls, 0);
    StepFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(host.IsInvoking("tick"));
    StepFrames(10);
    EXPECT_EQ(calls, 1);
}

}  // namespace
