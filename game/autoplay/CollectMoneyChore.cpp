#include "game/autoplay/CollectMoneyChore.h"

#include "engine/core/SceneObject.h"
#include "game/autoplay/PayChore.h"

namespace game {

namespace {

// Between paying in full and serving: the walk to the pay point comes next.
constexpr float BuysSomethingWorth = 80.0f;
// Just above serving, so money does not pile up while the bot stands at the counter.
constexpr float PlentyWorth = 75.0f;
// Below everything that earns: picked up when there is nothing else to do.
constexpr float LooseChangeWorth = 20.0f;

}  // namespace

int64_t CollectMoneyChore::MoneyOn(const MoneyPile& pile) {
    return static_cast<int64_t>(pile.Count()) + pile.HiddenMoney();
}

MoneyPile* CollectMoneyChore::RichestPile(const RestaurantManager& manager,
                                          engine::Vector3 near) const {
    MoneyPile* best = nullptr;
    int64_t bestMoney = 0;
    float bestDistance = 0.0f;
    for (const engine::Ref<MoneyPile>& pile : piles.Of(manager)) {
        if (pile.Get() == nullptr || !pile->Owner().ActiveInHierarchy()) {
            continue;
        }
        const int64_t money = MoneyOn(*pile);
        const float distance = engine::Vec3::Distance(pile->GetTransform().Position(), near);
        if (money > 0 && (best == nullptr || money > bestMoney ||
                          (money == bestMoney && distance < bestDistance))) {
            best = pile.Get();
            bestMoney = money;
            bestDistance = distance;
        }
    }
    return best;
}

float CollectMoneyChore::Worth(const ChoreContext& context) const {
    int64_t lying = 0;
    for (const engine::Ref<MoneyPile>& pile : piles.Of(context.manager)) {
        if (pile.Get() != nullptr && pile->Owner().ActiveInHierarchy()) {
            lying += MoneyOn(*pile);
        }
    }
    if (lying == 0) {
        return 0.0f;
    }
    const int64_t balance = context.manager.GetMoney();
    const int64_t price = PayChore::RemainingPrice(context.manager);
    if (PayChore::OpenPayPoint(context.manager) != nullptr && balance < price &&
        balance + lying >= price) {
        return BuysSomethingWorth;
    }
    return lying >= PlentyOfMoney ? PlentyWorth : LooseChangeWorth;
}

void CollectMoneyChore::Begin(const ChoreContext& context) {
    target = RichestPile(context.manager, context.player.GetTransform().Position());
}

bool CollectMoneyChore::Goal(const ChoreContext&, engine::Vector3& goal) const {
    if (target.Get() == nullptr) {
        return false;
    }
    goal = target->GetTransform().Position();
    return true;
}

bool CollectMoneyChore::IsThere(const ChoreContext&) const {
    return target.Get() != nullptr && target->player() != nullptr;
}

ChoreState CollectMoneyChore::Work(ChoreContext&) {
    if (target.Get() == nullptr || target->player() == nullptr) {
        return ChoreState::Done;
    }
    // Payments keep coming while the counter serves on: it is collected at once while the
    // player stays, so an empty, idle pile is the end.
    return MoneyOn(*target) == 0 && !target->IsCollectingMoney() ? ChoreState::Done
                                                                 : ChoreState::Working;
}

}  // namespace game
