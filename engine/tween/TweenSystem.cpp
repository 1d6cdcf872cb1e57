// The tween loop. Finished records are released at the end of a pass, so handles stay
// meaningful while completion actions run and start new tweens.
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// The cast is unchecked, so call this only for kinds whose target is a scene object. The float,
// vector and sequence kinds must be handled before it.
SceneObject* TargetObject(ObjectId id) {
    return static_cast<SceneObject*>(detail::LookUpObject(id));
}

// Summed frame times drift by a few ulps; a tween this close to its end has ended.
constexpr float EndTolerance = 1e-5f;

// Gives 1 for a zero duration, which avoids the division. For a duration of 0.5, a local time of
// 0.25 gives 0.5 and anything from about 0.49999 up gives 1.
float Progress(float local, float duration) {
    return duration > 0.0f && local < duration - EndTolerance ? local / duration : 1.0f;
}

float EaseFast(Ease ease, float t) {
    // The default curve inline: it is most of the tweens in the game.
    return ease == Ease::OutQuad ? t * (2.0f - t) : Evaluate(ease, t);
}

// Slots are reused, so whatever the last tween left here would leak into the next one. The serial
// is not touched; Create sets it.
void ResetShape(TweenSystem::Shape& shape) {
    shape.from3 = shape.to3 = Vector3(0.0f);
    shape.fromRotation = shape.toRotation = Quaternion(1, 0, 0, 0);
    shape.from4 = shape.to4 = Vector4(0.0f);
    shape.power = 0.0f;
    shape.elasticity = 1.0f;
    shape.count = 0;
    shape.axis = Axis::X;
    shape.setFloat.Reset();
    shape.setVector4.Reset();
    shape.onComplete.Reset();
    shape.onKill.Reset();
    shape.members.clear();  // keeps its capacity for the slot's next sequence
    shape.sequenceEnd = 0.0f;
    shape.lastStart = 0.0f;
}

}  // namespace

TweenSystem::TweenSystem(Runtime& runtime) {
    // The handler captures a bare `this`, so it must not run after the system is gone.
    runtime.AddPhaseHandler(FramePhase::Tweens,
                            [this] { Advance(Time::DeltaTime(), Time::UnscaledDeltaTime()); });
}

void TweenSystem::Reserve(size_t records) {
    // Clocks and shapes grow together, because one slot number indexes both.
    while (clocks.size() < records) {
        freeSlots.push_back(static_cast<uint32_t>(clocks.size()));
        clocks.emplace_back();
        shapes.emplace_back();
    }
    // Lowest slots first, so a warmed pool fills in order.
    std::sort(freeSlots.begin(), freeSlots.end(), std::greater<>());
    finishedThisPass.reserve(records);
}

// Takes the free slot at the back of the list or grows both arrays, then resets the record. A
// negative duration counts as 0, which completes on the first step after the delay.
Tween TweenSystem::Create(Kind kind, ObjectId target, float seconds) {
    uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(clocks.size());
        clocks.emplace_back();
        shapes.emplace_back();
    }
    Clock& clock = clocks[slot];
    // The generation outlives the reset; without it, old handles to this slot could match the new
    // tween.
    const uint32_t generation = clock.generation;
    clock = Clock{};
    clock.generation = generation;
    clock.kind = kind;
    clock.target = target;
    clock.duration = std::max(0.0f, seconds);
    clock.flags = Alive;
    // A tween started by an action or setter during a pass waits for the next one. Otherwise,
    // landing in a slot the loop has not reached yet, it would be charged for a frame that passed
    // before it existed.
    if (advancing) {
        clock.flags |= BornThisPass;
        bornThisPass.push_back(slot);
    }
    ResetShape(shapes[slot]);
    // Slots are reused in any order, so only the serial tells which tween started first. KillAll
    // and KillTarget depend on it.
    shapes[slot].serial = ++startedCount;
    ++activeCount;
    return Tween(slot, generation);
}

