/*
 * Sends a decoration round its path in an endless loop of tweens. SetOff hides it, waits for its
 * turn among its siblings, shows it and calls Travel; from then on the completion of each path
 * tween puts it back at its recorded position and calls Travel again. The loop ends when the
 * component is gone or the path has no points.
 */
#include "game/stations/TravelingObject.h"

#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "game/stations/Waypoints.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(TravelingObject);

namespace {
constexpr float TripSeconds = 5.0f;
constexpr float SomersaultDelay = 2.5f;  // seconds into the trip
constexpr float SomersaultSeconds = 0.3f;
constexpr float SomersaultDegrees = 360.0f;
constexpr size_t MaxPathPoints = 16;  // what a path tween takes
}  // namespace

void TravelingObject::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("waypoints", waypoints);
}

void TravelingObject::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    // The reference is already reported as bad, so looking at its points would only add a second
    // message.
    if (context.HasError("waypoints")) {
        return;
    }
    const Waypoints* path = waypoints.Get();
    if (path == nullptr) {
        context.Error("waypoints", "name the Waypoints object whose children are the path");
    } else if (path->Count() == 0 || path->Count() > MaxPathPoints) {
        context.Error("waypoints",
                      "the path needs 1 to 16 points: give its object that many "
                      "children");
    }
}

void TravelingObject::Start() {
    StartRoutine(SetOff());
}

engine::Routine TravelingObject::SetOff() {
    meshRenderer = Owner().GetComponent<engine::MeshRenderer>();
    // Recorded before the first trip moves the object, since later trips are put back to this
    // position.
    originalPosition = GetTransform().Position();
    if (engine::MeshRenderer* renderer = meshRenderer.Get()) {
        renderer->SetEnabled(false);
    }
    size_t place = 0;
    if (const engine::SceneObject* parent = Owner().Parent()) {
        // Counts the siblings ahead of this object: the third child gets place 2 and sets off
        // after 2 seconds. Without a parent the place stays 0.
        while (place < parent->ChildCount() && &parent->GetChild(place) != &Owner()) {
            ++place;
        }
    }
    co_await engine::WaitForSeconds(static_cast<float>(place));
    if (engine::MeshRenderer* renderer = meshRenderer.Get()) {
        renderer->SetEnabled(true);
    }
    Travel();
}

void TravelingObject::Travel() {
    const Waypoints* path = waypoints.Get();
    std::vector<engine::Vector3> points;
    if (path != nullptr) {
        points = path->GetPoints();
    }
    if (points.empty()) {
        engine::Log::Warning("TravelingObject on " + Owner().Path() +
                             " has no waypoints to follow; it stays where it is.");
        return;
    }
    // Validation reports a longer path as an error; here only its first 16 points are followed.
    if (points.size() > MaxPathPoints) {
        points.resize(MaxPathPoints);
    }
    // The tween's callback can outlive this component, so it holds a reference it can test rather
    // than a plain pointer.
    const engine::Ref<TravelingObject> again(this);
    engine::Tweens::Path(Owner(), points, TripSeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([again]() {
            if (TravelingObject* traveling = again.Get()) {
                traveling->GetTransform().SetPosition(traveling->originalPosition);
                traveling->Travel();
            }
        });
    // The turn runs from 2.5 to 2.8 seconds, well inside the 5 second trip, so it is over before
    // the next trip adds its own. A full 360 degrees leaves the object facing as before.
    engine::Tweens::LocalRotateBy(Owner(), engine::Vector3(SomersaultDegrees, 0.0f, 0.0f),
                                  SomersaultSeconds)
        .SetDelay(SomersaultDelay);
}

}  // namespace game
