// The carried stack: counting items in flight, flights that end without landing, kinds, the
// tray, and the follow chain.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "game/carrying/WobblingStack.h"
#include "game/core/RestaurantManager.h"
#include "tests/support/EngineFixture.h"

using namespace game;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Loads a scene with a carrier, its stack and a tray, throws items at the stack and steps frames
// to watch them arrive. Time moves only through StepFrames, at 60 frames to the second, so a jump
// of 0.3 s takes about 18 frames. Count covers landed items while Height adds those still in
// flight, so the checks compare the two before and after a flight ends. The height at which an
// item lands shows which level it was given.
class WobblingStackTest : public testing_support::EngineFixture {
protected:
    // The tray starts inactive so that a test can see the stack switch it on. One frame is stepped
    // before the stack is looked up, so each test begins with a scene that has already run.
    void SetUp() override {
        EngineFixture::SetUp();
        UseContent({"Carry"});
        WriteContent("scenes/Carry.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "RestaurantManager"}]},
            {"name": "Carrier", "position": [2, 0, 3], "children": [
                {"name": "Stack", "position": [0, 1, 0.5], "components": [
                    {"type": "WobblingStack", "tray": "Carrier/Stack/Tray"}],
                 "children": [{"name": "Tray", "active": false}]}]}]})");
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        StepFrames(1);
        stack = engine::FindObjectOfType<WobblingStack>();
        ASSERT_NE(stack, nullptr);
    }
    SceneObject& Item() { return SceneObject::Create("Food"); }
    // Steps until `item` has landed; its height (world y) on the frame it lands, when it
    // stands exactly on its landing point and the chain has not moved it yet.
    float LandingHeight(SceneObject& item) {
        const int landed = stack->Count();
        // Stops at the first change of Count, or after 40 frames (0.67 s, over twice the jump
        // time) so that a lost item cannot hang the test.
        for (int frame = 0; frame < 40 && stack->Count() == landed; ++frame) {
            StepFrames(1);
        }
        // Exactly one more item must have landed. Two landing on the same frame would also fail
        // here, so callers space their throws out or wait for one before throwing the next.
        EXPECT_EQ(stack->Count(), landed + 1) << "nothing landed";
        return item.GetTransform().Position().y;
    }
    // The stack sits at y 1; food items are 0.35 high; level 1 is the first landing point.
    static float Level(int level) { return 1.0f + 0.35f * static_cast<float>(level); }
    SceneObject& Tray() { return *runtime->ActiveScene().FindByPath("Carrier/Stack/Tray"); }
    WobblingStack* stack = nullptr;
};

TEST_F(WobblingStackTest, HeightCountsItemsInFlightAndCountOnlyLandedOnesInLandingOrder) {
    SceneObject& first = Item();
    SceneObject& second = Item();
    SceneObject& third = Item();
    stack->AddToStack(first, StackType::Food);
    StepFrames(3);
    stack->AddToStack(second, StackType::Food);
    StepFrames(3);
    stack->AddToStack(third, StackType::Food);
    EXPECT_EQ(stack->Height(), 3);
    EXPECT_EQ(stack->Count(), 0);
    EXPECT_TRUE(Tray().ActiveSelf()) << "shown by the first add";
    // The first item is now 19 frames into its flight (0.32 s), the second 16 (0.27 s) and the
    // third 13 (0.22 s), so only one has passed 0.3 s.
    StepFrames(13);  // the first jump (0.3 s) has landed
    EXPECT_EQ(stack->Count(), 1);
    StepFrames(12);
    EXPECT_EQ(stack->Count(), 3);
    // Items leave from the top, so getting the third and then the second back proves they were
    // stacked in the order they landed.
    EXPECT_EQ(stack->RemoveFromStack(), &third);
    EXPECT_EQ(stack->RemoveFromStack(), &second);
}

