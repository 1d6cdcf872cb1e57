// One on/off switch of the settings panel: a click on its button flips its sound group and
// keeps the choice; the track's colour, the knob's side and the label show the state. It
// reads the store each time it is shown, so every restaurant's panel agrees.
#pragma once

#include "engine/audio/AudioSystem.h"
#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace game {

class SettingsToggle : public engine::Behaviour {
public:
    // Designer fields
    engine::AudioGroup group = engine::AudioGroup::Music;  // what it turns on and off
    engine::Ref<engine::UiImage> track;                    // coloured by the state
    engine::Ref<engine::UiRect> knob;                      // right when on, left when off
    engine::Ref<engine::UiText> stateLabel;                // "ON" or "OFF"
    engine::Color onColor{0.36f, 0.8f, 0.38f, 1.0f};
    engine::Color offColor{0.62f, 0.6f, 0.58f, 1.0f};
    float knobTravel = 55.0f;  // reference pixels from the track's centre to either side

    bool IsOn() const;

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void OnEnable() override;

private:
    void Press();
    void Show(bool on);
};

}  // namespace game