// Don't keep the pointer across a Create, which may grow the array.
TweenSystem::Shape* TweenSystem::Find(Tween tween) {
    return IsActive(tween) ? &shapes[tween.slot] : nullptr;
}

// Generation 0 marks a default handle that names nothing. A reused slot fails the generation test,
// and a tween that ended in this pass but is not yet released fails the Alive test.
bool TweenSystem::IsActive(Tween tween) const {
    return tween.generation != 0 && tween.slot < clocks.size() &&
           clocks[tween.slot].generation == tween.generation &&
           (clocks[tween.slot].flags & Alive) != 0;
}

void TweenSystem::SetFloats(Tween tween, float* value, float from, float to) {
    if (IsActive(tween)) {
        Clock& clock = clocks[tween.slot];
        clock.value = value;
        clock.from = from;
        clock.to = to;
    }
}

void TweenSystem::SetEase(Tween tween, Ease ease) {
    if (IsActive(tween)) {
        clocks[tween.slot].ease = ease;
    }
}

void TweenSystem::SetDelay(Tween tween, float seconds) {
    if (IsActive(tween)) {
        clocks[tween.slot].delay = std::max(0.0f, seconds);
    }
}

void TweenSystem::SetIgnoreTimeScale(Tween tween, bool ignore) {
    if (IsActive(tween)) {
        Clock& clock = clocks[tween.slot];
        // Only the choice of clock changes; the time already elapsed is kept.
        clock.flags = ignore ? (clock.flags | Unscaled) : (clock.flags & ~Unscaled);
    }
}

void TweenSystem::ChangeEnd(Tween tween, Vector3 end) {
    if (!IsActive(tween)) {
        return;
    }
    switch (clocks[tween.slot].kind) {
        case Kind::Move:
        case Kind::LocalMove:
        case Kind::Jump:
        case Kind::LocalScaleTo:
            // Only the end is replaced. The start and the elapsed time stay, so the next step
            // blends from the original start to the new end.
            shapes[tween.slot].to3 = end;
            break;
        default:
            Log::Warning(
                "ChangeEnd works on move, jump and scale tweens only; this tween keeps "
                "its end. Kill it and start another to go elsewhere.");
            break;
    }
}

float TweenSystem::Duration(Tween tween) const {
    return IsActive(tween) ? clocks[tween.slot].duration : 0.0f;
}

// ---- Advancing --------------------------------------------------------------------------

void TweenSystem::Advance(float scaledSeconds, float unscaledSeconds) {
    // While this is set, Create marks new tweens as born in the pass and Finish puts off releasing
    // slots.
    advancing = true;
    // Fixed before the loop, so records added at the back during the pass are not visited.
    const size_t count = clocks.size();
    for (uint32_t slot = 0; slot < count; ++slot) {
        Clock& clock = clocks[slot];
        // Sequence members are moved only by AdvanceSequence; stepping them here as well would
        // advance them twice.
        constexpr uint8_t Skip = InSequence | BornThisPass;
        if ((clock.flags & Alive) == 0 || (clock.flags & Skip) != 0) {
            continue;
        }
        const float step = (clock.flags & Unscaled) ? unscaledSeconds : scaledSeconds;
        // Elapsed time includes the delay, which is subtracted where the local time is needed.
        clock.elapsed += step;
        // Does the work of StepTo and Apply in place. The first step still goes through StepTo,
        // which reads the start value.
        if (clock.kind == Kind::FloatRef && (clock.flags & Started)) {
            // Hot path: a running float with its owner alive.
            if (detail::LookUpObject(clock.target) == nullptr) {
                // The owner is checked before the write below, because the float may have gone
                // with it.
                Finish(slot, false);
                continue;
            }
            const float local = clock.elapsed - clock.delay;
            const float t = Progress(local, clock.duration);
            *clock.value = clock.from + (clock.to - clock.from) * EaseFast(clock.ease, t);
            if (t >= 1.0f) {
                Finish(slot, true);
            }
            continue;
        }
        if (clock.kind == Kind::Sequence) {
            AdvanceSequence(slot, clock.elapsed);
        } else if (StepTo(slot, clock.elapsed)) {
            // StepTo returns false both for a tween still running and for one it ended because its
            // target died, so only a true result is completed here.
            Finish(slot, true);
        }
    }
    for (uint32_t slot : bornThisPass) {
        clocks[slot].flags &= static_cast<uint8_t>(~BornThisPass);
    }
    bornThisPass.clear();
    // Releasing only now keeps a slot that ended in this pass from being given to a tween started
    // by an action in the same pass.
    for (uint32_t slot : finishedThisPass) {
        Release(slot);
    }
    finishedThisPass.clear();
    advancing = false;
}

