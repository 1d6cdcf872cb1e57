/*
 * Runs the rating dialog around one piece of state, ratedStar: RateGame lights the stars and
 * records the choice, Submit branches on it, and CloseAndClear returns pop-up and stars to empty
 * on both branches. A rating below five shows the message and starts a routine that hides it
 * again; five stores the rate key and opens the configured store page. Visibility changes go
 * through Show, which skips a reference that yields no object, so a partly filled dialog still
 * runs.
 */
#include "game/ads/RateUs.h"

#include <algorithm>
#include <string>

#include "engine/ads/AdConfig.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/UrlOpener.h"
#include "game/ads/ADs_Handler.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(RateUs);

namespace {
void Show(const engine::ObjectRef& object, bool shown) {
    if (engine::SceneObject* target = object.Get()) {
        target->SetActive(shown);
    }
}
}  // namespace

void RateUs::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("ratepop", ratepop);
    fields.Field("feedback", feedback);
    fields.Field("starts", starts);
    fields.Field("ratedStar", ratedStar);
}

void RateUs::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    context.Require("ratepop", static_cast<bool>(ratepop), "not set: name the rating pop-up");
    context.Require("feedback", static_cast<bool>(feedback),
                    "not set: name the thank-you message shown after a low rating");
    // Star n sits at index n, so five stars need six entries. A list that already has an error is
    // not reported a second time.
    if (starts.size() < static_cast<size_t>(MaxStars) + 1 && !context.HasError("starts")) {
        context.Error("starts", "lists " + std::to_string(starts.size()) +
                                    " entries; it needs 6: entry 0 unused (may repeat any "
                                    "star), then the filled stars 1 to 5 in order");
    }
}

void RateUs::OnDisable() {
    // The routine that would hide the message ends with this object: hide it now, not never.
    if (feedbackGap.IsRunning()) {
        StopRoutine(feedbackGap);
        Show(feedback, false);
    }
}

void RateUs::RatePanel() {
    Show(ratepop, true);
}

void RateUs::RateGame(int32_t ratestar) {
    const int32_t clamped = std::clamp(ratestar, 0, MaxStars);
    if (clamped != ratestar) {
        engine::Log::Warning("RateUs on " + Owner().Path() + ": a star button gave " +
                             std::to_string(ratestar) + " stars; counting it as " +
                             std::to_string(clamped) + ". Set its stars to 1 to 5.");
    }
    // Sets all five stars, not just the lit ones, so a lower second choice takes stars away: 4
    // then 2 leaves 1 and 2 lit and turns 3 to 5 off.
    for (int32_t star = 1; star <= MaxStars; ++star) {
        ShowStar(star, star <= clamped);
    }
    ratedStar = clamped;
}

void RateUs::Rateclose() {
    CloseAndClear();
}

void RateUs::Submit() {
    // No star chosen (0) counts as a low rating too. The pop-up closes before the message shows.
    if (ratedStar < MaxStars) {
        engine::Log::Info("Move rate page");
        CloseAndClear();
        Show(feedback, true);
        FeedbackGap();
        return;
    }
    // Coming back from the store is no reason for an app-open advert.
    if (ADs_Handler::instance != nullptr) {
        ADs_Handler::instance->interstitialad = true;
    }
    engine::SettingsStore::Shared().SetString(RateKey, "false");
    const std::string& address = engine::ads::GetAdConfig().storePageAddress;
    if (address.empty()) {
        engine::Log::Warning(
            "RateUs: no store page address is configured (\"ads\" section of "
            "content/config.json, storePageAddress); nothing to open.");
    } else {
        engine::OpenUrl(address);
    }
    CloseAndClear();
}

void RateUs::FeedbackGap() {
    // A second low rating restarts the wait, so the message stays its full time.
    StopRoutine(feedbackGap);
    feedbackGap = StartRoutine(HideFeedbackLater());
}

engine::Routine RateUs::HideFeedbackLater() {
    co_await engine::WaitForSeconds(FeedbackSeconds);
    Show(feedback, false);
}

// The sign is tested before the cast, since a negative number would become a huge index. A star
// beyond a short list is skipped.
void RateUs::ShowStar(int32_t star, bool shown) const {
    if (star >= 0 && static_cast<size_t>(star) < starts.size()) {
        Show(starts[static_cast<size_t>(star)], shown);
    }
}

void RateUs::CloseAndClear() {
    Show(ratepop, false);
    for (int32_t star = 1; star <= MaxStars; ++star) {
        ShowStar(star, false);
    }
    // Without this, reopening the dialog and submitting with no star lit would repeat the last
    // rating.
    ratedStar = 0;
}

}  // namespace game
