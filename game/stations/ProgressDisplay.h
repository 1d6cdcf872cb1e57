// The restaurant's overall progress: a bar whose fill and colour follow the share of
// purchases made, and its percentage ("PROGRESS 50%"). Listens to the manager's OnUnlock
// while enabled.
#pragma once

#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace game {

// One colour of the bar's gradient, at `time` [0, 1] of the progress.
struct GradientKey {
    float time = 0.0f;
    engine::Color color{1.0f};
    void DeclareFields(engine::FieldVisitor& fields);
};

class ProgressDisplay : public engine::Behaviour {
public:
    // Designer fields: bar colour by progress, blended linearly between keys; before the
    // first key and after the last the end colours hold. Empty: white.
    std::vector<GradientKey> progressGradient;

    // progress [0, 1]: colour, fill and percentage text.
    void UpdateProgress(float progress);
    engine::Color EvaluateGradient(float progress) const;
    // "PROGRESS 50%": progress x 100 with at most two decimals, trailing zeros dropped.
    static std::string ProgressText(float progress);

    void DeclareFields(engine::FieldVisitor& fields) override;
    // The bar is the first filled image on the panel or below it, the text its first label.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::UiImage> progressFill;
    engine::Ref<engine::UiText> progressText;
};

}  // namespace game