// Moves one tween to `time`, which counts from before its delay. Returns true once the end has
// been applied and leaves Finish to the caller; a dead target is finished here and gives false.
bool TweenSystem::StepTo(uint32_t slot, float time) {
    Clock& clock = clocks[slot];
    // Generation 0 means the tween has no target to lose.
    if (clock.target.generation != 0 && detail::LookUpObject(clock.target) == nullptr) {
        Finish(slot, false);  // the target died: end silently
        return false;
    }
    const float local = time - clock.delay;
    if (local < 0.0f) {
        return false;
    }
    // Runs on the first step past the delay, so the start is where the target is by then and not
    // where it was at creation.
    if ((clock.flags & Started) == 0) {
        clock.flags |= Started;
        CaptureStart(slot);
    }
    // Past the end this is exactly 1, and each curve gives 1 there, so the last step lands on the
    // end value however late the frame comes.
    const float t = Progress(local, clock.duration);
    Apply(slot, EaseFast(clock.ease, t));
    return t >= 1.0f;
}

void TweenSystem::CaptureStart(uint32_t slot) {
    Clock& clock = clocks[slot];
    Shape& shape = shapes[slot];
    if (clock.kind == Kind::FloatRef) {
        // Replaces the start stored at creation, since the value may have changed during the delay
        // or earlier in the sequence.
        clock.from = *clock.value;
        return;
    }
    if (clock.kind == Kind::FloatSetter || clock.kind == Kind::Vector4Setter ||
        clock.kind == Kind::Sequence) {
        return;  // start values given; the owner may be any object, not a scene object
    }
    // Not null here: StepTo has just looked the target up.
    SceneObject* object = TargetObject(clock.target);
    switch (clock.kind) {
        case Kind::Move:
        case Kind::Jump:
            shape.from3 = object->GetTransform().Position();
            break;
        case Kind::LocalMove:
        case Kind::LocalMoveAxis:
            shape.from3 = object->GetTransform().LocalPosition();
            break;
        case Kind::LocalRotateBy:
        case Kind::LocalRotateTo:
            shape.fromRotation = object->GetTransform().LocalRotation();
            break;
        case Kind::RotateTo:
            shape.fromRotation = object->GetTransform().Rotation();
            break;
        case Kind::LocalScaleTo:
        case Kind::PunchScale:
            shape.from3 = object->GetTransform().LocalScale();
            break;
        case Kind::Path: {
            shape.path[0] = object->GetTransform().Position();
            shape.pathDistance[0] = 0.0f;
            // Builds running distances from the start point. Segments of length 3 and 1 give 0, 3,
            // 4, which Apply uses to keep the speed even.
            for (int point = 1; point <= shape.count; ++point) {
                shape.pathDistance[point] = shape.pathDistance[point - 1] +
                                            glm::length(shape.path[point] - shape.path[point - 1]);
            }
            break;
        }
        default:
            break;
    }
}

