/*
 * Colours a floor marker green when the player enters the zone and red when the player leaves. The
 * hooks called by Interactable only choose the colour, and ColourMarker applies it to whatever the
 * marker is drawn with. The colour is written on those two events alone, so the marker keeps its
 * own until the first visit.
 */
#include "game/zones/WorkingSpot.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiImage.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(WorkingSpot);

namespace {
constexpr engine::Color Staffed{0.0f, 1.0f, 0.0f, 1.0f};
constexpr engine::Color Empty{1.0f, 0.0f, 0.0f, 1.0f};
}  // namespace

void WorkingSpot::DeclareFields(engine::FieldVisitor& fields) {
    Interactable::DeclareFields(fields);
    fields.Field("indicatorImage", indicatorImage);
}

void WorkingSpot::Validate(engine::ValidationContext& context) const {
    Interactable::Validate(context);
    // With an error already recorded for this field, neither check below could add anything
    // useful.
    if (context.HasError("indicatorImage")) {
        return;
    }
    const engine::SceneObject* marker = indicatorImage.Get();
    if (marker == nullptr) {
        context.Error("indicatorImage",
                      "a working spot shows whether it is staffed: name its "
                      "floor marker (an object with a UiImage or a "
                      "MeshRenderer)");
    } else if (marker->GetComponent<engine::UiImage>() == nullptr &&
               marker->GetComponent<engine::MeshRenderer>() == nullptr) {
        context.Error("indicatorImage", "'" + marker->Path() +
                                            "' has neither a UiImage nor a MeshRenderer to "
                                            "colour; give it one or name another object");
    }
}

void WorkingSpot::ColourMarker(engine::Color colour) const {
    engine::SceneObject* marker = indicatorImage.Get();
    if (marker == nullptr) {
        return;
    }
    // The two components are looked up independently: a marker with either one works, and one with
    // both has both coloured.
    if (auto* image = marker->GetComponent<engine::UiImage>()) {
        image->SetColor(colour);
    }
    if (auto* model = marker->GetComponent<engine::MeshRenderer>()) {
        model->SetTint(colour);
    }
}

void WorkingSpot::OnPlayerEnter() {
    ColourMarker(Staffed);
}

// A zone disabled during a visit comes through here too, so the marker does not stay green.
void WorkingSpot::OnPlayerExit() {
    ColourMarker(Empty);
}

}  // namespace game
