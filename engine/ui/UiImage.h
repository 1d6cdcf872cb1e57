// A coloured image: one of the interface's own procedural sprites (shapes and icons), tinted
// by `color`, optionally filled only in part (progress bars, the pay-point ring). With
// raycastTarget set it receives touches, and stops them reaching anything under it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/ui/UiElement.h"

namespace engine {

// The sprites, drawn by our own code into the sprite atlas. White (with grey shading in a
// few), so `color` gives them their colour. Icons face up; Arrow points up.
enum class UiSprite {
    Square,
    RoundedRect,  // corners keep their radius whatever the size (nine-slice)
    Circle,
    Ring,
    JoystickRing,
    JoystickKnob,
    Arrow,
    Coin,
    Banknote,
    Star,
    Lock,
    Speed,
    Capacity,
    People,
    Profit,
    Close,
    Plus,
    Check,
    MusicNote,
    Speaker,
};
inline constexpr size_t UiSpriteCount = static_cast<size_t>(UiSprite::Speaker) + 1;
// Content names of the sprites, by enum value.
const std::vector<std::string_view>& UiSpriteNames();

enum class UiFillMethod {
    None,
    Horizontal,  // from the left edge
    Vertical,    // from the bottom edge
    Radial360,   // clockwise from twelve o'clock
};

class UiImage : public UiElement {
public:
    // Designer fields: color, sprite, fillMethod, fillAmount, raycastTarget, preserveAspect,
    // cornerRadius.
    void DeclareFields(FieldVisitor& fields) override;

    // The setters mark the interface changed when the value really changes.
    Color GetColor() const { return color; }
    void SetColor(Color value);
    float Alpha() const { return color.a; }
    void SetAlpha(float value);
    UiSprite Sprite() const { return sprite; }
    void SetSprite(UiSprite value);
    UiFillMethod FillMethod() const { return fillMethod; }
    void SetFillMethod(UiFillMethod value);
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float value);  // clamped to [0, 1]
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value);
    bool PreserveAspect() const { return preserveAspect; }
    void SetPreserveAspect(bool value);
    float CornerRadius() const { return cornerRadius; }
    void SetCornerRadius(float value);

private:
    Color color{1.0f};
    UiSprite sprite = UiSprite::Square;
    UiFillMethod fillMethod = UiFillMethod::None;
    float fillAmount = 1.0f;  // [0, 1]
    bool raycastTarget = false;
    bool preserveAspect = false;  // fit the sprite inside the rect, keeping its shape
    float cornerRadius = 24.0f;   // reference pixels; RoundedRect only
};

}  // namespace engine
