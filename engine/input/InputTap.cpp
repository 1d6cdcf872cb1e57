// The tap's state: one game loop runs per process, on one thread.
#include "engine/input/InputTap.h"

namespace engine {

namespace {

struct TapState {
    InputRecorder* recorder = nullptr;
    bool replaying = false;
    bool betweenFrames = false;
    int depth = 0;       // admitted feeds in progress: what they cause is not recorded
    int fromReplay = 0;  // replay scopes open
};

TapState& State() {
    static TapState state;
    return state;
}

}  // namespace

void InputTap::SetRecorder(InputRecorder* recorder) {
    State().recorder = recorder;
}

void InputTap::SetReplaying(bool replaying) {
    State().replaying = replaying;
}

void InputTap::SetBetweenFrames(bool between) {
    State().betweenFrames = between;
}

InputTapScope::InputTapScope(const InputEvent& event) {
    TapState& state = State();
    const bool fromOutside = state.betweenFrames && state.depth == 0;
    if (fromOutside && state.replaying && state.fromReplay == 0) {
        admitted = false;
        return;
    }
    if (fromOutside && state.recorder != nullptr) {
        state.recorder->Record(event);
    }
    ++state.depth;
}

InputTapScope::~InputTapScope() {
    if (admitted) {
        --State().depth;
    }
}

InputReplayScope::InputReplayScope() {
    ++State().fromReplay;
}

InputReplayScope::~InputReplayScope() {
    --State().fromReplay;
}

}  // namespace engine