// Writes the value for one eased progress. `eased` may leave [0, 1] with the Back and Elastic
// curves, so the blends can pass either end on the way.
void TweenSystem::Apply(uint32_t slot, float eased) {
    Clock& clock = clocks[slot];
    Shape& shape = shapes[slot];
    if (clock.kind == Kind::FloatRef) {
        *clock.value = clock.from + (clock.to - clock.from) * eased;
        return;
    }
    if (clock.kind == Kind::FloatSetter) {
        shape.setFloat(clock.from + (clock.to - clock.from) * eased);
        return;
    }
    if (clock.kind == Kind::Vector4Setter) {
        shape.setVector4(shape.from4 + (shape.to4 - shape.from4) * eased);
        return;
    }
    // The kinds that may belong to any object have returned above, so the scene object cast holds
    // from here on.
    Transform& transform = TargetObject(clock.target)->GetTransform();
    switch (clock.kind) {
        case Kind::Move:
            transform.SetPosition(glm::mix(shape.from3, shape.to3, eased));
            break;
        case Kind::LocalMove:
            transform.SetLocalPosition(glm::mix(shape.from3, shape.to3, eased));
            break;
        case Kind::LocalMoveAxis: {
            // Reads the current position and changes one axis, leaving the other two to whatever
            // else moves them.
            Vector3 position = transform.LocalPosition();
            const int axis = static_cast<int>(shape.axis);
            position[axis] = shape.from3[axis] + (shape.to3[axis] - shape.from3[axis]) * eased;
            transform.SetLocalPosition(position);
            break;
        }
        case Kind::Jump: {
            Vector3 position = glm::mix(shape.from3, shape.to3, eased);
            // One parabola per hop, peaking at `power` halfway through it.
            const float hops = eased * static_cast<float>(shape.count);
            // With 2 hops, eased 0.25 is halfway through the first, so `within` is 0.5 and the
            // rise is the full `power`. A curve that overshoots past 1 would begin an extra hop,
            // so the rise is held at 0 there.
            const float within = eased >= 1.0f ? 0.0f : hops - std::floor(hops);
            position.y += shape.power * 4.0f * within * (1.0f - within);
            transform.SetPosition(position);
            break;
        }
        case Kind::LocalRotateBy:
            // Each step is computed from the captured start, so errors don't build up over frames.
            // Multiplying on the right turns about the object's own axes.
            transform.SetLocalRotation(shape.fromRotation * Quat::Euler(shape.to3 * eased));
            break;
        case Kind::LocalRotateTo:
            transform.SetLocalRotation(glm::slerp(shape.fromRotation, shape.toRotation, eased));
            break;
        case Kind::RotateTo:
            transform.SetRotation(glm::slerp(shape.fromRotation, shape.toRotation, eased));
            break;
        case Kind::LocalScaleTo:
            transform.SetLocalScale(glm::mix(shape.from3, shape.to3, eased));
            break;
        case Kind::PunchScale: {
            // Swings that shrink to nothing at the end; back-swings scaled by elasticity.
            float swing =
                std::sin(eased * static_cast<float>(shape.count) * std::numbers::pi_v<float>);
            // The sine has one half-wave per count, alternately forward and back. With a count of
            // 10, the first forward peak comes at eased 0.05.
            if (swing < 0.0f) {
                swing *= shape.elasticity;
            }
            // The last factor is 0 at the end, so the scale returns exactly to its start.
            transform.SetLocalScale(shape.from3 + shape.to3 * swing * (1.0f - eased));
            break;
        }
        case Kind::Path: {
            const float total = shape.pathDistance[shape.count];
            const float along = total * eased;
            int segment = 1;
            // Finds the segment that holds the distance and stops at the last one. With distances
            // 0, 3, 4 and eased 0.875, `along` is 3.5, which is halfway through segment 2.
            while (segment < shape.count && shape.pathDistance[segment] < along) {
                ++segment;
            }
            const float start = shape.pathDistance[segment - 1];
            const float length = shape.pathDistance[segment] - start;
            // Repeated points make a segment of zero length; 1 places the object on its end
            // without dividing by zero.
            const float t = length > 0.0f ? (along - start) / length : 1.0f;
            transform.SetPosition(glm::mix(shape.path[segment - 1], shape.path[segment], t));
            break;
        }
        default:
            break;
    }
}

