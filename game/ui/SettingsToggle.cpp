/*
 * Draws one sound setting as a sliding switch and flips it on a tap. The state lives in
 * SettingsPanel and not here: Press reads it, stores the opposite and redraws, while OnEnable
 * redraws from the store. Track, knob and label are each optional to Show, which skips those that
 * are missing.
 */
#include "game/ui/SettingsToggle.h"

#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/ui/UiButton.h"
#include "game/ui/SettingsPanel.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(SettingsToggle);

namespace {
const std::vector<std::string_view>& GroupNames() {
    static const std::vector<std::string_view> names{"Music", "Effects"};
    return names;
}
}  // namespace

void SettingsToggle::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("group", group, GroupNames());
    fields.Field("track", track);
    fields.Field("knob", knob);
    fields.Field("stateLabel", stateLabel);
    fields.Field("onColor", onColor);
    fields.Field("offColor", offColor);
    fields.Field("knobTravel", knobTravel);
}

void SettingsToggle::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    // Only the track and the knob are required; a toggle without a stateLabel passes.
    if (!track && !context.HasError("track")) {
        context.Error("track", "not set: name the object with the toggle's track UiImage");
    }
    if (!knob && !context.HasError("knob")) {
        context.Error("knob", "not set: name the object with the toggle's knob UiRect");
    }
}

bool SettingsToggle::IsOn() const {
    return SettingsPanel::IsOn(group);
}

void SettingsToggle::Awake() {
    if (engine::UiButton* button = Owner().GetComponent<engine::UiButton>()) {
        button->OnClick.Subscribe(*this, [this] { Press(); });
    } else {
        engine::Log::Warning("SettingsToggle on " + Owner().Path() +
                             " has no UiButton beside it; add one so a tap can flip it.");
    }
}

// Catches up with a setting changed while the toggle was disabled.
void SettingsToggle::OnEnable() {
    Show(IsOn());
}

void SettingsToggle::Press() {
    // Flips the stored value, not what is drawn, so a missing setting counts as on and the first
    // tap turns it off.
    const bool on = !IsOn();
    SettingsPanel::SetOn(group, on);
    Show(on);
}

void SettingsToggle::Show(bool on) {
    if (engine::UiImage* image = track.Get()) {
        image->SetColor(on ? onColor : offColor);
    }
    if (engine::UiRect* rect = knob.Get()) {
        // The knob moves evenly about its anchor: a knobTravel of 20 puts it at x = 20 when on and
        // -20 when off. Its y is kept.
        rect->SetAnchoredPosition({on ? knobTravel : -knobTravel, rect->AnchoredPosition().y});
    }
    if (engine::UiText* label = stateLabel.Get()) {
        label->SetText(on ? "ON" : "OFF");
    }
}

}  // namespace game
