#include "game/autoplay/BotFinger.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"

namespace game {

namespace {

// Lower part of the screen first, as fractions of its size: where a thumb rests.
constexpr engine::Vector2 SpotCandidates[] = {{0.5f, 0.78f}, {0.5f, 0.62f}, {0.3f, 0.85f},
                                              {0.7f, 0.85f}, {0.5f, 0.45f}, {0.2f, 0.5f}};
// A drag this far (as a share of the screen's height) is past any ring, so the push is full.
constexpr float DragReach = 0.2f;
// Turns smaller than this (radians, as the cosine's complement) are not dragged again.
constexpr float SameDirection = 1e-4f;

bool IsWithin(const engine::SceneObject* hit, const engine::SceneObject& target) {
    for (const engine::SceneObject* at = hit; at != nullptr; at = at->Parent()) {
        if (at == &target) {
            return true;
        }
    }
    return false;
}

const engine::UiRect* ShownRect(std::string_view path) {
    // The running scene's objects first, then those kept across scenes (the advert card).
    engine::Runtime& runtime = engine::Runtime::Current();
    engine::SceneObject* object = runtime.ActiveScene().FindByPath(path);
    if (object == nullptr) {
        object = runtime.PersistentScene().FindByPath(path);
    }
    if (object == nullptr || !object->ActiveInHierarchy()) {
        return nullptr;
    }
    engine::Ui::UpdateLayout();
    const engine::UiRect* rect = object->GetComponent<engine::UiRect>();
    return rect != nullptr && rect->WasLaidOut() ? rect : nullptr;
}

}  // namespace

bool BotFinger::FindFreeSpot(engine::Vector2& spot) {
    const engine::Vector2 screen = engine::Ui::ScreenSize();
    for (engine::Vector2 candidate : SpotCandidates) {
        const engine::Vector2 at = candidate * screen;
        if (engine::Ui::FindTargetAt(at) == nullptr) {
            spot = at;
            return true;
        }
    }
    return false;
}

bool BotFinger::Steer(engine::Vector2 axes) {
    const float length = glm::length(axes);
    if (length < 1e-6f) {
        LetGo();
        return true;
    }
    const engine::Vector2 direction = axes / length;
    if (steering && (joystick.Get() == nullptr || !joystick->IsHeld())) {
        LetGo();  // the joystick let go on its own (hidden, the app paused): touch again
    }
    if (!steering) {
        if (!FindFreeSpot(touchedAt)) {
            return false;
        }
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, SteeringFinger, touchedAt});
        joystick = nullptr;
        for (engine::FloatingJoystick* candidate :
             engine::FindObjectsOfType<engine::FloatingJoystick>(false)) {
            if (candidate->IsHeld() && candidate->Center() == touchedAt) {
                joystick = candidate;
            }
        }
        if (joystick.Get() == nullptr) {
            engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, SteeringFinger, touchedAt});
            return false;
        }
        steering = true;
        pushed = engine::Vector2(0.0f);
    }
    if (glm::dot(direction, pushed) > 1.0f - SameDirection) {
        return true;  // already pushed that way
    }
    pushed = direction;
    const float reach = DragReach * engine::Ui::ScreenSize().y;
    // The window's y runs down, the joystick's up.
    const engine::Vector2 to = touchedAt + engine::Vector2(direction.x, -direction.y) * reach;
    engine::Ui::HandlePointer({engine::PointerEvent::Kind::Move, SteeringFinger, to});
    return true;
}

void BotFinger::LetGo() {
    if (!steering) {
        return;
    }
    // With the interface gone (the runtime shut down first) there is no touch left to lift.
    if (engine::Ui::Find() != nullptr) {
        engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, SteeringFinger, touchedAt});
    }
    steering = false;
    joystick = nullptr;
    pushed = engine::Vector2(0.0f);
}

bool BotFinger::IsShown(std::string_view path) {
    return ShownRect(path) != nullptr;
}

bool BotFinger::Tap(std::string_view path) {
    LetGo();
    const engine::UiRect* rect = ShownRect(path);
    if (rect == nullptr) {
        engine::Log::Warning("Autoplay: cannot tap '" + std::string(path) +
                             "': it is not on the screen.");
        return false;
    }
    const engine::Vector2 at = rect->LastScreenRect().Center();
    if (!IsWithin(engine::Ui::FindTargetAt(at), rect->Owner())) {
        engine::Log::Warning("Autoplay: cannot tap '" + std::string(path) +
                             "': something else covers it.");
        return false;
    }
    engine::Ui::HandlePointer({engine::PointerEvent::Kind::Down, TappingFinger, at});
    engine::Ui::HandlePointer({engine::PointerEvent::Kind::Up, TappingFinger, at});
    return true;
}

}  // namespace game