TEST_F(WobblingStackTest, TheKindHoldsUntilNothingIsLandedOrInTheAir) {
    SceneObject& food = Item();
    stack->AddToStack(food, StackType::Food);
    // 20 frames are 0.33 s, enough for the first item to land before the second is thrown.
    StepFrames(20);
    SceneObject& second = Item();
    stack->AddToStack(second, StackType::Trash);
    EXPECT_EQ(stack->GetStackType(), StackType::Food) << "set by the first item only";
    EXPECT_FLOAT_EQ(stack->stackOffset(), 0.35f);

    EXPECT_EQ(stack->RemoveFromStack(), &food);
    EXPECT_EQ(stack->GetStackType(), StackType::Food) << "an item is still flying in";
    EXPECT_FALSE(Tray().ActiveSelf()) << "nothing has landed";
    // Nothing is landed at this point and one item is in flight. This is the gap in which a check
    // of landed items alone would let the kind change.
    SceneObject& third = Item();
    stack->AddToStack(third, StackType::Trash);
    EXPECT_EQ(stack->GetStackType(), StackType::Food) << "no other kind slips in under it";
    EXPECT_EQ(stack->RemoveFromStack(), nullptr) << "the flying items have not landed";
    StepFrames(20);
    EXPECT_EQ(stack->Count(), 2) << "they join when they land";
    EXPECT_TRUE(Tray().ActiveSelf());

    // Both items were thrown in the same frame and landed together; the later throw still ends up
    // on top.
    EXPECT_EQ(stack->RemoveFromStack(), &third);
    EXPECT_EQ(stack->RemoveFromStack(), &second);
    EXPECT_EQ(stack->GetStackType(), StackType::None);
    EXPECT_FALSE(Tray().ActiveSelf());

    SceneObject& lost = Item();
    stack->AddToStack(lost, StackType::Trash);
    // No frame is stepped between the destroy and the check, so the kind has to be worked out from
    // flights that are still alive when it is asked for.
    engine::Destroy(lost);
    EXPECT_EQ(stack->GetStackType(), StackType::None) << "its only item died in the air";
    SceneObject& package = Item();
    stack->AddToStack(package, StackType::Package);
    EXPECT_EQ(stack->GetStackType(), StackType::Package);
}

TEST_F(WobblingStackTest, TheChainSnapsTheBottomFollowsWithLagAndBendsOnlyWhileSteering) {
    std::vector<SceneObject*> items;
    for (int index = 0; index < 4; ++index) {
        items.push_back(&Item());
        stack->AddToStack(*items.back(), StackType::Food);
    }
    StepFrames(30);
    ASSERT_EQ(stack->Count(), 4);
    SceneObject& carrier = *runtime->ActiveScene().FindByPath("Carrier");

    // Moves the carrier from x 2 to x 4 in one go. The stack is its child and moves with it, so an
    // item's lag is its remaining distance to x 4.
    carrier.GetTransform().SetPosition(Vector3(4, 0, 3));
    StepFrames(1);
    EXPECT_EQ(items[0]->GetTransform().Position(), stack->GetTransform().Position())
        << "the bottom item is snapped";
    const float lagSecond = 4.0f - items[1]->GetTransform().Position().x;
    const float lagTop = 4.0f - items[3]->GetTransform().Position().x;
    EXPECT_GT(lagTop, lagSecond) << "upper items lag more";

    // One second without steering is long enough for both the lag and the tilt to die away to
    // within the tolerances below.
    StepFrames(60);  // joystick centred: the pile straightens out
    for (int index = 1; index < 4; ++index) {
        EXPECT_NEAR(
            engine::Quat::Angle(items[index]->GetTransform().Rotation(), engine::Quat::Identity()),
            0.0f, 0.01f);
        EXPECT_NEAR(items[index]->GetTransform().Position().x, 4.0f, 1e-3f);
    }

    engine::Input::SetScriptedAxes(engine::Vector2(0.0f, 1.0f));
    StepFrames(10);
    EXPECT_GT(engine::Quat::Angle(items[3]->GetTransform().Rotation(), engine::Quat::Identity()),
              0.1f)
        << "steering tilts the pile";
    engine::Input::ClearScriptedAxes();

    // The top item was tilted by the steering just before, so an exact identity rotation shows
    // that removal resets it instead of handing it over bent.
    SceneObject* taken = stack->RemoveFromStack();
    EXPECT_EQ(taken->GetTransform().Rotation(), engine::Quat::Identity());
}

