#include "game/autoplay/MoneyLedger.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "game/core/RestaurantManager.h"

namespace game {

namespace {
int64_t Held(const MoneyPile& pile) {
    return static_cast<int64_t>(pile.Count()) + pile.HiddenMoney();
}
// A customer's or a car's station serves only the buyers in its line.
CustomerController* Queued(const CounterTable& counter, int index) {
    return counter.QueuedCustomer(index);
}
CarController* Queued(const DriveThruCounter& window, int index) {
    return window.QueuedCar(index);
}
}  // namespace

void MoneyLedger::Enter() {
    for (const Pile& entry : piles) {
        if (entry.payments) {
            leftBehind += entry.held;
        }
    }
    piles.clear();
    counters.clear();
    windows.clear();
    std::vector<const MoneyPile*> paymentPiles;
    for (CounterTable* counter : engine::FindObjectsOfType<CounterTable>(true)) {
        counters.push_back({engine::Ref<CounterTable>(counter), {}});
        paymentPiles.push_back(counter->moneyPile.Get());
    }
    for (DriveThruCounter* window : engine::FindObjectsOfType<DriveThruCounter>(true)) {
        windows.push_back({engine::Ref<DriveThruCounter>(window), {}});
        paymentPiles.push_back(window->moneyPile.Get());
    }
    payPoints.clear();
    for (UnlockableBuyer* payPoint : engine::FindObjectsOfType<UnlockableBuyer>(true)) {
        payPoints.push_back({engine::Ref<UnlockableBuyer>(payPoint),
                             engine::Ref<Unlockable>(payPoint->ForSale()), payPoint->UnlockPrice(),
                             payPoint->PaidAmount()});
    }
    if (const RestaurantManager* manager = RestaurantManager::Instance()) {
        for (int index = 0; index < UpgradeCount; ++index) {
            upgradeLevels[index] = manager->GetUpgradeLevel(static_cast<Upgrade>(index));
            upgradePrices[index] = manager->GetUpgradePrice(static_cast<Upgrade>(index));
        }
    }
    for (MoneyPile* pile : engine::FindObjectsOfType<MoneyPile>(true)) {
        const bool payments =
            std::find(paymentPiles.begin(), paymentPiles.end(), pile) != paymentPiles.end();
        piles.push_back(
            {engine::Ref<MoneyPile>(pile), payments, Held(*pile), pile->IsCollectingMoney()});
    }
    Observe(0);
}

void MoneyLedger::Observe(int64_t balanceChange) {
    for (Pile& entry : piles) {
        entry.paidNow = 0;
    }
    auto payInto = [this](const MoneyPile* pile, int64_t amount) {
        // Most frames nothing is paid: skip the walk over every pile.
        if (amount == 0) {
            return;
        }
        paid += amount;
        for (Pile& entry : piles) {
            if (entry.pile.Get() == pile && pile != nullptr) {
                entry.paidNow += amount;
            }
        }
    };
    for (auto& line : counters) {
        const int64_t amount = WatchLine(line);
        payInto(line.station ? line.station->moneyPile.Get() : nullptr, amount);
    }
    for (auto& line : windows) {
        const int64_t amount = WatchLine(line);
        payInto(line.station ? line.station->moneyPile.Get() : nullptr, amount);
    }
    // The player may stand on a pay point and a pile at once: what the pay point took comes
    // back onto the rise the pile gave.
    WatchPiles(balanceChange + WatchSpending());
}

int64_t MoneyLedger::WatchSpending() {
    int64_t taken = 0;
    for (PayPoint& entry : payPoints) {
        const UnlockableBuyer* payPoint = entry.payPoint.Get();
        if (payPoint == nullptr) {
            continue;
        }
        if (payPoint->ForSale() == entry.forSale.Get()) {
            taken += std::max(0, payPoint->PaidAmount() - entry.paid);
        } else if (entry.forSale.Get() != nullptr || entry.price > 0) {
            // Bought: the last step paid the rest of its price. The next one's paid amount
            // comes from the record, paid on an earlier visit.
            taken += std::max(0, entry.price - entry.paid);
        }
        entry.forSale = engine::Ref<Unlockable>(payPoint->ForSale());
        entry.price = payPoint->UnlockPrice();
        entry.paid = payPoint->PaidAmount();
    }
    if (const RestaurantManager* manager = RestaurantManager::Instance()) {
        for (int index = 0; index < UpgradeCount; ++index) {
            const Upgrade upgrade = static_cast<Upgrade>(index);
            const int32_t level = manager->GetUpgradeLevel(upgrade);
            if (level == upgradeLevels[index] + 1) {
                taken += upgradePrices[index];
            }
            upgradeLevels[index] = level;
            upgradePrices[index] = manager->GetUpgradePrice(upgrade);
        }
    }
    spent += taken;
    return taken;
}

template <class Station, class Buyer>
int64_t MoneyLedger::WatchLine(Line<Station, Buyer>& line) {
    const Station* station = line.station.Get();
    if (station == nullptr) {
        line.orders.clear();
        return 0;
    }
    // A buyer is paid for as its items come, including the last one, handed over in the frame
    // it leaves the line: buyers stay watched until their order is complete.
    int64_t items = 0;
    for (Order<Buyer>& order : line.orders) {
        if (const Buyer* buyer = order.buyer.Get()) {
            const int32_t left = buyer->HasOrder() ? buyer->OrderCount() : 0;
            items += std::max(0, order.left - left);
            order.left = left;
        }
    }
    std::erase_if(line.orders, [](const Order<Buyer>& order) {
        const Buyer* buyer = order.buyer.Get();
        return buyer == nullptr || (buyer->HasOrder() && buyer->OrderCount() <= 0);
    });
    for (int index = 0; index < station->QueueLength(); ++index) {
        Buyer* buyer = Queued(*station, index);
        if (buyer == nullptr || (buyer->HasOrder() && buyer->OrderCount() <= 0)) {
            continue;
        }
        const engine::Ref<Buyer> ref(buyer);
        const bool known =
            std::any_of(line.orders.begin(), line.orders.end(),
                        [&ref](const Order<Buyer>& order) { return order.buyer == ref; });
        if (!known) {
            line.orders.push_back({ref, buyer->HasOrder() ? buyer->OrderCount() : 0});
        }
    }
    return items * station->SellPrice();
}

void MoneyLedger::WatchPiles(int64_t balanceChange) {
    // The player stands on one pile at a time, so a rise of the balance while one pile is
    // collecting is what came off that pile.
    Pile* collector = nullptr;
    int collecting = 0;
    for (Pile& entry : piles) {
        const MoneyPile* pile = entry.pile.Get();
        const bool now = pile != nullptr && pile->IsCollectingMoney();
        if (now || entry.collecting) {
            collector = &entry;
            ++collecting;
        }
        entry.collecting = now;
    }
    if (collecting > 1) {
        ++unclearFrames;
        collector = nullptr;
    }
    if (collecting == 0 && balanceChange > 0) {
        otherRises += balanceChange;
    }
    for (Pile& entry : piles) {
        const MoneyPile* pile = entry.pile.Get();
        if (pile == nullptr) {
            continue;  // gone with its scene: what it held is left behind on the next entry
        }
        const int64_t held = Held(*pile);
        const int64_t rise = &entry == collector ? balanceChange : 0;
        if (entry.payments) {
            // A reward granted in the same frame rises the balance beyond what left the pile;
            // a rise short of it is money lost on the way, and shows as a gap in the sum.
            if (&entry == collector) {
                const int64_t left = std::max<int64_t>(entry.paidNow + entry.held - held, 0);
                collected += std::clamp<int64_t>(rise, 0, left);
                otherRises += std::max<int64_t>(rise - left, 0);
            }
        } else {
            tips += held - entry.held + rise;
        }
        entry.held = held;
    }
}

int64_t MoneyLedger::OnPaymentPiles() const {
    int64_t money = 0;
    for (const Pile& entry : piles) {
        if (entry.payments && entry.pile.Get() != nullptr) {
            money += entry.held;
        }
    }
    return money;
}

}  // namespace game
