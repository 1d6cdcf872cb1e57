// Tweens: shapes of motion, easing, sequences, killing, targets that die, and which of the
// completion and kill actions runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Starts tweens on fresh objects, steps a counted number of frames and reads back transforms,
// handles and the actions that ran. A frame is a sixtieth of a second, so a duration times 60
// gives the frames it needs: 0.3 s takes 18. Nothing moves between StepFrames calls except through
// a direct call such as Kill(true), which acts at once. Callbacks write into locals of the test,
// so those must live as long as the tweens that use them.
class TweenTest : public testing_support::EngineFixture {
protected:
    SceneObject& Make(Vector3 position = Vector3(0.0f)) {
        SceneObject& object = SceneObject::Create("item");
        object.GetTransform().SetPosition(position);
        return object;
    }
    Vector3 PositionOf(SceneObject& object) { return object.GetTransform().Position(); }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(TweenTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Relies on the eases being numbered without gaps and InOutBounce being the last; one added
    // after it would not be covered.
    for (int ease = 0; ease <= static_cast<int>(Ease::InOutBounce); ++ease) {
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(ease), 0.0f), 0.0f) << ease;
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(ease), 1.0f), 1.0f) << ease;
    }
    // Out-quad is 1 - (1 - t)^2, so halfway gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    // Out-bounce reaches the end early, drops back with smaller and smaller bounces, settles.
    EXPECT_NEAR(Evaluate(Ease::OutBounce, 1.0f / 2.75f), 1.0f, 1e-5f);
    float previousDip = 1.0f;
    // These are the low points between the bounces. On the usual out-bounce curve the depths are
    // 0.25, 0.0625 and about 0.016; the test asks just that they shrink.
    for (float dip : {1.5f / 2.75f, 2.25f / 2.75f, 2.625f / 2.75f}) {
        const float depth = 1.0f - Evaluate(Ease::OutBounce, dip);
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, previousDip);
        previousDip = depth;
    }
}

TEST_F(TweenTest, JumpArcsAboutPowerAboveTheLineAndLandsExactly) {
    SceneObject& item = Make(Vector3(0, 0, 0));
    const Vector3 end(3, 1, 0);
    bool landed = false;
    Tweens::Jump(item, end, 5.0f, 1, 0.3f).OnComplete([&] { landed = true; });
    float highest = 0.0f;
    for (int frame = 0; frame < 18; ++frame) {
        StepFrames(1);
        const Vector3 at = PositionOf(item);
        // The end is (3, 1), so the line's height at x is x / 3. Taking it off leaves the height
        // of the arc alone, which peaks at the jump power of 5.
        const float lineY = at.x / 3.0f;  // the straight line from start to end
        highest = std::max(highest, at.y - lineY);
    }
    EXPECT_TRUE(landed);
    ExpectNear(PositionOf(item), end, 1e-5f);
    // The height is sampled once a frame, so the true peak may fall between samples; the tolerance
    // allows for that.
    EXPECT_NEAR(highest, 5.0f, 0.15f);
}

TEST_F(TweenTest, PunchScaleSwingsAndSettlesOnTheStartScale) {
    SceneObject& item = Make();
    item.GetTransform().SetLocalScale(Vector3(2.0f));
    Tweens::PunchScale(item, Vector3(0.5f), 0.5f, 10, 1.0f);
    float largestChange = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        StepFrames(1);
        // The largest change is tracked on every frame because the scale ends where it began: the
        // final check alone would pass if nothing had moved.
        largestChange =
            std::max(largestChange, std::abs(item.GetTransform().LocalScale().x - 2.0f));
    }
    EXPECT_GT(largestChange, 0.1f);
    ExpectNear(item.GetTransform().LocalScale(), Vector3(2.0f), 1e-6f);
}

TEST_F(TweenTest, RotationsAddToTheCurrentAngleOrTakeTheShortWay) {
    SceneObject& door = Make();
    Tweens::LocalRotateBy(door, Vector3(0, 90, 0), 0.2f);
    StepFrames(12);
    // The second turn starts at 90 and must end at 180. A turn to a fixed angle would have stayed
    // at 90.
    Tweens::LocalRotateBy(door, Vector3(0, 90, 0), 0.2f);  // opened again while open
    StepFrames(12);
    EXPECT_NEAR(Quat::Angle(door.GetTransform().LocalRotation(), Quat::Euler(0, 180, 0)), 0.0f,
                0.01f);

    door.GetTransform().SetLocalRotation(Quat::Euler(0, 350, 0));
    float largestTurn = 0.0f;
    Tweens::LocalRotateTo(door, Quat::Euler(0, 10, 0), 0.3f);
    for (int frame = 0; frame < 18; ++frame) {
        StepFrames(1);
        // The turn is measured from the starting 350 degrees. Going the long way, through 340
        // degrees, would take this far above 20.
        largestTurn = std::max(
            largestTurn, Quat::Angle(door.GetTransform().LocalRotation(), Quat::Euler(0, 350, 0)));
    }
    EXPECT_LE(largestTurn, 20.01f) << "350 to 10 degrees is a 20-degree turn";
    EXPECT_NEAR(Quat::Angle(door.GetTransform().LocalRotation(), Quat::Euler(0, 10, 0)), 0.0f,
                0.01f);
}

