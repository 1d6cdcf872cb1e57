// The bot's answers to adverts and reward offers, before any chore: it closes a shown advert
// once it may (a rewarded one after watching it, when it chose to watch), and answers the
// restaurant's reward offers like a player who sometimes watches and sometimes declines. The
// choices come from its own seeded random stream, so the game's draws are not shifted.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "game/autoplay/BotFinger.h"

namespace game {

class AdReflex {
public:
    // Path of the advert card's close button, among the objects kept across scenes.
    static constexpr const char* CloseButtonPath = "AdOverlay/Card/Close";
    // Shares of rewarded adverts watched to the end and of reward offers accepted.
    static constexpr float WatchShare = 0.85f;
    static constexpr float AcceptShare = 0.5f;
    // Game seconds an accepted offer may stay open (no advert was ready) before declining.
    static constexpr double AcceptedOfferPatience = 5.0;

    explicit AdReflex(uint64_t seed);

    // True when it used the finger this frame (an advert or an offer is up): the bot does
    // nothing else then.
    bool Step(BotFinger& finger, double now);

    int AdvertsClosed() const { return advertsClosed; }
    int OffersAccepted() const { return offersAccepted; }
    int OffersDeclined() const { return offersDeclined; }

private:
    bool AnswerCard(BotFinger& finger);
    bool AnswerOffer(BotFinger& finger, engine::SceneObject* offer, double now);

    engine::Random random;
    // The card on screen: whether it was seen, and whether the bot waits for its reward.
    bool cardSeen = false;
    bool waitForReward = false;
    // The offer being answered, and when it was accepted (< 0: declined or not yet answered).
    engine::Ref<engine::SceneObject> offerAnswered;
    double acceptedAt = -1.0;
    int advertsClosed = 0;
    int offersAccepted = 0;
    int offersDeclined = 0;
};

}  // namespace game