// Steps the members at their places on the timeline, then completes the sequence once its end is
// reached. Records are looked up by slot each time instead of through a held reference, because
// member actions may start tweens and grow the arrays. An empty sequence ends at 0 and completes
// on its first step past the delay.
void TweenSystem::AdvanceSequence(uint32_t slot, float time) {
    if (clocks[slot].target.generation != 0 &&
        detail::LookUpObject(clocks[slot].target) == nullptr) {
        Finish(slot, false);
        return;
    }
    const float local = time - clocks[slot].delay;
    if (local < 0.0f) {
        return;
    }
    // Members are positioned on the sequence's timeline, not stepped on their own.
    for (size_t index = 0; index < shapes[slot].members.size(); ++index) {
        // Copied, since stepping the member can run setters and actions that change the arrays.
        const SequenceMember member = shapes[slot].members[index];
        if (local < member.start || !IsActive(Tween(member.slot, member.generation))) {
            continue;
        }
        clocks[member.slot].elapsed = local - member.start;
        // StepTo takes off the member's own delay as well: a member starting at 0.5 with a delay
        // of 0.2 first moves at 0.7.
        if (StepTo(member.slot, local - member.start)) {
            Finish(member.slot, true);
        }
    }
    // Checked after the members, so their completion actions run before the sequence's. One of
    // those actions may have killed the sequence, which must then not complete.
    if (local >= shapes[slot].sequenceEnd - EndTolerance &&
        IsActive(Tween(slot, clocks[slot].generation))) {
        Finish(slot, true);
    }
}

// Ends a tween and runs one of its two actions. It does not write end values; callers that
// complete a tween apply them first through StepTo.
void TweenSystem::Finish(uint32_t slot, bool reachedEnd) {
    Clock& clock = clocks[slot];
    // A second call, such as an action killing its own tween, stops here, so no action runs twice.
    if ((clock.flags & Alive) == 0) {
        return;
    }
    clock.flags &= static_cast<uint8_t>(~Alive);
    clock.flags |= Finished;
    --activeCount;
    // A tween can reach its end in the very step whose setter destroys the owner. It then counts
    // as killed, not completed.
    const bool targetAlive =
        clock.target.generation == 0 || detail::LookUpObject(clock.target) != nullptr;
    // Taken out first: the action may start tweens and grow the arrays.
    Shape& shape = shapes[slot];
    TweenAction action = std::move(reachedEnd && targetAlive ? shape.onComplete : shape.onKill);
    if (advancing) {
        finishedThisPass.push_back(slot);
    } else {
        // Outside a pass the slot is freed before the action runs, so a tween started by the
        // action may already reuse it.
        Release(slot);
    }
    if (action) {
        action();
    }
}

void TweenSystem::Release(uint32_t slot) {
    Clock& clock = clocks[slot];
    clock.flags = 0;
    // The new generation makes all handles to the ended tween stale. After 4294967295 it wraps to
    // 1 and skips 0, which means an empty handle.
    clock.generation = clock.generation + 1 == 0 ? 1 : clock.generation + 1;
    // Drops the callables now, so what they captured is not held until the slot is used again.
    shapes[slot].onComplete.Reset();
    shapes[slot].onKill.Reset();
    shapes[slot].setFloat.Reset();
    shapes[slot].setVector4.Reset();
    freeSlots.push_back(slot);
}

// ---- Killing and sequences --------------------------------------------------------------

