// Virtual cameras tell the rig when they become live candidates.
#include "engine/render/VirtualCamera.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/render/CameraRig.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(VirtualCamera);

// The destructor can run with no runtime or no rig left, so it checks for both before taking this
// camera out.
VirtualCamera::~VirtualCamera() {
    if (CameraRig* rig =
            Runtime::Exists() ? Runtime::Current().FindService<CameraRig>() : nullptr) {
        rig->RemoveVirtualCamera(*this);
    }
}

void VirtualCamera::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("priority", priority);
    fields.Field("blendSeconds", blendSeconds);
}

// The frame and serial are stamped before the camera is added, so the rig never holds it with the
// stamps of an earlier enable.
void VirtualCamera::OnEnable() {
    CameraRig& rig = Runtime::Current().GetService<CameraRig>();
    enabledFrame = Runtime::Current().GetClock().frameCount;
    enabledSerial = rig.NextEnableSerial();
    rig.AddVirtualCamera(*this);
}

// Uses FindService where OnEnable uses GetService, so disabling is a no-op when no rig exists.
void VirtualCamera::OnDisable() {
    if (CameraRig* rig = Runtime::Current().FindService<CameraRig>()) {
        rig->RemoveVirtualCamera(*this);
    }
}

bool VirtualCamera::IsLive() const {
    const CameraRig* rig = Runtime::Current().FindService<CameraRig>();
    return rig != nullptr && rig->LiveCamera() == this;
}

}  // namespace engine
