#include "engine/ads/BannerStrip.h"

namespace engine::ads {

BannerStrip& BannerStrip::Get() {
    static BannerStrip strip;
    return strip;
}

void BannerStrip::Show() {
    shown = true;
}

void BannerStrip::Hide() {
    shown = false;
}

}  // namespace engine::ads