TEST_F(WobblingStackTest, AFlightThatEndsWithoutLandingStopsCountingAndFreesItsLevel) {
    struct Case {
        const char* ending;
        std::function<void(SceneObject&)> end;
    };
    const Case cases[] = {
        {"item destroyed", [](SceneObject& item) { engine::Destroy(item); }},
        {"every tween killed, as at scene end", [](SceneObject&) { engine::Tweens::KillAll(); }},
        {"a new owner kills its jump and flies it away",
         [](SceneObject& item) {
             // The item stays alive and gets a new tween at once, so neither being alive nor being
             // in motion is proof that it is still heading for the stack.
             engine::Tweens::Kill(item);
             engine::Tweens::Move(item, Vector3(9, 0, 0), 0.2f);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.ending);
        // Empties the stack between cases: the previous case leaves two landed items, and
        // RemoveFromStack returns null once none is left.
        while (stack->RemoveFromStack() != nullptr) {
        }
        SceneObject& bottom = Item();
        stack->AddToStack(bottom, StackType::Food);
        // Called only to wait for the landing, so that the next item is thrown onto one landed
        // item.
        LandingHeight(bottom);
        SceneObject& lost = Item();
        stack->AddToStack(lost, StackType::Food);
        // 5 frames are 0.08 s, well inside the 0.3 s jump, so the flight is cut off in the air.
        StepFrames(5);
        test.end(lost);
        EXPECT_EQ(stack->Height(), 1) << "at once, before any frame";
        // Half a second outlasts both the jump and the 0.2 s move of the new owner, so a late
        // landing of the lost item would show up in the counts.
        StepFrames(30);
        EXPECT_EQ(stack->Height(), 1);
        EXPECT_EQ(stack->Count(), 1);

        SceneObject& next = Item();
        stack->AddToStack(next, StackType::Food);
        EXPECT_EQ(stack->Height(), 2);
        // Level 2 is 1 + 2 * 0.35 = 1.7. If the lost item still held its level, this one would
        // land at 2.05.
        EXPECT_FLOAT_EQ(LandingHeight(next), Level(2)) << "not a level too high";
    }
}

TEST_F(WobblingStackTest, ItemsStillInTheAirCloseUpWhenOneBelowThemLeaves) {
    SceneObject& first = Item();
    SceneObject& second = Item();
    SceneObject& third = Item();
    for (SceneObject* item : {&first, &second, &third}) {
        stack->AddToStack(*item, StackType::Food);
        StepFrames(2);  // each lands on a frame of its own
    }
    // The second item has been flying for 4 frames, with the first below it and the third above
    // it, all still in the air.
    engine::Destroy(second);
    EXPECT_EQ(stack->Height(), 2);
    SceneObject& fourth = Item();
    stack->AddToStack(fourth, StackType::Food);  // in the same frame, before the jump notices
    EXPECT_EQ(stack->Height(), 3);
    // These calls must follow the landing order, because each one waits for the next single
    // landing. The third item was thrown at level 3 (2.05) and has to come down at level 2 (1.7).
    EXPECT_FLOAT_EQ(LandingHeight(first), Level(1));
    EXPECT_FLOAT_EQ(LandingHeight(third), Level(2)) << "no gap where the second one was";
    EXPECT_FLOAT_EQ(LandingHeight(fourth), Level(3));
    EXPECT_EQ(stack->RemoveFromStack(), &fourth);
    EXPECT_EQ(stack->RemoveFromStack(), &third);

    // Taking the landed item away lowers the one still flying in.
    SceneObject& fifth = Item();
    stack->AddToStack(fifth, StackType::Food);
    StepFrames(4);
    // The fifth item is 4 frames into a jump aimed at level 2, so its target has to drop to 1.35
    // in mid-flight.
    EXPECT_EQ(stack->RemoveFromStack(), &first);
    EXPECT_EQ(stack->Height(), 1);
    EXPECT_FLOAT_EQ(LandingHeight(fifth), Level(1));
}

}  // namespace