TEST_F(TweenTest, PathVisitsEveryPointAtEvenSpeed) {
    SceneObject& car = Make(Vector3(0, 0, 0));
    // The object's own position is the start and is not listed. The two legs are 10 long each, so
    // 20 units in 2 s is 10 units a second.
    const Vector3 points[] = {Vector3(10, 0, 0), Vector3(10, 0, 10)};
    // Linear easing makes distance proportional to time, which the positions below depend on.
    Tweens::Path(car, points, 2.0f).SetEase(Ease::Linear);
    StepFrames(60);
    ExpectNear(PositionOf(car), Vector3(10, 0, 0), 1e-3f);
    StepFrames(30);
    // 90 frames are 1.5 s and 15 units: the first leg of 10 and half of the second.
    ExpectNear(PositionOf(car), Vector3(10, 0, 5), 1e-3f);
    StepFrames(30);
    ExpectNear(PositionOf(car), Vector3(10, 0, 10), 1e-5f);
}

TEST_F(TweenTest, SequenceRunsAppendJoinAndInsertOnOneTimeline) {
    SceneObject& a = Make();
    SceneObject& b = Make();
    SceneObject& c = Make();
    std::vector<std::string> order;
    // The timeline is: c from 0 to 0.25 s, an empty interval to 0.5, a from 0.5 to 1.0, and b,
    // joined to a, from 0.5 to 1.5. Insert takes an absolute time, so c ignores the interval.
    Sequence sequence =
        Tweens::CreateSequence()
            .AppendInterval(0.5f)
            .Append(Tweens::Move(a, Vector3(1, 0, 0), 0.5f).SetEase(Ease::Linear).OnComplete([&] {
                order.push_back("a");
            }))
            .Join(Tweens::Move(b, Vector3(0, 1, 0), 1.0f).OnComplete([&] { order.push_back("b"); }))
            .Insert(0.0f, Tweens::Move(c, Vector3(0, 0, 1), 0.25f).OnComplete([&] {
                order.push_back("c");
            }))
            .OnComplete([&] { order.push_back("sequence"); });
    StepFrames(30);  // 0.5 s: only the inserted member has run
    ExpectNear(PositionOf(a), Vector3(0.0f));
    ExpectNear(PositionOf(c), Vector3(0, 0, 1));
    StepFrames(15);  // 0.75 s: a is half way, joined b has started with it
    ExpectNear(PositionOf(a), Vector3(0.5f, 0, 0), 1e-3f);
    EXPECT_GT(PositionOf(b).y, 0.0f);
    StepFrames(45);  // 1.5 s: the longest member, b, ends; so does the sequence
    // The order follows the end times 0.25, 1.0 and 1.5 s; the sequence's own action comes after
    // that of its last member.
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b", "sequence"}));
    EXPECT_TRUE(sequence.IsDone());
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillCompletingJumpsToTheEnd) {
    SceneObject& stopped = Make();
    SceneObject& finished = Make();
    int actions = 0;
    Tween first = Tweens::Move(stopped, Vector3(10, 0, 0), 1.0f).OnComplete([&] { ++actions; });
    Tween second = Tweens::Move(finished, Vector3(10, 0, 0), 1.0f).OnComplete([&] { ++actions; });
    StepFrames(30);
    const Vector3 halfway = PositionOf(stopped);
    first.Kill();
    second.Kill(true);
    // Checked before another frame runs: Kill(true) calls the completion action at once, and the
    // plain Kill does not call it.
    EXPECT_EQ(actions, 1);
    StepFrames(60);
    // Exact equality is right here, since nothing may write the position after the kill.
    EXPECT_EQ(PositionOf(stopped), halfway);
    ExpectNear(PositionOf(finished), Vector3(10, 0, 0));
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(first.IsDone());

    SceneObject& third = Make();
    Tweens::LocalScaleTo(third, Vector3(3.0f), 1.0f).OnComplete([&] { ++actions; });
    // Killed before a single frame has run, so the scale must still be 1 and the completion action
    // must not run.
    Tweens::KillAll();
    StepFrames(90);
    EXPECT_EQ(third.GetTransform().LocalScale(), Vector3(1.0f));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
    SceneObject& item = Make();
    bool completed = false;
    Tween tween = Tweens::Move(item, Vector3(5, 0, 0), 0.2f).OnComplete([&] { completed = true; });
    // Three of the tween's 12 frames, so the target dies in mid-flight.
    StepFrames(3);
    Destroy(item);
    StepFrames(30);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(tween.IsDone());

    float volume = 1.0f;
    SceneObject& owner = Make();
    // The tween writes straight into the local volume; owner only decides how long it may go on
    // doing so.
    Tweens::Float(owner, volume, 0.0f, 0.5f);
    StepFrames(10);
    Destroy(owner);
    const float atDeath = volume;
    StepFrames(60);
    // Twenty of the 30 frames were left at the owner's death, so a tween still running would have
    // changed the value.
    EXPECT_EQ(volume, atDeath);
}