void TweenSystem::Kill(Tween tween, bool complete) {
    if (!IsActive(tween)) {
        return;
    }
    const uint32_t slot = tween.slot;
    if (clocks[slot].kind == Kind::Sequence) {
        // A copy, because the members' actions may start tweens or change this list while it is
        // walked.
        const std::vector<SequenceMember> members = shapes[slot].members;
        for (const SequenceMember& member : members) {
            // A member that already ended may have given its slot to an unrelated tween.
            if (!IsActive(Tween(member.slot, member.generation))) {
                continue;
            }
            if (complete) {
                // A time this large is past any delay and duration, so the end values are applied.
                // A member the timeline has not reached yet captures its start first and then
                // jumps too.
                StepTo(member.slot, std::numeric_limits<float>::max());
            }
            Finish(member.slot, complete);
        }
        Finish(slot, complete);
        return;
    }
    if (complete) {
        StepTo(slot, std::numeric_limits<float>::max());
    }
    // For a plain kill this is the only step: the target stays as the last frame left it.
    Finish(slot, complete);
}

bool TweenSystem::StartedBefore(uint32_t slot, uint64_t serial) const {
    return (clocks[slot].flags & Alive) != 0 && shapes[slot].serial < serial;
}

void TweenSystem::KillAll() {
    // Takes in every tween started so far and none started later. With 7 started the limit is 8,
    // so a tween begun by a kill action gets serial 8 and is left running.
    const uint64_t end = startedCount + 1;
    // By index: kill actions may start tweens and grow the arrays.
    for (uint32_t slot = 0; slot < clocks.size(); ++slot) {
        if (StartedBefore(slot, end)) {
            // Members need no special handling: they have slots of their own and are ended when
            // the loop comes to them.
            Finish(slot, false);
        }
    }
}

int TweenSystem::KillTarget(ObjectId target, bool complete) {
    const uint64_t end = startedCount + 1;
    int killed = 0;
    for (uint32_t slot = 0; slot < clocks.size(); ++slot) {
        // The serial limit keeps a tween that an action starts on the same target from being
        // killed in this call.
        if (StartedBefore(slot, end) && clocks[slot].target == target) {
            Kill(Tween(slot, clocks[slot].generation), complete);
            ++killed;
        }
    }
    return killed;
}

void TweenSystem::AddToSequence(Tween sequence, Tween member, float start) {
    // A sequence added to itself would step itself without end, so that is ignored, as are ended
    // handles.
    if (!IsActive(sequence) || !IsActive(member) || sequence == member) {
        return;
    }
    Clock& memberClock = clocks[member.slot];
    // From here on the main loop skips this tween and only the sequence moves it.
    memberClock.flags |= InSequence;
    Shape& shape = shapes[sequence.slot];
    shape.members.push_back({member.slot, member.generation, start});
    shape.lastStart = start;
    // The member's delay and duration are read once, now, so a delay set later would not extend
    // the sequence. A start of 0.5, a delay of 0.1 and a duration of 0.3 end at 0.9.
    shape.sequenceEnd =
        std::max(shape.sequenceEnd, start + memberClock.delay + memberClock.duration);
    // Keeps Duration() of the sequence equal to the length of its timeline.
    clocks[sequence.slot].duration = shape.sequenceEnd;
}

float TweenSystem::SequenceEnd(Tween sequence) const {
    return IsActive(sequence) ? shapes[sequence.slot].sequenceEnd : 0.0f;
}

float TweenSystem::LastStart(Tween sequence) const {
    return IsActive(sequence) ? shapes[sequence.slot].lastStart : 0.0f;
}

void TweenSystem::ExtendSequence(Tween sequence, float end) {
    if (IsActive(sequence)) {
        Shape& shape = shapes[sequence.slot];
        // Only ever moves the end later, so no member already added is cut off.
        shape.sequenceEnd = std::max(shape.sequenceEnd, end);
        clocks[sequence.slot].duration = shape.sequenceEnd;
    }
}

}  // namespace engine
