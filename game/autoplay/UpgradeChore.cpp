#include "game/autoplay/UpgradeChore.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace game {

namespace {

// Above paying for purchases: the plan spends only what the next purchase does not need, and
// it takes no walk.
constexpr float UpgradeWorth = 120.0f;
// A tap's click runs at once; a frame between taps lets the panel show or hide.
constexpr int FramesBetweenTaps = 1;

}  // namespace

engine::SceneObject* UpgradeChore::Panel() {
    return engine::Runtime::Current().ActiveScene().FindByPath(PanelPath);
}

float UpgradeChore::Worth(const ChoreContext& context) const {
    const engine::SceneObject* panel = Panel();
    if (panel == nullptr || (!BotFinger::IsShown(OpenPath) && !BotFinger::IsShown(PanelPath))) {
        return 0.0f;
    }
    const std::optional<Upgrade> next = UpgradePlan::Next(context.manager);
    return next && UpgradePlan::RowFor(*panel, *next) != nullptr ? UpgradeWorth : 0.0f;
}

void UpgradeChore::Begin(const ChoreContext&) {
    step = Step::Open;
    waitFrames = 0;
    shopper.Reset();
}

ChoreState UpgradeChore::Work(ChoreContext& context) {
    if (waitFrames > 0) {
        --waitFrames;
        return ChoreState::Working;
    }
    waitFrames = FramesBetweenTaps;
    switch (step) {
        case Step::Open:
            step = Step::Buy;
            if (!BotFinger::IsShown(PanelPath) && !context.finger.Tap(OpenPath)) {
                return ChoreState::Done;
            }
            return ChoreState::Working;
        case Step::Buy:
            if (const engine::SceneObject* panel = Panel();
                panel != nullptr && shopper.TapNext(context.manager, context.finger, *panel)) {
                return ChoreState::Working;  // then the next, while one is worth it
            }
            step = Step::Close;
            return ChoreState::Working;
        case Step::Close:
            step = Step::Closed;
            if (BotFinger::IsShown(PanelPath)) {
                context.finger.Tap(ClosePath);
            }
            return ChoreState::Working;
        case Step::Closed:
            if (BotFinger::IsShown(PanelPath)) {
                engine::Log::Warning("Autoplay: the upgrade panel did not close on its button.");
            }
            return ChoreState::Done;
    }
    return ChoreState::Done;
}

}  // namespace game