TEST_F(TweenTest, EveryEndingRunsExactlyOneOfTheCompletionAndKillActions) {
    // completes says which action must run: true expects one completion and no kill, false the
    // reverse.
    struct Case {
        const char* ending;
        std::function<void(Tween, SceneObject&)> end;  // after 10 of its 30 frames
        bool completes;
    };
    const Case cases[] = {
        {"reaches its end", [](Tween, SceneObject&) {}, true},
        {"killed", [](Tween tween, SceneObject&) { tween.Kill(); }, false},
        {"killed completing", [](Tween tween, SceneObject&) { tween.Kill(true); }, true},
        {"killed by target", [](Tween, SceneObject& item) { Tweens::Kill(item); }, false},
        {"killed by target completing", [](Tween, SceneObject& item) { Tweens::Kill(item, true); },
         true},
        {"kill all", [](Tween, SceneObject&) { Tweens::KillAll(); }, false},
        {"target destroyed", [](Tween, SceneObject& item) { Destroy(item); }, false},
        {"target destroyed, then killed completing",
         [](Tween tween, SceneObject& item) {
             Destroy(item);
             // Asking for completion does not help once the target is gone: this case still
             // expects the kill action.
             tween.Kill(true);
         },
         false},
        {"another tween started on the target",
         [](Tween, SceneObject& item) { Tweens::Move(item, Vector3(0, 0, 9), 1.0f); }, true},
    };
    for (const Case& test : cases) {
        SceneObject& item = Make();
        int completed = 0;
        int killed = 0;
        Tween tween =
            Tweens::Move(item, Vector3(5, 0, 0), 0.5f).OnComplete([&] { ++completed; }).OnKill([&] {
                ++killed;
            });
        StepFrames(10);
        test.end(tween, item);
        // With the first 10 frames this passes the tween's 30, so a case that leaves it alone
        // reaches its natural end.
        StepFrames(60);
        EXPECT_EQ(completed, test.completes ? 1 : 0) << test.ending;
        EXPECT_EQ(killed, test.completes ? 0 : 1) << test.ending;
        EXPECT_TRUE(tween.IsDone()) << test.ending;
        // Ends the extra tween of the last case too. Nothing may run into the next pass, because
        // the callbacks refer to counters that die with this one.
        Tweens::KillAll();
    }
}

TEST_F(TweenTest, KillingASequenceRunsTheKillActionsOfItsRunningMembersOnly) {
    SceneObject& item = Make();
    std::vector<std::string> ended;
    Sequence sequence = Tweens::CreateSequence()
                            .Append(Tweens::Move(item, Vector3(1, 0, 0), 0.1f)
                                        .OnComplete([&] { ended.push_back("first completed"); })
                                        .OnKill([&] { ended.push_back("first killed"); }))
                            .Append(Tweens::Move(item, Vector3(2, 0, 0), 1.0f).OnKill([&] {
                                ended.push_back("second killed");
                            }))
                            .OnKill([&] { ended.push_back("sequence killed"); });
    // 0.2 s: the first member, 0.1 s long, has completed and the second is a tenth of the way
    // through.
    StepFrames(12);
    // The finished member's record goes to the next tween started: killing the sequence
    // must leave that unrelated tween running.
    SceneObject& other = Make();
    Tween unrelated = Tweens::Move(other, Vector3(0, 3, 0), 0.5f);
    StepFrames(1);
    sequence.Kill();
    // "first killed" is absent because that member had already completed. Members report before
    // the sequence does.
    EXPECT_EQ(ended,
              (std::vector<std::string>{"first completed", "second killed", "sequence killed"}));
    // A sequence that knew its members by record alone would have killed this tween in place of
    // its finished one.
    EXPECT_TRUE(unrelated.IsActive());
    StepFrames(30);
    ExpectNear(PositionOf(other), Vector3(0, 3, 0));
}

