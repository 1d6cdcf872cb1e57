// What game code reads from the player: the two movement axes and virtual buttons by name,
// plus the feeds that drive them (the on-screen joystick, the keyboard, scripted input). Every
// read sees this frame's state, fixed at the start of the frame; feeds apply at the next frame.
// All calls reach the current runtime's InputSystem.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace engine {

namespace Input {

// Reading
// "Horizontal" (x, right positive) or "Vertical" (y, forward positive), in [-1, 1]; the pair
// never exceeds length 1. An unknown name logs one warning and reads 0.
float GetAxis(std::string_view name);
// Held this frame; unknown names log one warning and read false.
bool GetButton(std::string_view name);
// Went down (up) this frame: true for exactly one frame, however often it is read.
bool GetButtonDown(std::string_view name);
bool GetButtonUp(std::string_view name);

// On-screen joystick: the widget feeds its deflection (each axis [-1, 1]) every frame while a
// touch is held, and clears it when the touch ends.
void SetJoystick(Vector2 axes);
void ClearJoystick();

// Desktop keyboard, fed by the platform layer. WASD and the arrows drive the axes.
void SetKeyDown(Key key, bool down);

// Scripted input (tests, the autoplay bot). Scripted axes replace every other source while
// set. A scripted press holds the button for one frame, or until released when `hold` is set.
void SetScriptedAxes(Vector2 axes);
void ClearScriptedAxes();
void PressScriptedButton(std::string_view name, bool hold = false);
void ReleaseScriptedButton(std::string_view name);

// While blocked (a cover over the screen during a scene change) the axes read 0 and every
// button reads up, whatever feeds them; the feeds are kept, so a key still held reads again
// once unblocked. Default false.
void SetBlocked(bool blocked);
bool IsBlocked();

// Buttons: "Submit" (Space, Enter) and "Cancel" (Escape) exist from the start, and the cheat
// "DebugMoney" (M) exists only while debug buttons are enabled (the game's --debug). A game
// may add its own; defining a name again replaces its keys.
void DefineButton(std::string name, std::vector<Key> keys, bool debugOnly = false);
// Default false. While disabled, debug-only buttons read false and log nothing.
void EnableDebugButtons(bool enabled);

}  // namespace Input

}  // namespace engine
