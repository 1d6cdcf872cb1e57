// The base of the interface's behaviours (images, texts, buttons, world anchors): showing,
// hiding or destroying one changes what the interface draws, so each of those marks the
// layout out of date (Ui::MarkChanged). A derived class that overrides OnEnable or OnDisable
// calls the base first.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

class UiElement : public Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    ~UiElement() override;
};

}  // namespace engine
