// Input feeds, the once-per-frame snapshot, and the Input:: calls that reach it.
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputTap.h"

namespace engine {

namespace {

constexpr std::string_view HorizontalAxis = "Horizontal";
constexpr std::string_view VerticalAxis = "Vertical";

// A feed with NaN or infinity in it (a broken widget) must not poison the movement code.
Vector2 Sanitised(Vector2 value) {
    // The finite test has to come first, since std::clamp hands NaN straight back. Infinity
    // becomes 0 rather than 1.
    auto finite = [](float axis) {
        return std::isfinite(axis) ? std::clamp(axis, -1.0f, 1.0f) : 0.0f;
    };
    return {finite(value.x), finite(value.y)};
}

// Compares sizes but returns the signed value: -0.8 and 0.5 give -0.8. On a tie the first argument
// wins, so the joystick beats an opposite key.
float LargestMagnitude(float a, float b) {
    return std::abs(a) >= std::abs(b) ? a : b;
}

// Only shortens: (1, 1) becomes about (0.71, 0.71), while a half-pushed stick keeps its length.
// Zero is never divided.
Vector2 ClampLength(Vector2 value) {
    const float length = glm::length(value);
    return length > 1.0f ? value / length : value;
}

}  // namespace

InputSystem::InputSystem(Runtime& runtime) {
    buttons.push_back({.name = "Submit", .keys = {Key::Space, Key::Enter}});
    buttons.push_back({.name = "Cancel", .keys = {Key::Escape}});
    buttons.push_back({.name = "DebugMoney", .keys = {Key::M}, .debugOnly = true});
    // The handler holds `this`, so the service must live as long as the runtime can still run the
    // phase.
    runtime.AddPhaseHandler(FramePhase::PlatformEvents, [this] { BeginFrame(); });
}

// ---- Frame snapshot ---------------------------------------------------------------------

void InputSystem::BeginFrame() {
    // Keys are fixed first because the axes and the buttons below both read keysDown. A key
    // pressed and released between two frames has held false but pressedSinceFrame true, so it
    // reads down for this one frame.
    for (int index = 0; index < KeyCount; ++index) {
        KeyFeed& feed = keyFeeds[static_cast<size_t>(index)];
        keysDown[static_cast<size_t>(index)] = feed.held || feed.pressedSinceFrame;
        feed.pressedSinceFrame = false;
    }

    if (scriptedAxes) {
        axes = *scriptedAxes;
    } else {
        const Vector2 keyboard = KeyboardAxes();
        const Vector2 touch = joystick.value_or(Vector2(0.0f));
        axes = {LargestMagnitude(touch.x, keyboard.x), LargestMagnitude(touch.y, keyboard.y)};
    }
    // Mixing sources per axis can exceed length 1 even when neither source does: touch (0.3, 0)
    // with keyboard (0, 1) gives (0.3, 1), cut here to about (0.29, 0.96).
    axes = ClampLength(axes);

    for (Button& button : buttons) {
        // Must be saved before `down` is replaced; the pair is what GetButtonDown and GetButtonUp
        // compare.
        button.wasDown = button.down;
        bool down = button.scriptedHeld || button.scriptedTap;
        for (Key key : button.keys) {
            down = down || keysDown[static_cast<size_t>(key)];
        }
        // Cleared once it has been counted, so a tap lasts one frame; scriptedHeld stays until it
        // is released.
        button.scriptedTap = false;
        button.down = down && (!button.debugOnly || debugButtonsEnabled);
    }
}

Vector2 InputSystem::KeyboardAxes() const {
    auto down = [this](Key key) { return keysDown[static_cast<size_t>(key)]; };
    // Opposite keys cancel: D with Left gives 1 - 1 = 0. Two keys for the same direction still
    // count as 1.
    const float right = (down(Key::D) || down(Key::Right)) ? 1.0f : 0.0f;
    const float left = (down(Key::A) || down(Key::Left)) ? 1.0f : 0.0f;
    const float up = (down(Key::W) || down(Key::Up)) ? 1.0f : 0.0f;
    const float back = (down(Key::S) || down(Key::Down)) ? 1.0f : 0.0f;
    // Diagonals are as fast as straight moves.
    return ClampLength({right - left, up - back});
}

// ---- Reading ------------------------------------------------------------------------------

float InputSystem::GetAxis(std::string_view name) {
    if (name == HorizontalAxis) {
        return blocked ? 0.0f : axes.x;
    }
    if (name == VerticalAxis) {
        return blocked ? 0.0f : axes.y;
    }
    // The prefix keeps axis and button names apart in the shared set, so one wrong name used for
    // both is reported once for each.
    WarnOnce("axis:" + std::string(name),
             "Input: no axis named '" + std::string(name) +
                 "'; the axes are Horizontal and Vertical. It reads 0.");
    return 0.0f;
}

bool InputSystem::GetButton(std::string_view name) {
    // The lookup runs before the blocked test, so an unknown name is reported even while input is
    // blocked.
    const Button* button = ReadableButton(name);
    return !blocked && button != nullptr && button->down;
}

bool InputSystem::GetButtonDown(std::string_view name) {
    const Button* button = ReadableButton(name);
    // Snapshots go on while blocked, so a key pressed under the cover and still held later reads
    // as held, without a new press.
    return !blocked && button != nullptr && button->down && !button->wasDown;
}

bool InputSystem::GetButtonUp(std::string_view name) {
    const Button* button = ReadableButton(name);
    return !blocked && button != nullptr && !button->down && button->wasDown;
}

// The pointer goes into the `buttons` vector, and adding a button may move its elements, so use it
// at once and do not store it.
InputSystem::Button* InputSystem::FindButton(std::string_view name) {
    auto found = std::find_if(buttons.begin(), buttons.end(),
                              [name](const Button& button) { return button.name == name; });
    return found == buttons.end() ? nullptr : &*found;
}

InputSystem::Button* InputSystem::ReadableButton(std::string_view name) {
    Button* button = FindButton(name);
    if (button == nullptr) {
        WarnOnce("button:" + std::string(name),
                 "Input: no button named '" + std::string(name) +
                     "'; define it with Input::DefineButton. It reads false.");
        return nullptr;
    }
    if (button->debugOnly && !debugButtonsEnabled) {
        return nullptr;  // a cheat absent from a normal run, not a mistake in the caller
    }
    return button;
}

void InputSystem::WarnOnce(const std::string& key, const std::string& message) {
    // insert reports true only when the key was not yet in the set, which limits each key to one
    // log line.
    if (warnedNames.insert(key).second) {
        Log::Warning(message);
    }
}

// ---- Feeds ----------------------------------------------------------------------------------

void InputSystem::SetJoystick(Vector2 joystickAxes) {
    InputEvent event = InputEvent::Of(InputEvent::Kind::Joystick);
    event.axes = joystickAxes;
    // The scope needs a name so that it lasts to the end of the call: feeds caused meanwhile then
    // count as consequences and are not recorded. The event carries the raw axes, before cleaning.
    const InputTapScope tap(event);
    if (!tap.Admitted()) {
        return;
    }
    joystick = Sanitised(joystickAxes);
}

void InputSystem::ClearJoystick() {
    const InputTapScope tap(InputEvent::Of(InputEvent::Kind::ClearJoystick));
    if (!tap.Admitted()) {
        return;
    }
    joystick.reset();
}

void InputSystem::SetKeyDown(Key key, bool down) {
    InputEvent event = InputEvent::Of(InputEvent::Kind::Key);
    event.key = key;
    event.flag = down;
    const InputTapScope tap(event);
    if (!tap.Admitted()) {
        return;
    }
    const int index = static_cast<int>(key);
    // Checked after the tap, so an out-of-range key may be recorded but changes no state here.
    if (index < 0 || index >= KeyCount) {
        return;
    }
    KeyFeed& feed = keyFeeds[static_cast<size_t>(index)];
    // Repeated downs of a held key are ignored. Otherwise a repeat followed by a release before
    // the next frame would keep the key down one frame too long.
    if (down && !feed.held) {
        feed.pressedSinceFrame = true;
    }
    feed.held = down;
}

void InputSystem::SetScriptedAxes(Vector2 scripted) {
    InputEvent event = InputEvent::Of(InputEvent::Kind::ScriptedAxes);
    event.axes = scripted;
    const InputTapScope tap(event);
    if (!tap.Admitted()) {
        return;
    }
    scriptedAxes = Sanitised(scripted);
}

void InputSystem::ClearScriptedAxes() {
    const InputTapScope tap(InputEvent::Of(InputEvent::Kind::ClearScriptedAxes));
    if (!tap.Admitted()) {
        return;
    }
    scriptedAxes.reset();
}

void InputSystem::PressScriptedButton(std::string_view name, bool hold) {
    InputEvent event = InputEvent::Of(InputEvent::Kind::PressButton);
    event.name = name;
    event.flag = hold;
    const InputTapScope tap(event);
    if (!tap.Admitted()) {
        return;
    }
    // An unknown name warns once, and a debug-only button is silently skipped while those are
    // disabled.
    Button* button = ReadableButton(name);
    if (button == nullptr) {
        return;
    }
    button->scriptedTap = true;
    // A later tap does not end an earlier hold. Because the tap is set as well, a hold released
    // before the next frame still reads down once.
    button->scriptedHeld = button->scriptedHeld || hold;
}

void InputSystem::ReleaseScriptedButton(std::string_view name) {
    InputEvent event = InputEvent::Of(InputEvent::Kind::ReleaseButton);
    event.name = name;
    const InputTapScope tap(event);
    if (!tap.Admitted()) {
        return;
    }
    // Uses the plain lookup, so releasing an unknown name logs nothing and a disabled debug button
    // can still be released. A pending tap is left to run its frame.
    if (Button* button = FindButton(name)) {
        button->scriptedHeld = false;
    }
}

// ---- Buttons --------------------------------------------------------------------------------

void InputSystem::DefineButton(std::string name, std::vector<Key> keys, bool debugOnly) {
    // Redefining keeps the button's down and scripted state, so a scripted hold survives a change
    // of keys.
    if (Button* existing = FindButton(name)) {
        existing->keys = std::move(keys);
        existing->debugOnly = debugOnly;
        return;
    }
    buttons.push_back({.name = std::move(name), .keys = std::move(keys), .debugOnly = debugOnly});
}

void InputSystem::EnableDebugButtons(bool enabled) {
    debugButtonsEnabled = enabled;
    if (!enabled) {
        // Nothing pressed before the switch may surface once debug buttons come back.
        for (Button& button : buttons) {
            if (button.debugOnly) {
                // The snapshot does not clear scriptedHeld, so a hold left set here would return
                // on enabling.
                button.down = button.wasDown = button.scriptedHeld = button.scriptedTap = false;
            }
        }
    }
}

}  // namespace engine
