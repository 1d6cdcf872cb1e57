// Customers: walking in, ordering once at the head of the line, receiving food, the bubble
// over them, and putting every item on the table, those still flying in included.
#include <gtest/gtest.h>

#include "game/carrying/WobblingStack.h"
#include "tests/game/people/CounterFixture.h"

namespace {

using game::CustomerController;

class CustomerControllerTest : public testing_support::CounterFixture {
protected:
    CustomerController& FirstOrdering() {
        Counter().Unlock(false);
        EXPECT_TRUE(StepUntil([&] {
            CustomerController* head = Counter().QueuedCustomer(0);
            return head != nullptr && head->HasOrder();
        }));
        return *Counter().QueuedCustomer(0);
    }
};

TEST_F(CustomerControllerTest, WalksToTheHeadOfTheLineOrdersOnceAndShowsWhatItStillWants) {
    LoadRestaurant();
    CustomerController& customer = FirstOrdering();
    const engine::Vector3 at = customer.GetTransform().Position();
    const engine::Vector3 head = Object("Counter/Queue/Q0").GetTransform().Position();
    EXPECT_LT(engine::Vec3::Distance(at, head), 0.3f) << "ordered only after arriving";
    EXPECT_GE(customer.OrderCount(), 1);
    EXPECT_LE(customer.OrderCount(), 5);
    EXPECT_EQ(Bubble().Displayer(), &customer.Owner());
    EXPECT_EQ(BubbleText(), std::to_string(customer.OrderCount()));
    EXPECT_TRUE(Object("Canvas/Bubble/Icon").ActiveSelf());

    const int ordered = customer.OrderCount();
    // Sent to the same head place again, it does not order a second time.
    customer.UpdateQueue(Object("Counter/Queue/Q0").GetTransform(), true);
    StepFrames(30);
    EXPECT_EQ(customer.OrderCount(), ordered);
}

TEST_F(CustomerControllerTest, BubbleShowsNoSeatWithoutIconOnceTheOrderIsFilledAndHidesOnSeat) {
    maxOrder = 1;
    LoadRestaurant();
    CustomerController& customer = FirstOrdering();
    customer.FillOrder(*game::PoolManager::Instance()->SpawnObject("Food"));
    EXPECT_EQ(BubbleText(), "NO SEAT!");
    EXPECT_FALSE(Object("Canvas/Bubble/Icon").ActiveSelf());
    customer.AssignSeat(Object("Counter/Exit").GetTransform());
    EXPECT_FALSE(Bubble().IsShown());
    EXPECT_EQ(Bubble().Displayer(), nullptr);
}

TEST_F(CustomerControllerTest, PutsItemsStillFlyingInOnTheTableBeforeSitting) {
    maxOrder = 5;
    LoadRestaurant();
    CustomerController& customer = FirstOrdering();
    game::WobblingStack& carried = *customer.stack.Get();
    customer.FillOrder(*game::PoolManager::Instance()->SpawnObject("Food"));
    StepFrames(30);  // landed
    engine::SceneObject& seat = Object("Counter/Exit");
    seat.GetTransform().SetPosition(customer.GetTransform().Position());
    seat.GetTransform().SetRotation(customer.GetTransform().Rotation());
    customer.AssignSeat(seat.GetTransform());
    // The moment the landed item leaves for the table, another one is on its way up.
    ASSERT_TRUE(StepUntil([&] { return carried.Count() == 0; }, 300));
    customer.FillOrder(*game::PoolManager::Instance()->SpawnObject("Food"));
    ASSERT_EQ(carried.Height(), 1);
    ASSERT_TRUE(StepUntil([&] { return customer.ReadyToEat(); }, 300));
    EXPECT_EQ(carried.Height(), 0) << "nothing left on the customer when it sits";
}

}  // namespace
