#include "game/autoplay/TravelChore.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiButton.h"
#include "game/autoplay/UpgradePlan.h"
#include "game/core/RestaurantData.h"
#include "game/core/SaveSystem.h"

namespace game {

namespace {

// Below buying upgrades and hiring, which come first in a finished restaurant, and above
// every chore that keeps coming back there (serving, collecting), or it would never leave.
constexpr float TravelWorth = 95.0f;
// Game seconds between two looks at the records for somewhere to go.
constexpr double DestinationLookSeconds = 1.0;
// A tap's click runs at once; a frame between taps lets the map show or hide.
constexpr int FramesBetweenTaps = 1;

}  // namespace

Map* TravelChore::FindMap() {
    const engine::Scene* running = &engine::Runtime::Current().ActiveScene();
    for (Map* map : engine::FindObjectsOfType<Map>(true)) {
        if (map->Owner().OwnerScene() == running) {
            return map;
        }
    }
    return nullptr;
}

PanelButton* TravelChore::FindMapButton(const Map& map, bool opens) {
    for (PanelButton* button : engine::FindObjectsOfType<PanelButton>(true)) {
        if (button->opens == opens && button->panel.Get() == &map.Owner()) {
            return button;
        }
    }
    return nullptr;
}

bool TravelChore::IsFinished(int number, RestaurantManager& manager) {
    if (number == engine::Runtime::Current().ActiveScene().BuildIndex()) {
        return manager.AllBought();
    }
    const std::optional<RestaurantData> record =
        SaveSystem::LoadData<RestaurantData>(Map::RestaurantName(number));
    return record.has_value() && record->IsUnlocked;
}

int TravelChore::Destination(const Map& map, RestaurantManager& manager) {
    for (int number = 1; number <= static_cast<int>(map.mapButtons.size()); ++number) {
        if (Map::IsInBuild(number) && Map::IsUnlocked(number) && !IsFinished(number, manager)) {
            return number;
        }
    }
    return 0;
}

float TravelChore::Worth(const ChoreContext& context) const {
    if (context.now < retryAt || !context.manager.AllBought()) {
        return 0.0f;
    }
    if (seenFinished.Get() != &context.manager) {
        seenFinished = &context.manager;
        finishedSeenAt = context.now;
        destinationFoundAt = -1.0;
    }
    if (context.now - finishedSeenAt < PlayOnLimit && UpgradePlan::Next(context.manager)) {
        return 0.0f;  // the balance still buys an upgrade here
    }
    const Map* map = FindMap();
    const PanelButton* opener = map != nullptr ? FindMapButton(*map, true) : nullptr;
    if (opener == nullptr || !BotFinger::IsShown(opener->Owner().Path())) {
        return 0.0f;
    }
    if (destinationFoundAt < 0.0 || context.now - destinationFoundAt >= DestinationLookSeconds) {
        destination = Destination(*map, context.manager);
        destinationFoundAt = context.now;
    }
    return destination > 0 ? TravelWorth : 0.0f;
}

void TravelChore::Begin(const ChoreContext&) {
    step = Step::OpenMap;
    waitFrames = 0;
    leaving = nullptr;
}

ChoreState TravelChore::Retry(ChoreContext& context, const std::string& why) {
    engine::Log::Warning("Autoplay: could not travel on: " + why + "; trying again in " +
                         std::to_string(static_cast<int>(RetrySeconds)) + " s.");
    retryAt = context.now + RetrySeconds;
    if (const Map* map = FindMap(); map != nullptr && map->Owner().ActiveInHierarchy()) {
        if (const PanelButton* closer = FindMapButton(*map, false)) {
            context.finger.Tap(closer->Owner().Path());
        }
    }
    return ChoreState::Done;
}

ChoreState TravelChore::Work(ChoreContext& context) {
    if (step == Step::Leave) {
        // The game covers the screen, saves and loads; done once the next restaurant runs.
        return leaving.Get() == &context.manager ? ChoreState::Working : ChoreState::Done;
    }
    if (waitFrames > 0) {
        --waitFrames;
        return ChoreState::Working;
    }
    waitFrames = FramesBetweenTaps;
    const Map* map = FindMap();
    if (map == nullptr) {
        return ChoreState::Done;  // the scene changed under it
    }
    if (step == Step::OpenMap) {
        const PanelButton* opener = FindMapButton(*map, true);
        if (opener == nullptr || !context.finger.Tap(opener->Owner().Path())) {
            return Retry(context, "the map button took no tap");
        }
        step = Step::PickRestaurant;
        return ChoreState::Working;
    }
    if (!map->Owner().ActiveInHierarchy()) {
        return Retry(context, "the map did not open on its button");
    }
    // As a player reads the map: the first open button of a restaurant not finished yet.
    for (size_t position = 0; position < map->mapButtons.size(); ++position) {
        const engine::UiButton* button = map->mapButtons[position].Get();
        const int number = static_cast<int>(position) + 1;
        if (button == nullptr || !button->Interactable() || IsFinished(number, context.manager)) {
            continue;
        }
        if (!context.finger.Tap(button->Owner().Path())) {
            return Retry(context, "the button of " + Map::RestaurantName(number) + " took no tap");
        }
        step = Step::Leave;
        leaving = &context.manager;
        return ChoreState::Working;
    }
    return Retry(context, "the map opens no restaurant that is not finished");
}

}  // namespace game
