// The full-screen black cover every scene change goes through: FadeIn covers the screen and
// blocks touches before a scene is left, FadeOut uncovers it when the next one starts. Sits on
// the object of the full-screen UiImage it fades, on a canvas above the rest of the interface.
#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiImage.h"

namespace game {

class ScreenFader : public engine::Behaviour {
public:
    // Designer fields
    float fadeTime = 1.0f;  // seconds for one fade, >= 0

    // Covers the screen: black from transparent to opaque over fadeTime, blocking touches (and
    // letting go of any held one) and the keyboard's axes and buttons from this call on.
    // `onComplete` runs once it is opaque; the cover then stays, so whatever it runs (a scene load)
    // happens behind black.
    void FadeIn(engine::TweenAction onComplete = nullptr);
    // Uncovers the screen: black from opaque to transparent over fadeTime; touches reach the
    // interface below, and the keyboard the game, from this call on. `onComplete` runs once it
    // is transparent.
    void FadeOut(engine::TweenAction onComplete = nullptr);

    // True from FadeIn until the next FadeOut: the screen is covered or being covered.
    bool IsCovering() const { return image && image->RaycastTarget(); }

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    // A cover that goes with its scene lets the input go too, for a next scene without one.
    void OnDestroy() override;

private:
    void Fade(float from, float to, engine::TweenAction onComplete);

    engine::Ref<engine::UiImage> image;  // on this object, found on creation
    bool blocking = false;               // this cover blocks the input now
};

}  // namespace game
