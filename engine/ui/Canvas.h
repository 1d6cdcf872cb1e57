// A screen-overlay canvas: its descendant objects are the interface elements, laid out in
// reference pixels and scaled to the window. Canvases draw in ascending sort order, so a
// higher sortOrder sits on top and receives touches first.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine {

class Canvas : public Behaviour {
public:
    // Designer fields: referenceWidth, referenceHeight, sortOrder, ignoreBottomInset.
    void DeclareFields(FieldVisitor& fields) override;

    float ReferenceWidth() const { return referenceWidth; }
    float ReferenceHeight() const { return referenceHeight; }
    void SetReferenceSize(float width, float height);  // reference pixels, > 0
    int SortOrder() const { return sortOrder; }
    void SetSortOrder(int value);

    // Whether it covers the whole window, the interface's bottom inset (Ui::SetBottomInset)
    // included: the banner's own strip and a full-screen advert do; the game's panels do not.
    bool IgnoresBottomInset() const { return ignoreBottomInset; }
    void SetIgnoresBottomInset(bool value);

    // Window pixels per reference pixel at the current window size: the reference rectangle
    // fits the window whole (the smaller of the two ratios), and the canvas itself covers the
    // whole window, so elements anchored to an edge stay on that edge.
    float Scale() const;

    // Hooks: a shown canvas is on the interface's list of canvases to lay out.
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

private:
    float referenceWidth = 1080.0f;   // reference pixels
    float referenceHeight = 1920.0f;  // reference pixels
    int32_t sortOrder = 0;
    bool ignoreBottomInset = false;
};

}  // namespace engine
