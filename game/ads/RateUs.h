// The rate-us dialog: one to five stars; five send the player to the game's store page, fewer
// show a short thank-you message and keep the player in the game. Sits on the dialog's root;
// its buttons (RateUsButton) call the operations below.
//
// Settings store key written: "rate" = "false" (string), once the player went to the store.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

namespace game {

class RateUs : public engine::Behaviour {
public:
    static constexpr std::string_view RateKey = "rate";
    static constexpr int32_t MaxStars = 5;
    static constexpr float FeedbackSeconds = 0.8f;  // how long the thank-you message stays

    // Designer fields
    engine::ObjectRef ratepop;              // the rating pop-up
    engine::ObjectRef feedback;             // the thank-you message after a low rating
    std::vector<engine::ObjectRef> starts;  // filled stars; entries 1 to 5, entry 0 unused
    int32_t ratedStar = 0;                  // stars chosen so far [0, 5]; 0 none

    void RatePanel();                 // shows the pop-up
    void RateGame(int32_t ratestar);  // a star button: fills stars 1 to ratestar [1, 5]
    void Rateclose();                 // closes the pop-up and clears the stars
    void Submit();                    // five stars: the store page; fewer: the thank-you
    void FeedbackGap();               // hides the thank-you message FeedbackSeconds later

    // Hooks
    void DeclareFields(engine::FieldVisitor& fields) override;
    void Validate(engine::ValidationContext& context) const override;
    void OnDisable() override;

private:
    void ShowStar(int32_t star, bool shown) const;
    void CloseAndClear();
    engine::Routine HideFeedbackLater();

    engine::RoutineHandle feedbackGap;
};

}  // namespace game
