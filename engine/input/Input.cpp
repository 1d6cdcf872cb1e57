// The Input:: calls: each reaches the current runtime's InputSystem (created on first use).
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace engine {

namespace Input {
namespace {
// Nothing here keeps a reference between calls, so each one goes to whichever runtime is current
// at that moment.
InputSystem& System() {
    return Runtime::Current().GetService<InputSystem>();
}
}  // namespace

float GetAxis(std::string_view name) {
    return System().GetAxis(name);
}
bool GetButton(std::string_view name) {
    return System().GetButton(name);
}
bool GetButtonDown(std::string_view name) {
    return System().GetButtonDown(name);
}
bool GetButtonUp(std::string_view name) {
    return System().GetButtonUp(name);
}
// Unlike the feeds this acts at once: a read later in the same frame already sees the new value.
void SetBlocked(bool blocked) {
    System().SetBlocked(blocked);
}
bool IsBlocked() {
    return System().IsBlocked();
}
void SetJoystick(Vector2 axes) {
    System().SetJoystick(axes);
}
void ClearJoystick() {
    System().ClearJoystick();
}
void SetKeyDown(Key key, bool down) {
    System().SetKeyDown(key, down);
}
void SetScriptedAxes(Vector2 axes) {
    System().SetScriptedAxes(axes);
}
void ClearScriptedAxes() {
    System().ClearScriptedAxes();
}
// The name is only viewed, so it need not outlive the call; the button reads down from the next
// frame snapshot.
void PressScriptedButton(std::string_view name, bool hold) {
    System().PressScriptedButton(name, hold);
}
void ReleaseScriptedButton(std::string_view name) {
    System().ReleaseScriptedButton(name);
}
// A newly added name reads up until the next frame begins, because only the snapshot works out a
// button's state.
void DefineButton(std::string name, std::vector<Key> keys, bool debugOnly) {
    System().DefineButton(std::move(name), std::move(keys), debugOnly);
}
void EnableDebugButtons(bool enabled) {
    System().EnableDebugButtons(enabled);
}
}  // namespace Input

}  // namespace engine
