// The virtual camera rig: picks the live virtual camera and moves the main camera onto it,
// with an eased blend of position and rotation when the live camera changes (a cut on the
// first frame, or when the main camera changed). Runs in FramePhase::CameraRig, right after
// every late update, so a virtual camera that follows the player is seen where it ended up,
// and before drawing, so the interface's world anchors see the placed camera too. Without any
// live virtual camera the main camera keeps its own transform.
//
// The live camera: of the active, enabled virtual cameras, the one enabled in the latest
// frame; among those enabled in the same frame, the highest priority; then the one enabled
// last.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {

class Camera;
class VirtualCamera;

class CameraRig final : public RuntimeService {
public:
    explicit CameraRig(Runtime& runtime);

    // The live virtual camera this frame, or nullptr.
    VirtualCamera* LiveCamera() const;
    // [0, 1]: how far the main camera is into its current blend; 1 when settled.
    float BlendProgress() const;
    bool IsBlending() const { return BlendProgress() < 1.0f; }

    // Places the main camera for this frame. The blend advances on the first call of a frame
    // only; later calls place the camera again (the renderer calls it once more before
    // drawing, in case a scene load changed the main camera).
    void Apply();

    // The screen cameras project to, in window pixels (the renderer sets it from its window).
    Vector2 ScreenSize() const { return screenSize; }
    void SetScreenSize(Vector2 windowPixels);

    // Registration by the components themselves.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    const std::vector<Camera*>& Cameras() const { return cameras; }
    void AddVirtualCamera(VirtualCamera& camera);
    void RemoveVirtualCamera(VirtualCamera& camera);
    uint64_t NextEnableSerial() { return ++enableSerial; }

private:
    VirtualCamera* ChooseLive() const;

    Runtime& runtime;
    std::vector<Camera*> cameras;
    std::vector<VirtualCamera*> virtualCameras;
    uint64_t enableSerial = 0;
    int64_t appliedFrame = -1;
    Vector2 screenSize{540.0f, 960.0f};

    Ref<VirtualCamera> live;
    Ref<Camera> placedCamera;  // the main camera the rig moved last
    Vector3 blendFromPosition{0.0f};
    Quaternion blendFromRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float blendElapsed = 0.0f;   // unscaled seconds
    float blendDuration = 0.0f;  // unscaled seconds; 0 = no blend under way
};

}  // namespace engine
