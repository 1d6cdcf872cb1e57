/*
 * Shows a progress value as a coloured bar and a label. Awake finds the two widgets once, OnEnable
 * subscribes to the manager's event and OnDisable drops the subscription. Each event goes through
 * UpdateProgress, which gets the colour from EvaluateGradient and the words from ProgressText. If
 * one widget is missing, the other still updates.
 */
#include "game/stations/ProgressDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Locale.h"
#include "game/core/RestaurantManager.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(ProgressDisplay);

void GradientKey::DeclareFields(engine::FieldVisitor& fields) {
    fields.Field("time", time);
    fields.Field("color", color);
}

void ProgressDisplay::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("progressGradient", progressGradient);
}

void ProgressDisplay::Awake() {
    for (engine::UiImage* image : Owner().GetComponentsInChildren<engine::UiImage>(true)) {
        // The panel's own background is an image too: the bar is the one that fills.
        if (image->FillMethod() != engine::UiFillMethod::None) {
            progressFill = image;
            break;
        }
    }
    progressText = Owner().GetComponentInChildren<engine::UiText>(true);
    if (!progressFill || !progressText) {
        engine::Log::Warning("ProgressDisplay on " + Owner().Path() +
                             " needs a filled UiImage (fillMethod set) and a UiText on the panel "
                             "or below it; what is missing stays blank.");
    }
}

void ProgressDisplay::OnEnable() {
    RestaurantManager* manager = RestaurantManager::Instance();
    if (manager == nullptr) {
        engine::Log::Warning("ProgressDisplay on " + Owner().Path() +
                             ": no restaurant manager to follow; put the manager before the "
                             "panel in the scene.");
        return;
    }
    // The subscription is registered under this component, which is how OnDisable finds it again.
    // The lambda captures a raw this, so it must be removed before the component goes away.
    manager->OnUnlock.Subscribe(*this, [this](float progress) { UpdateProgress(progress); });
}

void ProgressDisplay::OnDisable() {
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->OnUnlock.Unsubscribe(*this);
    }
}

void ProgressDisplay::UpdateProgress(float progress) {
    if (engine::UiImage* fill = progressFill.Get()) {
        fill->SetColor(EvaluateGradient(progress));
        fill->SetFillAmount(progress);
    }
    if (engine::UiText* text = progressText.Get()) {
        text->SetText(ProgressText(progress));
    }
}

engine::Color ProgressDisplay::EvaluateGradient(float progress) const {
    if (progressGradient.empty()) {
        return engine::Color(1.0f);
    }
    // Keys may be listed in any order, so a copy is sorted. The stable sort keeps keys of equal
    // time as listed, which gives a hard step: with B then C at 0.5, progress 0.5 shows B and
    // anything just above blends from C.
    std::vector<GradientKey> keys = progressGradient;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
    // Negated so that NaN also ends here and gets the first colour.
    if (!(progress > keys.front().time)) {
        return keys.front().color;
    }
    for (size_t index = 1; index < keys.size(); ++index) {
        const GradientKey& before = keys[index - 1];
        const GradientKey& after = keys[index];
        if (progress <= after.time) {
            const float span = after.time - before.time;
            // With keys at 0.2 and 0.6, progress 0.3 gives 0.1 / 0.4 = 0.25, a quarter of the way
            // to the later colour.
            const float share = span > 0.0f ? (progress - before.time) / span : 1.0f;
            return before.color + (after.color - before.color) * share;
        }
    }
    return keys.back().color;
}

std::string ProgressDisplay::ProgressText(float progress) {
    const float percent = progress * 100.0f;
    char digits[64];
    // NaN and infinity print as 0. A finite float has at most 39 digits before the point, so 64
    // characters are enough.
    std::snprintf(digits, sizeof digits, "%.2f",
                  std::isfinite(percent) ? static_cast<double>(percent) : 0.0);
    std::string number = digits;
    // "12.50" becomes "12.5", and "50.00" becomes "50." and then loses its point below. The point
    // stops the loop, so the zero of 50 itself is kept.
    while (number.back() == '0') {
        number.pop_back();
    }
    if (number.back() == '.') {
        number.pop_back();
    } else if (const size_t point = number.find('.'); point != std::string::npos) {
        // Swapped only after trimming, because the steps above look for a plain point.
        number.replace(point, 1, engine::Locale::DecimalSeparator());
    }
    // A tiny negative such as -0.00001 prints as "-0.00" and is trimmed to "-0".
    if (number == "-0") {
        number = "0";
    }
    return "PROGRESS " + number + "%";
}

}  // namespace game
