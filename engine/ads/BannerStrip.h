// The banner's place on screen: a strip along the bottom while a banner is shown. The rest of
// the interface lays out above it, so nothing the player needs sits under the banner.
#pragma once

namespace engine::ads {

class BannerStrip {
public:
    static BannerStrip& Get();

    // Reference pixels (of the 1080-wide reference screen) the anchored adaptive banner takes.
    static constexpr float Height = 150.0f;

    void Show();
    void Hide();
    bool IsShown() const { return shown; }

private:
    bool shown = false;
};

}  // namespace engine::ads
