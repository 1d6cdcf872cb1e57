// A camera position the main camera can take: the live virtual camera (see CameraRig) is the
// view, and the main camera blends to it whenever the live one changes.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine {

class VirtualCamera final : public Behaviour {
public:
    int32_t priority = 10;      // breaks ties between cameras enabled in the same frame
    float blendSeconds = 0.6f;  // unscaled seconds to blend to this camera; <= 0 cuts

    ~VirtualCamera() override;
    void DeclareFields(FieldVisitor& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    // True while this is the camera the main camera follows.
    bool IsLive() const;

    // When this camera last became active and enabled (for the rig's choice).
    int64_t EnabledFrame() const { return enabledFrame; }
    uint64_t EnabledSerial() const { return enabledSerial; }

private:
    int64_t enabledFrame = -1;
    uint64_t enabledSerial = 0;
};

}  // namespace engine
