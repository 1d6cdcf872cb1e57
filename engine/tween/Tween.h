// Tweens: values and objects animated over time, advanced once per frame after the routines.
// A tween holds its target by handle: when the target is destroyed the tween ends silently,
// its completion action never runs and its kill action does. Start values are read when a
// tween first advances (for a sequence member: when the sequence reaches it), so tweens chain
// from where things are.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/InlineFunction.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class SceneObject;

using TweenAction = InlineFunction<void(), 48>;
using FloatSetter = InlineFunction<void(float), 32>;
using Vector4Setter = InlineFunction<void(Vector4), 32>;

// A running tween. Copies name the same tween; a handle of a finished tween is inert.
class Tween {
public:
    Tween() = default;

    // Settings, meant for the frame the tween is created in; each returns the same tween.
    Tween SetEase(Ease ease) const;
    Tween SetDelay(float seconds) const;  // waits this long before its first change
    // Every tween that ends runs exactly one of these two actions, once; neither runs when the
    // runtime itself shuts down with tweens still going.
    // Runs when the tween reaches its end, or is killed with `complete`.
    Tween OnComplete(TweenAction action) const;
    // Runs when the tween ends without completing: Kill() without `complete`, Tweens::Kill on
    // its target, Tweens::KillAll, the kill of its sequence, or its target destroyed (noticed
    // at the next tween phase). Owners use it to undo what they counted on the completion.
    // Starting another tween on the same target does not kill this one.
    Tween OnKill(TweenAction action) const;
    // Moves the end of a running Move, LocalMove, Jump or LocalScaleTo tween (world, local,
    // world, local scale). The rest of the way bends toward the new end, and it ends exactly
    // on it. Other kinds are left as they are, with a warning.
    Tween ChangeEnd(Vector3 end) const;
    // Follows unscaled time (interface fades that must run while the game is paused).
    Tween SetIgnoreTimeScale(bool ignore = true) const;

    // Stops it where it is; with `complete`, jumps to the end and runs the completion action.
    void Kill(bool complete = false) const;
    bool IsActive() const;
    // Finished, killed or never started: what a routine's WaitFor(tween) waits for.
    bool IsDone() const { return !IsActive(); }
    float Duration() const;  // seconds, delay excluded

    uint32_t Slot() const { return slot; }
    friend bool operator==(Tween, Tween) = default;

private:
    friend class TweenSystem;
    friend class Sequence;
    Tween(uint32_t slot, uint32_t generation) : slot(slot), generation(generation) {}
    uint32_t slot = 0;
    uint32_t generation = 0;
};

class Sequence;
namespace Tweens {
Sequence CreateSequence();
}

// A group of tweens on one timeline. A sequence completes when its longest member does.
// Configure members (ease, delay) before adding them.
class Sequence {
public:
    Sequence() = default;
    Sequence Append(Tween tween) const;  // after everything so far
    Sequence Join(Tween tween) const;    // alongside the last appended
    Sequence Insert(float atSeconds, Tween tween) const;
    Sequence AppendInterval(float seconds) const;
    Sequence SetDelay(float seconds) const;  // before the whole timeline
    Sequence OnComplete(TweenAction action) const;
    Sequence OnKill(TweenAction action) const;  // as Tween::OnKill; its members run their own
    void Kill(bool complete = false) const { handle.Kill(complete); }
    bool IsActive() const { return handle.IsActive(); }
    bool IsDone() const { return handle.IsDone(); }
    Tween AsTween() const { return handle; }

private:
    friend Sequence Tweens::CreateSequence();
    explicit Sequence(Tween handle) : handle(handle) {}
    Tween handle;
};

enum class Axis : uint8_t { X, Y, Z };

namespace Tweens {

// Objects (positions in world units, angles in degrees, durations in seconds)
Tween Move(SceneObject& target, Vector3 worldEnd, float seconds);
Tween LocalMove(SceneObject& target, Vector3 localEnd, float seconds);
Tween LocalMoveAxis(SceneObject& target, Axis axis, float localEnd, float seconds);
// Arcs to a fixed world point: rises about `power` above the straight line in each of `jumps`
// hops and lands exactly on `worldEnd`.
Tween Jump(SceneObject& target, Vector3 worldEnd, float power, int jumps, float seconds);
// Adds `degrees` to the local rotation about the object's own axes, from where it is.
Tween LocalRotateBy(SceneObject& target, Vector3 degrees, float seconds);
// Turns the local rotation to `localEnd` the shortest way.
Tween LocalRotateTo(SceneObject& target, Quaternion localEnd, float seconds);
Tween RotateTo(SceneObject& target, Quaternion worldEnd, float seconds);
Tween LocalScaleTo(SceneObject& target, Vector3 localEnd, float seconds);
// Shakes the scale by up to `punch`, `vibrato` swings, and settles back on the start scale.
// `elasticity` [0, 1]: how far each swing goes back past the start.
Tween PunchScale(SceneObject& target, Vector3 punch, float seconds, int vibrato = 10,
                 float elasticity = 1.0f);
// Straight segments from the current position through `worldPoints` (at most 16), at an even
// speed along the whole path.
Tween Path(SceneObject& target, std::span<const Vector3> worldPoints, float seconds);

// Values owned by `owner` (the tween ends when it is destroyed)
Tween Float(Object& owner, float& value, float end, float seconds);
Tween Float(Object& owner, float start, float end, float seconds, FloatSetter set);
Tween Vector4(Object& owner, engine::Vector4 start, engine::Vector4 end, float seconds,
              Vector4Setter set);

Sequence CreateSequence();

// Stops every tween without completing it (leaving a scene); their kill actions run. Tweens
// those actions start keep running.
void KillAll();
// Stops the tweens whose target or owner is `target` when called; returns how many.
int Kill(const Object& target, bool complete = false);
int ActiveCount();

}  // namespace Tweens

}  // namespace engine
