// The scene's sun: one directional light shining along its object's forward, with a sky and
// ground ambient and soft real-time shadows. The first active one is used; without any, the
// renderer lights the scene with DirectionalLight::Default().
#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class DirectionalLight final : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};  // sRGB; a warm white
    float intensity = 1.0f;                 // [0, 4]
    // Hemispheric ambient: surfaces facing up take the sky's colour, facing down the ground's.
    Color ambientSkyColor{0.80f, 0.87f, 1.0f, 1.0f};
    Color ambientGroundColor{0.62f, 0.55f, 0.50f, 1.0f};
    float ambientIntensity = 0.55f;  // [0, 2]
    bool castShadows = true;
    float shadowStrength = 0.85f;  // [0, 1]: 0 shadows vanish, 1 only ambient lights them

    DirectionalLight();
    ~DirectionalLight() override;
    void DeclareFields(FieldVisitor& fields) override;

    Vector3 Direction() const;  // the way the light travels: the object's forward, unit

    // The light used when a scene has none, coming from the upper left, in front.
    struct Settings {
        Vector3 direction;
        Color color;
        float intensity;
        Color ambientSkyColor;
        Color ambientGroundColor;
        float ambientIntensity;
        bool castShadows;
        float shadowStrength;
    };
    static Settings Default();
    Settings CurrentSettings() const;
};

}  // namespace engine