TEST_F(TweenTest, KillAllLetsKillActionsStartNewTweens) {
    SceneObject& item = Make();
    Tween move;
    Tween grow;
    int killed = 0;
    Tweens::Move(item, Vector3(5, 0, 0), 1.0f).OnKill([&] {
        ++killed;
        // Started while KillAll is still at work. It must end just the tweens that were running
        // when it was called, or these two would die at once.
        move = Tweens::Move(item, Vector3(0, 1, 0), 0.2f);
        grow = Tweens::LocalScaleTo(item, Vector3(2.0f), 0.2f);
    });
    Tweens::LocalScaleTo(item, Vector3(3.0f), 1.0f).OnKill([&] { ++killed; });
    StepFrames(1);
    Tweens::KillAll();
    // Each of the two original tweens is reported once, even though the first one's action added
    // new ones.
    EXPECT_EQ(killed, 2);
    EXPECT_TRUE(move.IsActive());
    EXPECT_TRUE(grow.IsActive());
    StepFrames(15);
    // The scale lands on 2, the new tween's end, and not on 3, the end of the killed one.
    ExpectNear(item.GetTransform().LocalScale(), Vector3(2.0f));
}

TEST_F(TweenTest, ChangedEndBendsTheRestOfTheWayAndLandsOnIt) {
    SceneObject& item = Make();
    bool landed = false;
    Tween jump =
        Tweens::Jump(item, Vector3(0, 2, 0), 5.0f, 1, 0.3f).OnComplete([&] { landed = true; });
    // Half of the jump's 18 frames, so the end changes in mid-air.
    StepFrames(9);
    jump.ChangeEnd(Vector3(0, 1.5f, 0));
    // One frame more than the remaining nine; the changed end does not lengthen the jump.
    StepFrames(10);
    EXPECT_TRUE(landed);
    ExpectNear(PositionOf(item), Vector3(0, 1.5f, 0), 1e-5f);

    LogCapture log;
    // A rotation has no end that can be changed this way, so the call is answered with a warning.
    Tweens::LocalRotateBy(item, Vector3(0, 90, 0), 0.1f).ChangeEnd(Vector3(1.0f));
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "ChangeEnd works on move, jump and scale"), 1);
}

TEST_F(TweenTest, CompletionActionCanChainANewTweenAndRoutinesCanWaitForOne) {
    class Host : public Behaviour {};
    Host& host = Make().AddComponent<Host>();
    SceneObject& item = Make();
    float alpha = 0.0f;
    bool resumed = false;
    Tween fade = Tweens::Float(host, alpha, 1.0f, 0.5f).OnComplete([&] {
        Tweens::Move(item, Vector3(0, 2, 0), 0.5f);
    });
    // The lambda takes its values as parameters because a coroutine keeps copies of those.
    // Captures would live in the lambda object, a temporary that is gone when this statement ends,
    // while the routine is still waiting.
    host.StartRoutine([](Tween fade, bool* resumed) -> Routine {
        co_await WaitFor(fade);
        *resumed = true;
    }(fade, &resumed));
    // One frame short of the fade's 30, so the routine must still be waiting.
    StepFrames(29);
    EXPECT_FALSE(resumed);
    // Frame 31 in total, which leaves one spare frame for the routine to be resumed after the fade
    // ends.
    StepFrames(2);
    EXPECT_TRUE(resumed);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    // The move was started by the fade's completion, so its own 30 frames count from there.
    StepFrames(31);
    ExpectNear(PositionOf(item), Vector3(0, 2, 0));
}

TEST_F(TweenTest, DelayAndUnscaledTime) {
    SceneObject& item = Make();
    SceneObject& ui = Make();
    Tweens::Move(item, Vector3(1, 0, 0), 0.5f).SetDelay(0.5f);
    Tweens::Move(ui, Vector3(1, 0, 0), 0.5f).SetIgnoreTimeScale();
    StepFrames(30);
    ExpectNear(PositionOf(item), Vector3(0.0f), 1e-5f);  // still in its delay
    Time::SetTimeScale(0.0f);
    // In running game time these 30 frames would carry item from the end of its delay to (1, 0,
    // 0). At time scale 0 it must stay at the start.
    StepFrames(30);
    ExpectNear(PositionOf(ui), Vector3(1, 0, 0));
    ExpectNear(PositionOf(item), Vector3(0.0f), 1e-5f);  // game time is paused
}

}  // namespace
