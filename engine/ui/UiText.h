// A text label in DejaVu Sans (regular or bold), UTF-8, on one line or wrapped to its rect,
// aligned inside the rect, with an optional outline and drop shadow for readability over
// the 3D scene.
#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/ui/UiElement.h"

namespace engine {

enum class UiTextAlignment {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

class UiText : public UiElement {
public:
    // Designer fields: text, fontSize, color, bold, alignment, wrap, shrinkToFit,
    // outlineWidth, outlineColor, shadowOffset, shadowColor.
    void DeclareFields(FieldVisitor& fields) override;

    // Each setter marks the interface changed only when the value really changes, so a label
    // set to the same text every frame costs no layout.
    const std::string& Text() const { return text; }
    void SetText(std::string value);
    float FontSize() const { return fontSize; }
    void SetFontSize(float value);
    Color GetColor() const { return color; }
    void SetColor(Color value);
    bool Bold() const { return bold; }
    void SetBold(bool value);
    UiTextAlignment Alignment() const { return alignment; }
    void SetAlignment(UiTextAlignment value);
    bool Wrap() const { return wrap; }
    void SetWrap(bool value);
    bool ShrinkToFit() const { return shrinkToFit; }
    void SetShrinkToFit(bool value);
    float OutlineWidth() const { return outlineWidth; }
    Color OutlineColor() const { return outlineColor; }
    void SetOutline(float widthPixels, Color outline);
    Vector2 ShadowOffset() const { return {shadowOffset.x, shadowOffset.y}; }
    Color ShadowColor() const { return shadowColor; }
    void SetShadow(Vector2 offsetPixels, Color shadow);

private:
    std::string text;
    float fontSize = 40.0f;  // reference pixels (the em size)
    Color color{1.0f};
    bool bold = false;
    UiTextAlignment alignment = UiTextAlignment::MiddleCenter;
    bool wrap = false;          // break lines at spaces to fit the rect's width; '\n' always breaks
    bool shrinkToFit = false;   // scale the font down until the text fits the rect
    float outlineWidth = 0.0f;  // reference pixels; 0 = no outline
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 shadowOffset{0.0f};  // reference pixels, y down; zero = no shadow
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.5f};
};

}  // namespace engine
