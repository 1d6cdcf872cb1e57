// The input service behind the Input:: calls: collects the feeds of every source and fixes the
// frame's axes and button states once per frame, in the PlatformEvents phase, so "went down
// this frame" stays the same for the whole frame.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/input/Key.h"

namespace engine {

class InputSystem final : public RuntimeService {
public:
    explicit InputSystem(Runtime& runtime);

    // Reading this frame's state (see Input.h for the rules)
    float GetAxis(std::string_view name);
    Vector2 Axes() const { return axes; }  // (Horizontal, Vertical), length <= 1
    bool GetButton(std::string_view name);
    bool GetButtonDown(std::string_view name);
    bool GetButtonUp(std::string_view name);

    // Feeds: they take effect at the next frame
    void SetJoystick(Vector2 joystickAxes);
    void ClearJoystick();
    void SetKeyDown(Key key, bool down);
    void SetScriptedAxes(Vector2 scripted);
    void ClearScriptedAxes();
    void PressScriptedButton(std::string_view name, bool hold);
    void ReleaseScriptedButton(std::string_view name);

    // Buttons
    void DefineButton(std::string name, std::vector<Key> keys, bool debugOnly);
    void EnableDebugButtons(bool enabled);
    bool DebugButtonsEnabled() const { return debugButtonsEnabled; }
    void SetBlocked(bool value) { blocked = value; }
    bool IsBlocked() const { return blocked; }

    // Fixes the next frame's state from the feeds; the PlatformEvents phase runs it.
    void BeginFrame();

private:
    struct KeyFeed {
        bool held = false;
        bool pressedSinceFrame = false;  // a press shorter than a frame still counts once
    };
    struct Button {
        std::string name;
        std::vector<Key> keys;
        bool debugOnly = false;
        bool scriptedHeld = false;
        bool scriptedTap = false;  // down for the next frame only
        bool down = false;         // this frame
        bool wasDown = false;      // the frame before
    };

    Button* FindButton(std::string_view name);
    // The button a read refers to, or nullptr (after at most one warning per name) when the
    // read should give false.
    Button* ReadableButton(std::string_view name);
    void WarnOnce(const std::string& key, const std::string& message);
    Vector2 KeyboardAxes() const;

    // Feeds, as set since the last frame began
    std::array<KeyFeed, KeyCount> keyFeeds{};
    std::optional<Vector2> joystick;
    std::optional<Vector2> scriptedAxes;

    // This frame
    std::array<bool, KeyCount> keysDown{};
    Vector2 axes{0.0f};

    std::vector<Button> buttons;
    bool debugButtonsEnabled = false;
    bool blocked = false;  // reads give nothing; the feeds go on
    std::set<std::string, std::less<>> warnedNames;
};

}  // namespace engine
