// The sun's designer fields and the default light.
#include "engine/render/DirectionalLight.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(DirectionalLight);

DirectionalLight::DirectionalLight() {
    Runtime::Current().GetService<Renderer>().AddLight(*this);
}

DirectionalLight::~DirectionalLight() {
    // The light can be destroyed after the runtime or the renderer, so both are checked before it
    // unregisters.
    if (Renderer* renderer =
            Runtime::Exists() ? Runtime::Current().FindService<Renderer>() : nullptr) {
        renderer->RemoveLight(*this);
    }
}

// Direction is not among the fields, as it comes from the object's rotation.
void DirectionalLight::DeclareFields(FieldVisitor& fields) {
    Component::DeclareFields(fields);
    fields.Field("color", color);
    fields.Field("intensity", intensity);
    fields.Field("ambientSkyColor", ambientSkyColor);
    fields.Field("ambientGroundColor", ambientGroundColor);
    fields.Field("ambientIntensity", ambientIntensity);
    fields.Field("castShadows", castShadows);
    fields.Field("shadowStrength", shadowStrength);
}

Vector3 DirectionalLight::Direction() const {
    return Vec3::Normalized(GetTransform().Forward());
}

// Built once on first use and returned by value, so a caller may alter its copy. The values other
// than direction equal the member initialisers in the header; change both together if a new
// component should keep matching the fallback light.
DirectionalLight::Settings DirectionalLight::Default() {
    // Pitched 50 degrees down, turned 30 degrees right: from behind the viewer's left
    // shoulder, so shadows fall to the back right where the camera sees them.
    static const DirectionalLight::Settings settings = [] {
        DirectionalLight::Settings made{};
        // Comes out near (0.32, -0.77, 0.56): mostly down, some way forward and a little to the
        // right.
        made.direction = Quat::Euler(50.0f, 30.0f, 0.0f) * Vec3::Forward;
        made.color = Color(1.0f, 0.96f, 0.88f, 1.0f);
        made.intensity = 1.0f;
        made.ambientSkyColor = Color(0.80f, 0.87f, 1.0f, 1.0f);
        made.ambientGroundColor = Color(0.62f, 0.55f, 0.50f, 1.0f);
        made.ambientIntensity = 0.55f;
        made.castShadows = true;
        made.shadowStrength = 0.85f;
        return made;
    }();
    return settings;
}

DirectionalLight::Settings DirectionalLight::CurrentSettings() const {
    // Filled by position, so the order must follow the members of Settings. Swapping two colours
    // or two floats would still compile and light the scene wrongly.
    return Settings{
        Direction(),      color,       intensity,     ambientSkyColor, ambientGroundColor,
        ambientIntensity, castShadows, shadowStrength};
}

}  // namespace engine
