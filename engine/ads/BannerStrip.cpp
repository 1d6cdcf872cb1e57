/*
 * Shows and hides a placeholder banner along the bottom of the window and reserves room for it by
 * setting the interface's bottom inset. The strip's objects are built on the first Show that can
 * build them and only switched on and off afterwards. Without a runtime, just the `shown` flag
 * changes.
 */
#include "engine/ads/BannerStrip.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace engine::ads {

BannerStrip::BannerStrip(Runtime& runtime) : runtime(&runtime) {}

BannerStrip::~BannerStrip() = default;

BannerStrip& BannerStrip::Get() {
    if (Runtime::Exists()) {
        return Runtime::Current().GetService<BannerStrip>();
    }
    static BannerStrip detached;
    return detached;
}

void BannerStrip::Show() {
    shown = true;
    if (runtime == nullptr) {
        return;
    }
    // Builds nothing while a scene is being built, hence the null check below. The inset is set
    // either way, and a later Show makes the strip.
    BuildView();
    if (SceneObject* root = view.Get(); root != nullptr && !root->ActiveSelf()) {
        root->SetActive(true);
    }
    Ui::SetBottomInset(Height);
}

void BannerStrip::Hide() {
    shown = false;
    if (runtime == nullptr) {
        return;
    }
    if (SceneObject* root = view.Get(); root != nullptr && root->ActiveSelf()) {
        root->SetActive(false);
    }
    // Hide may be called when there is no interface, and then there is no inset to give back.
    if (Ui::Find() != nullptr) {
        Ui::SetBottomInset(0.0f);
    }
}

SceneObject* BannerStrip::View() const {
    return view.Get();
}

void BannerStrip::BuildView() {
    if (view.Get() != nullptr || runtime->IsBuilding()) {
        return;
    }
    SceneObject& root = SceneObject::Create(std::string(ViewName));
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.SetSortOrder(SortOrder);
    canvas.SetIgnoresBottomInset(true);  // it is what the inset leaves room for

    SceneObject& strip = SceneObject::Create("Strip", &root);
    UiRect& rect = strip.AddComponent<UiRect>();
    // The anchors span the bottom edge from left to right, so a width of 0 means exactly the
    // parent's width. With the pivot on that edge, the strip's height extends upwards from it.
    rect.SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    rect.SetPivot(Vector2(0.5f, 1.0f));
    rect.SetSize(Vector2(0.0f, Height));
    UiImage& image = strip.AddComponent<UiImage>();
    image.SetColor(Color(0.78f, 0.78f, 0.78f, 1.0f));
    image.SetRaycastTarget(true);  // a tap on the banner is not a tap on the game

    SceneObject& label = SceneObject::Create("Label", &strip);
    UiRect& labelRect = label.AddComponent<UiRect>();
    labelRect.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    labelRect.SetSize(Vector2(0.0f));
    UiText& text = label.AddComponent<UiText>();
    text.SetText("Advert");
    text.SetFontSize(56.0f);
    text.SetColor(Color(0.3f, 0.3f, 0.3f, 1.0f));

    // The strip outlives scene changes, so a banner that is up stays up and `view` need not be
    // rebuilt for each scene.
    runtime->KeepAcrossSceneLoads(root);
    view = &root;
}

}  // namespace engine::ads
