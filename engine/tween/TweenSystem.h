// The runtime's tween records and their per-frame advance. Records live in two arrays: the
// small part every frame touches (clock, float values) and the rest (shapes, actions,
// sequences). Slots are reused with a generation, so a stale Tween handle is recognised.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenSystem final : public RuntimeService {
public:
    explicit TweenSystem(Runtime& runtime);

    // One frame: every running tween moves on by its time step. Called in the tween phase.
    void Advance(float scaledSeconds, float unscaledSeconds);
    int ActiveCount() const { return activeCount; }
    // Keeps this many records ready so that starting tweens allocates nothing.
    void Reserve(size_t records);

    // Used by the Tween, Sequence and Tweens functions.
    enum class Kind : uint8_t {
        FloatRef,
        FloatSetter,
        Vector4Setter,
        Move,
        LocalMove,
        LocalMoveAxis,
        Jump,
        LocalRotateBy,
        LocalRotateTo,
        RotateTo,
        LocalScaleTo,
        PunchScale,
        Path,
        Sequence,
    };
    struct Shape;  // the cold part of a record
    Tween Create(Kind kind, ObjectId target, float seconds);
    Shape* Find(Tween tween);
    Shape& ShapeOf(Tween tween) { return shapes[tween.slot]; }
    void SetFloats(Tween tween, float* value, float from, float to);
    bool IsActive(Tween tween) const;
    void SetEase(Tween tween, Ease ease);
    void SetDelay(Tween tween, float seconds);
    void SetIgnoreTimeScale(Tween tween, bool ignore);
    void ChangeEnd(Tween tween, Vector3 end);
    void Kill(Tween tween, bool complete);
    void KillAll();
    int KillTarget(ObjectId target, bool complete);
    float Duration(Tween tween) const;
    void AddToSequence(Tween sequence, Tween member, float start);
    float SequenceEnd(Tween sequence) const;
    float LastStart(Tween sequence) const;
    void ExtendSequence(Tween sequence, float end);

    struct SequenceMember {
        uint32_t slot;
        uint32_t generation;
        float start;  // seconds into the sequence
    };
    struct Shape {
        Vector3 from3{0.0f}, to3{0.0f};
        Quaternion fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
        engine::Vector4 from4{0.0f}, to4{0.0f};
        float power = 0.0f;
        float elasticity = 1.0f;
        int count = 0;  // jumps, vibrato, or path points
        Axis axis = Axis::X;
        std::array<Vector3, 17> path{};  // start + up to 16 points
        std::array<float, 17> pathDistance{};
        FloatSetter setFloat;
        Vector4Setter setVector4;
        TweenAction onComplete;
        TweenAction onKill;  // ended without completing
        std::vector<SequenceMember> members;
        float sequenceEnd = 0.0f;
        float lastStart = 0.0f;
        uint64_t serial = 0;  // order of starting, across the whole run
    };

private:
    enum Flags : uint8_t {
        Alive = 1 << 0,
        Started = 1 << 1,
        Unscaled = 1 << 2,
        InSequence = 1 << 3,
        BornThisPass = 1 << 4,
        Finished = 1 << 5,
    };
    // What the per-frame loop touches for every tween.
    struct Clock {
        float elapsed = 0.0f;  // seconds since it began, delay included
        float delay = 0.0f;
        float duration = 0.0f;
        float from = 0.0f;
        float to = 0.0f;
        float* value = nullptr;  // FloatRef target
        ObjectId target;
        uint32_t generation = 1;
        Kind kind = Kind::FloatRef;
        Ease ease = DefaultEase;
        uint8_t flags = 0;
    };

    bool StepTo(uint32_t slot, float time);  // true when the tween reached its end
    void CaptureStart(uint32_t slot);
    void Apply(uint32_t slot, float eased);
    // Ends the tween and runs one of its actions: the completion when it reached its end and
    // its target lives, else the kill action.
    void Finish(uint32_t slot, bool reachedEnd);
    void AdvanceSequence(uint32_t slot, float time);
    void Release(uint32_t slot);
    // Started before the tween numbered `serial`: what a kill loop stops, passing over the
    // tweens its kill actions start.
    bool StartedBefore(uint32_t slot, uint64_t serial) const;

    std::vector<Clock> clocks;
    std::vector<Shape> shapes;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> finishedThisPass;
    std::vector<uint32_t> bornThisPass;
    bool advancing = false;
    int activeCount = 0;
    uint64_t startedCount = 0;
};

}  // namespace engine
