// The banner's place on screen: a strip along the bottom while a banner is shown. The rest of
// the interface lays out above it, so nothing the player needs sits under the banner.
//
// Drawn by interface objects kept across scene loads in the persistent scene:
//   BannerStrip            canvas above the game's interface, below a full-screen advert
//   BannerStrip/Strip      the grey strip, Height reference pixels tall: takes its touches
//   BannerStrip/Strip/Label  "Advert"
#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace engine::ads {

// The strip lives on the runtime (each test runtime has a fresh one); without a runtime,
// Get() answers with a detached strip that keeps its state but draws nothing.
class BannerStrip final : public RuntimeService {
public:
    // Reference pixels (of the 1080-wide reference screen) the anchored adaptive banner takes.
    static constexpr float Height = 150.0f;
    // Canvas sort order: above every panel and the screen fader, below the advert card.
    static constexpr int SortOrder = 31000;
    static constexpr std::string_view ViewName = "BannerStrip";

    explicit BannerStrip(Runtime& runtime);
    ~BannerStrip() override;
    BannerStrip(const BannerStrip&) = delete;
    BannerStrip& operator=(const BannerStrip&) = delete;

    static BannerStrip& Get();

    // Shown: the strip is drawn and every other canvas lays out above it (Ui::SetBottomInset).
    // Hidden: no strip, no inset.
    void Show();
    void Hide();
    bool IsShown() const { return shown; }

    // The strip's top object (see the paths above), nullptr before it was first shown.
    SceneObject* View() const;

private:
    BannerStrip() = default;  // detached: no runtime
    void BuildView();

    Runtime* runtime = nullptr;
    bool shown = false;
    Ref<SceneObject> view;
};

}  // namespace engine::ads
