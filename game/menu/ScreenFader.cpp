/*
 * Fades the image beside it between clear and black to hide a scene change, and holds input back
 * meanwhile. FadeIn blocks input and then darkens; FadeOut releases input and then clears; both
 * leave the tween and the completion callback to Fade. The `blocking` flag records that this fader
 * holds the block, so that OnDestroy can lift it.
 */
#include "game/menu/ScreenFader.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(ScreenFader);

void ScreenFader::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("fadeTime", fadeTime);
}

void ScreenFader::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    if (!(fadeTime >= 0.0f) || !std::isfinite(fadeTime)) {
        context.Error("fadeTime", "must be 0 or more seconds");
    }
}

void ScreenFader::Awake() {
    image = Owner().GetComponent<engine::UiImage>();
    if (!image) {
        engine::Log::Warning("ScreenFader on " + Owner().Name() +
                             " has no UiImage beside it; scene changes will not be covered.");
    }
}

// The block is global and would outlive this object, leaving the next scene without input.
void ScreenFader::OnDestroy() {
    if (blocking) {
        engine::Input::SetBlocked(false);
    }
}

void ScreenFader::FadeIn(engine::TweenAction onComplete) {
    if (image) {
        image->SetRaycastTarget(true);
    }
    // A finger already down (a held joystick) would keep steering behind the cover.
    engine::Ui::CancelPointers();
    engine::Input::SetBlocked(true);
    blocking = true;
    Fade(0.0f, 1.0f, std::move(onComplete));
}

// Input returns as the fade begins, not when it ends, so the player can act while the picture
// clears.
void ScreenFader::FadeOut(engine::TweenAction onComplete) {
    if (image) {
        image->SetRaycastTarget(false);
    }
    engine::Input::SetBlocked(false);
    blocking = false;
    Fade(1.0f, 0.0f, std::move(onComplete));
}

void ScreenFader::Fade(float from, float to, engine::TweenAction onComplete) {
    engine::UiImage* cover = image.Get();
    if (cover == nullptr) {
        // Without a cover the change still has to happen, only uncovered.
        if (onComplete) {
            onComplete();
        }
        return;
    }
    // Sets the starting alpha at once, so the cover does not show its previous colour until the
    // tween's first step.
    cover->SetColor(engine::Color(0.0f, 0.0f, 0.0f, from));
    // The tween's setter holds a Ref and tests it on each step, in case the image is destroyed
    // during the fade.
    engine::Ref<engine::UiImage> target = cover;
    engine::Tween fade = engine::Tweens::Float(*cover, from, to, fadeTime, [target](float alpha) {
        if (engine::UiImage* faded = target.Get()) {
            faded->SetAlpha(alpha);
        }
    });
    if (onComplete) {
        fade.OnComplete(std::move(onComplete));
    }
}

}  // namespace game
