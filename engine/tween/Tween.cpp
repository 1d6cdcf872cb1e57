// The game-facing tween functions, all on the current runtime's tween system.
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {

TweenSystem& System() {
    return Runtime::Current().GetService<TweenSystem>();
}
using Kind = TweenSystem::Kind;

// Hands over the target's id instead of a pointer, so the system can look the target up at each
// step and notice when it is gone.
Tween Start(Kind kind, const Object& target, float seconds) {
    return System().Create(kind, target.Id(), seconds);
}

}  // namespace

// ---- Tween ------------------------------------------------------------------------------

Tween Tween::SetEase(Ease ease) const {
    // The system ignores a handle that is no longer active, so chained settings on an ended tween
    // do nothing.
    System().SetEase(*this, ease);
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    System().SetDelay(*this, seconds);
    return *this;
}

Tween Tween::OnComplete(TweenAction action) const {
    // Find gives null for an ended tween, and the action is then dropped without running. A second
    // call on a live tween replaces the first action.
    if (TweenSystem::Shape* shape = System().Find(*this)) {
        shape->onComplete = std::move(action);
    }
    return *this;
}

Tween Tween::OnKill(TweenAction action) const {
    if (TweenSystem::Shape* shape = System().Find(*this)) {
        shape->onKill = std::move(action);
    }
    return *this;
}

Tween Tween::ChangeEnd(Vector3 end) const {
    System().ChangeEnd(*this, end);
    return *this;
}

Tween Tween::SetIgnoreTimeScale(bool ignore) const {
    System().SetIgnoreTimeScale(*this, ignore);
    return *this;
}

// Kill and IsActive check for a runtime first, so a handle that outlives the runtime can still be
// killed or asked.
void Tween::Kill(bool complete) const {
    if (Runtime::Exists()) {
        System().Kill(*this, complete);
    }
}

bool Tween::IsActive() const {
    return Runtime::Exists() && System().IsActive(*this);
}

float Tween::Duration() const {
    return System().Duration(*this);
}

// ---- Sequence ---------------------------------------------------------------------------

Sequence Sequence::Append(Tween tween) const {
    // The start is the sequence's end before this member is added. Appending 0.5 s and then 0.3 s
    // gives starts 0 and 0.5 and an end of 0.8.
    System().AddToSequence(handle, tween, System().SequenceEnd(handle));
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    // LastStart is the start of the member added last by any of Append, Join or Insert, so a Join
    // after an Insert lines up with the inserted tween.
    System().AddToSequence(handle, tween, System().LastStart(handle));
    return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) const {
    System().AddToSequence(handle, tween, std::max(0.0f, atSeconds));
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    // Moves only the end of the timeline: with an end of 0.8, an interval of 0.5 makes the next
    // Append start at 1.3. No member is added, so a Join still lines up with the last one.
    System().ExtendSequence(handle, System().SequenceEnd(handle) + std::max(0.0f, seconds));
    return *this;
}

Sequence Sequence::SetDelay(float seconds) const {
    handle.SetDelay(seconds);
    return *this;
}

Sequence Sequence::OnComplete(TweenAction action) const {
    handle.OnComplete(std::move(action));
    return *this;
}

Sequence Sequence::OnKill(TweenAction action) const {
    handle.OnKill(std::move(action));
    return *this;
}

// ---- Creating ---------------------------------------------------------------------------

