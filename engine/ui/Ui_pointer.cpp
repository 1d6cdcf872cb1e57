// Pointer routing: presses and clicks on buttons, touches swallowed by other targets, and the
// floating joystick for touches that land on no target.
#include "engine/input/Input.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"

namespace engine {

void Ui::PointerDown(int pointerId, Vector2 position) {
    if (pointers.contains(pointerId)) {
        ReleasePointer(pointerId);  // its Up never came (focus lost); that press is void
    }
    EnsureLayout();
    PointerState state;
    if (const int hit = HitTest(position); hit >= 0) {
        UiButton* button = nodes[static_cast<size_t>(hit)].button.Get();
        if (button != nullptr && button->interactable && button->pressedPointer < 0) {
            button->pressedPointer = pointerId;
            button->pointerInside = true;
            MarkChanged();  // drawn pressed
            state.button = button;
        }
        // Any other target (a blocking image, a disabled button) swallows the touch.
    } else if (FloatingJoystick* joystick = IdleJoystick()) {
        float scale = 1.0f;
        for (const Node& node : nodes) {
            if (node.object.Get() == &joystick->Owner()) {
                scale = node.canvasScale;
                break;
            }
        }
        joystick->Begin(pointerId, position, scale);
        state.joystick = joystick;
    }
    pointers[pointerId] = state;
}

void Ui::PointerMove(int pointerId, Vector2 position) {
    const auto found = pointers.find(pointerId);
    if (found == pointers.end()) {
        return;  // the mouse hovering with no button held
    }
    if (UiButton* button = found->second.button.Get();
        button && button->pressedPointer == pointerId) {
        EnsureLayout();
        const int hit = HitTest(position);
        const bool inside = hit >= 0 && nodes[static_cast<size_t>(hit)].button.Get() == button;
        if (inside != button->pointerInside) {
            button->pointerInside = inside;
            MarkChanged();
        }
    }
    if (FloatingJoystick* joystick = found->second.joystick.Get();
        joystick && joystick->pointer == pointerId) {
        joystick->Drag(position);
    }
}

void Ui::PointerUp(int pointerId, Vector2 position) {
    const auto found = pointers.find(pointerId);
    if (found == pointers.end()) {
        return;
    }
    const PointerState state = found->second;
    pointers.erase(found);
    if (FloatingJoystick* joystick = state.joystick.Get();
        joystick && joystick->pointer == pointerId) {
        joystick->Release();
    }
    UiButton* button = state.button.Get();
    if (button == nullptr || button->pressedPointer != pointerId) {
        return;  // the press was cancelled (made non-interactable, or the button went away)
    }
    button->pressedPointer = -1;
    button->pointerInside = false;
    MarkChanged();
    EnsureLayout();
    const int hit = HitTest(position);
    if (hit >= 0 && nodes[static_cast<size_t>(hit)].button.Get() == button) {
        button->Click();  // last: the handler may change anything, this service included
    }
}

void Ui::ReleasePointer(int pointerId) {
    const auto found = pointers.find(pointerId);
    if (found == pointers.end()) {
        return;
    }
    const PointerState state = found->second;
    pointers.erase(found);
    if (UiButton* button = state.button.Get(); button && button->pressedPointer == pointerId) {
        button->pressedPointer = -1;
        button->pointerInside = false;
        MarkChanged();
    }
    if (FloatingJoystick* joystick = state.joystick.Get();
        joystick && joystick->pointer == pointerId) {
        joystick->Release();
    }
}

FloatingJoystick* Ui::IdleJoystick() const {
    // One thumb steers: while any joystick is held, other free touches do nothing.
    // Called right after a layout check, so the parts are fresh.
    FloatingJoystick* idle = nullptr;
    for (size_t index = nodes.size(); index-- > 0;) {
        const Node& node = nodes[index];
        for (uint32_t at = node.firstPart; at < node.firstPart + node.partCount; ++at) {
            if (parts[at].kind != Part::Kind::Joystick) {
                continue;
            }
            auto* joystick = static_cast<FloatingJoystick*>(parts[at].component);
            if (!joystick->IsActiveAndEnabled()) {
                continue;
            }
            if (joystick->IsHeld()) {
                return nullptr;
            }
            if (idle == nullptr) {
                idle = joystick;
            }
        }
    }
    return idle;
}

void Ui::FeedJoysticks() {
    for (const auto& [pointerId, state] : pointers) {
        FloatingJoystick* joystick = state.joystick.Get();
        if (joystick != nullptr && joystick->pointer == pointerId) {
            Input::SetJoystick(joystick->Axes());
        }
    }
}

}  // namespace engine
