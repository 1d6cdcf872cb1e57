// The seam where input from outside the game enters it, so a run can be recorded and replayed.
//
// Every feed that can come from outside a frame (the window's keys and pointers, the bot's
// touches, scripted axes and buttons, the app going to the background, an advert the run
// closes) opens an InputTapScope first. Between frames, with a recorder installed, the feed is
// handed to it in order; while a replay plays, live feeds are dropped and only the replay's
// own (inside an InputReplayScope) pass. Feeds made inside a frame, or caused by another feed
// (the joystick a touch drags), are the game's own consequences: they always pass and are never
// recorded, so a replay does not apply them twice. With no recorder and no replay, every feed
// passes and nothing is kept.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/Key.h"
#include "engine/platform/PointerEvent.h"

namespace engine {

struct InputEvent {
    enum class Kind : uint8_t {
        Pointer,            // pointer, position: a touch or the mouse
        Key,                // key, flag (down)
        Joystick,           // axes
        ClearJoystick,      //
        ScriptedAxes,       // axes
        ClearScriptedAxes,  //
        PressButton,        // name, flag (hold)
        ReleaseButton,      // name
        AppPause,           // flag (paused: true going to the background, false coming back)
        CloseAdvert,        // the run closed the advert card
    };
    Kind kind = Kind::CloseAdvert;
    PointerEvent pointer{PointerEvent::Kind::Down, 0, Vector2(0.0f)};
    Key key = Key::W;
    Vector2 axes{0.0f};
    bool flag = false;
    std::string name;

    static InputEvent Of(Kind kind) {
        InputEvent event;
        event.kind = kind;
        return event;
    }
};

// Receives the feeds that came from outside the frames, in the order they reached the game.
class InputRecorder {
public:
    virtual ~InputRecorder() = default;
    virtual void Record(const InputEvent& event) = 0;
};

namespace InputTap {

// nullptr: nothing is recorded. The recorder must outlive its installation.
void SetRecorder(InputRecorder* recorder);
// While replaying, live feeds between frames are dropped.
void SetReplaying(bool replaying);
// The app opens the tap while it gathers a frame's input and closes it before the frame runs;
// closed (the default), every feed counts as the game's own.
void SetBetweenFrames(bool between);

}  // namespace InputTap

// Put at the top of a feed: `InputTapScope tap(event); if (!tap.Admitted()) return;`.
class InputTapScope {
public:
    explicit InputTapScope(const InputEvent& event);
    ~InputTapScope();
    InputTapScope(const InputTapScope&) = delete;
    InputTapScope& operator=(const InputTapScope&) = delete;

    bool Admitted() const { return admitted; }

private:
    bool admitted = true;
};

// Marks the feeds made inside it as the replay's, so the tap lets them through.
class InputReplayScope {
public:
    InputReplayScope();
    ~InputReplayScope();
    InputReplayScope(const InputReplayScope&) = delete;
    InputReplayScope& operator=(const InputReplayScope&) = delete;
};

}  // namespace engine