namespace Tweens {

Tween Move(SceneObject& target, Vector3 worldEnd, float seconds) {
    Tween tween = Start(Kind::Move, target, seconds);
    // Only the end is stored here. The start is read from the object by CaptureStart, once any
    // delay has passed.
    System().ShapeOf(tween).to3 = worldEnd;
    return tween;
}

Tween LocalMove(SceneObject& target, Vector3 localEnd, float seconds) {
    Tween tween = Start(Kind::LocalMove, target, seconds);
    System().ShapeOf(tween).to3 = localEnd;
    return tween;
}

Tween LocalMoveAxis(SceneObject& target, Axis axis, float localEnd, float seconds) {
    Tween tween = Start(Kind::LocalMoveAxis, target, seconds);
    TweenSystem::Shape& shape = System().ShapeOf(tween);
    shape.axis = axis;
    // Only the chosen component is set, and Apply writes only that axis, so tweens on different
    // axes of one object can run together.
    shape.to3[static_cast<int>(axis)] = localEnd;
    return tween;
}

Tween Jump(SceneObject& target, Vector3 worldEnd, float power, int jumps, float seconds) {
    Tween tween = Start(Kind::Jump, target, seconds);
    TweenSystem::Shape& shape = System().ShapeOf(tween);
    shape.to3 = worldEnd;
    shape.power = power;
    // With a count of 0 the arc would vanish and the object would slide in a straight line.
    shape.count = std::max(1, jumps);
    return tween;
}

Tween LocalRotateBy(SceneObject& target, Vector3 degrees, float seconds) {
    Tween tween = Start(Kind::LocalRotateBy, target, seconds);
    // Kept as angles and not as a rotation, so turns of 360 degrees or more are carried out in
    // full.
    System().ShapeOf(tween).to3 = degrees;
    return tween;
}

Tween LocalRotateTo(SceneObject& target, Quaternion localEnd, float seconds) {
    Tween tween = Start(Kind::LocalRotateTo, target, seconds);
    // Apply uses slerp, which expects unit quaternions.
    System().ShapeOf(tween).toRotation = glm::normalize(localEnd);
    return tween;
}

Tween RotateTo(SceneObject& target, Quaternion worldEnd, float seconds) {
    Tween tween = Start(Kind::RotateTo, target, seconds);
    System().ShapeOf(tween).toRotation = glm::normalize(worldEnd);
    return tween;
}

Tween LocalScaleTo(SceneObject& target, Vector3 localEnd, float seconds) {
    Tween tween = Start(Kind::LocalScaleTo, target, seconds);
    System().ShapeOf(tween).to3 = localEnd;
    return tween;
}

Tween PunchScale(SceneObject& target, Vector3 punch, float seconds, int vibrato, float elasticity) {
    Tween tween = Start(Kind::PunchScale, target, seconds);
    TweenSystem::Shape& shape = System().ShapeOf(tween);
    shape.to3 = punch;
    shape.count = std::max(1, vibrato);
    // Apply multiplies the back-swings by this: 0 removes them, 1 leaves them as large as the
    // forward ones.
    shape.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return tween;
}

Tween Path(SceneObject& target, std::span<const Vector3> worldPoints, float seconds) {
    constexpr size_t MaxPoints = 16;
    if (worldPoints.size() > MaxPoints) {
        Log::Warning("A path tween of '" + target.Path() + "' has " +
                     std::to_string(worldPoints.size()) + " points; only the first 16 are used.");
    }
    Tween tween = Start(Kind::Path, target, seconds);
    TweenSystem::Shape& shape = System().ShapeOf(tween);
    shape.count = static_cast<int>(std::min(worldPoints.size(), MaxPoints));
    // Entry 0 is left free for the object's position, which CaptureStart fills in when the tween
    // starts.
    std::copy_n(worldPoints.begin(), shape.count, shape.path.begin() + 1);
    return tween;
}

Tween Float(Object& owner, float& value, float end, float seconds) {
    Tween tween = Start(Kind::FloatRef, owner, seconds);
    // The tween writes through this address for as long as `owner` exists, so the float must live
    // at least as long as its owner. The start passed here is read again when the tween starts.
    System().SetFloats(tween, &value, value, end);
    return tween;
}

Tween Float(Object& owner, float start, float end, float seconds, FloatSetter set) {
    Tween tween = Start(Kind::FloatSetter, owner, seconds);
    // There is no address to write to; each step passes the value to the setter. The given start
    // is kept and not read again later.
    System().SetFloats(tween, nullptr, start, end);
    System().ShapeOf(tween).setFloat = std::move(set);
    return tween;
}

Tween Vector4(Object& owner, engine::Vector4 start, engine::Vector4 end, float seconds,
              Vector4Setter set) {
    Tween tween = Start(Kind::Vector4Setter, owner, seconds);
    TweenSystem::Shape& shape = System().ShapeOf(tween);
    shape.from4 = start;
    shape.to4 = end;
    shape.setVector4 = std::move(set);
    return tween;
}

Sequence CreateSequence() {
    // A sequence has no target of its own. Its duration starts at zero and grows as members and
    // intervals are added.
    return Sequence(System().Create(Kind::Sequence, ObjectId{}, 0.0f));
}

void KillAll() {
    if (TweenSystem* system = Runtime::Current().FindService<TweenSystem>()) {
        system->KillAll();
    }
}

// Returns 0 without creating anything when the runtime has no tween system yet.
int Kill(const Object& target, bool complete) {
    TweenSystem* system = Runtime::Current().FindService<TweenSystem>();
    return system ? system->KillTarget(target.Id(), complete) : 0;
}

int ActiveCount() {
    TweenSystem* system = Runtime::Current().FindService<TweenSystem>();
    return system ? system->ActiveCount() : 0;
}

}  // namespace Tweens

}  // namespace engine
