// Choosing the live virtual camera and blending the main camera onto it.
#include "engine/render/CameraRig.h"

#include <algorithm>
#include <tuple>

#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Ease.h"

namespace engine {

CameraRig::CameraRig(Runtime& runtime) : runtime(runtime) {
    // The handler captures this, so the rig must outlive any run of the phase.
    runtime.AddPhaseHandler(FramePhase::CameraRig, [this] { Apply(); });
}

VirtualCamera* CameraRig::LiveCamera() const {
    return live.Get();
}

float CameraRig::BlendProgress() const {
    return blendDuration > 0.0f ? std::clamp(blendElapsed / blendDuration, 0.0f, 1.0f) : 1.0f;
}

void CameraRig::SetScreenSize(Vector2 windowPixels) {
    // A size below one pixel either way is ignored and the last good one stays, so projections
    // never see an empty screen.
    if (windowPixels.x >= 1.0f && windowPixels.y >= 1.0f) {
        screenSize = windowPixels;
    }
}

void CameraRig::AddCamera(Camera& camera) {
    cameras.push_back(&camera);
}

void CameraRig::RemoveCamera(Camera& camera) {
    std::erase(cameras, &camera);
}

void CameraRig::AddVirtualCamera(VirtualCamera& camera) {
    if (std::find(virtualCameras.begin(), virtualCameras.end(), &camera) == virtualCameras.end()) {
        virtualCameras.push_back(&camera);
    }
}

void CameraRig::RemoveVirtualCamera(VirtualCamera& camera) {
    std::erase(virtualCameras, &camera);
}

VirtualCamera* CameraRig::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* candidate : virtualCameras) {
        if (!candidate->IsActiveAndEnabled()) {
            continue;
        }
        if (best == nullptr) {
            best = candidate;
            continue;
        }
        // Tuples compare left to right, so priority matters only within one frame: a camera
        // enabled in frame 12 with priority 0 beats one from frame 10 with priority 50.
        auto key = [](const VirtualCamera* camera) {
            return std::make_tuple(camera->EnabledFrame(), camera->priority,
                                   camera->EnabledSerial());
        };
        if (key(candidate) > key(best)) {
            best = candidate;
        }
    }
    return best;
}

void CameraRig::Apply() {
    const Clock& clock = runtime.GetClock();
    const bool newFrame = clock.frameCount != appliedFrame;
    appliedFrame = clock.frameCount;

    Camera* main = Camera::Main();
    VirtualCamera* chosen = ChooseLive();
    // Both comparisons must come before live and placedCamera are overwritten below, or no change
    // would ever be seen.
    const bool mainChanged = placedCamera.Get() != main;
    const bool liveChanged = live.Get() != chosen;
    live = chosen;
    placedCamera = main;
    // The choice is already recorded, so a virtual camera appearing later counts as a live change
    // and blends from the main camera's own placement, while a returning main camera cuts.
    if (main == nullptr || chosen == nullptr) {
        blendDuration = 0.0f;
        return;
    }

    Transform& camera = main->GetTransform();
    const Transform& target = chosen->GetTransform();
    // Tested before liveChanged, so a new main camera never blends from a placement the old one
    // did not have. A blendSeconds of zero or less also ends a blend already running.
    if (mainChanged || chosen->blendSeconds <= 0.0f) {
        blendDuration = 0.0f;  // a cut
    } else if (liveChanged) {
        // From wherever the camera is now, mid-blend included, towards a target that may move.
        blendFromPosition = camera.Position();
        blendFromRotation = camera.Rotation();
        // The frame of the change is drawn at progress 0; time is first added on the next frame.
        blendElapsed = 0.0f;
        blendDuration = chosen->blendSeconds;
    } else if (blendDuration > 0.0f && newFrame) {
        // Unscaled: a paused game still finishes its camera move.
        blendElapsed += clock.unscaledDeltaTime;
        // Clearing the duration sends this same call to the plain placement below, so the camera
        // lands exactly on its target.
        if (blendElapsed >= blendDuration) {
            blendDuration = 0.0f;
        }
    }

    if (blendDuration > 0.0f) {
        const float t = Evaluate(Ease::InOutCubic, BlendProgress());
        // The start is fixed but the target is read anew on each call, so the blend still ends on
        // a virtual camera that moves meanwhile.
        camera.SetPositionAndRotation(glm::mix(blendFromPosition, target.Position(), t),
                                      Quat::Slerp(blendFromRotation, target.Rotation(), t));
    } else {
        camera.SetPositionAndRotation(target.Position(), target.Rotation());
    }
}

}  // namespace engine
