// The game's adverts as a player meets them: the banner under the interface, the reward offer,
// the gift box out in the restaurant and its offer, a rewarded advert's card counting down and
// with its reward earned, a character unlocked by a rewarded advert, and the rate-us dialog.
//
// The ad services live on the loading scene, so each session starts there, as the game does,
// with the simulated network filling every load quickly. Nothing is drawn until a session's
// first shot: the long waits for the pacing's countdowns run undrawn, and each session takes
// its shots in the order the game reaches them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ads/AdConfig.h"
#include "engine/ads/AdNetworkSettings.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/BannerStrip.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/content/GameConfig.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"
#include "game/core/RestaurantManager.h"
#include "game/player/PlayerController.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

using namespace engine;

namespace screenshots {

namespace {

constexpr int LoadingSceneIndex = 0;
// Game seconds the loading scene may take to open the restaurant and fade in.
constexpr double EntrySeconds = 30.0;
constexpr int FadeInFrames = 70;
// Past the reward box's and the reward offer's first countdowns, with room for the
// interstitial that comes before them.
constexpr double BoxWaitSeconds = 200.0;
constexpr double OfferWaitSeconds = 260.0;
// How near the player walks to the box before the first picture of it (world units).
constexpr float NearBox = 3.0f;
// The card's countdown part-way down, for the first picture of it.
constexpr int CardFrames = 60;

// The shipped network, but every load filled within a tenth of a second and no show failing,
// so no picture waits on chance.
bool InstallQuickNetwork(ShotSession& session) {
    std::vector<std::string> errors;
    const GameConfig config = ReadGameConfig(STACKSERVE_CONTENT_DIR, errors);
    if (!errors.empty()) {
        Complain("adverts: config.json is broken: " + errors.front());
        return false;
    }
    ads::SetAdConfig(config.ads);
    ads::AdNetworkSettings settings = config.network;
    settings.fill = 1.0f;
    settings.latencyMin = 0.1f;
    settings.latencyMax = 0.1f;
    settings.displayFail = 0.0f;
    ads::AdOverlay::Get().Reset();
    session.Runtime().GetService<ads::SimulatedAdNetwork>().Configure(settings, 7);
    return true;
}

// Closes an advert once it may be, a rewarded one only after its reward: the adverts the
// pacing shows on its own while a session waits for something else.
void CloseStrayAdvert() {
    ads::AdOverlay& overlay = ads::AdOverlay::Get();
    if (overlay.CanClose() && (overlay.WatchSeconds() <= 0.0f || overlay.WatchedToEnd())) {
        overlay.Close();
    }
}

// Steps, closing stray adverts, until `done` holds; false after `seconds` of frames.
template <class Condition>
bool PlayUntil(ShotSession& session, Condition done, double seconds) {
    return session.StepUntil(
        [&] {
            CloseStrayAdvert();
            return done();
        },
        seconds);
}

// The session from the loading scene into the first restaurant, its ad services up.
bool EnterThroughLoading(ShotSession& session, const char* picture) {
    if (!session.Start() || !InstallQuickNetwork(session)) {
        return false;
    }
    // The session opens a restaurant; the game starts on the loading scene, which brings the
    // ad services and then opens the restaurant itself.
    if (!session.Runtime().LoadSceneNow(LoadingSceneIndex)) {
        Complain(std::string(picture) + ": cannot load the loading scene; not written");
        return false;
    }
    const bool entered = PlayUntil(
        session, [] { return game::RestaurantManager::Instance() != nullptr; }, EntrySeconds);
    if (!entered) {
        Complain(std::string(picture) +
                 ": the loading scene never opened the restaurant; not written");
        return false;
    }
    PlayUntil(
        session, [] { return false; }, FadeInFrames * ShotSession::FrameSeconds);
    return true;
}

bool Shown(ShotSession& session, const std::string& path) {
    const SceneObject* object = session.Runtime().ActiveScene().FindByPath(path);
    return object != nullptr && object->ActiveInHierarchy();
}

// A finger's tap on the advert card's close button (the card lives across scene loads, so it
// is not under the restaurant's objects).
bool TapAdvertClose(ShotSession& session) {
    const SceneObject* view = ads::AdOverlay::Get().View();
    const SceneObject* card = view ? view->FindChild("Card") : nullptr;
    const SceneObject* close = card ? card->FindChild("Close") : nullptr;
    const UiRect* rect = close ? close->GetComponent<UiRect>() : nullptr;
    if (rect == nullptr || !close->ActiveInHierarchy() || !rect->WasLaidOut()) {
        Complain("the advert's close button is not there to tap");
        return false;
    }
    const Vector2 at = rect->LastScreenRect().Center();
    Ui::HandlePointer({PointerEvent::Kind::Down, 1, at});
    Ui::HandlePointer({PointerEvent::Kind::Up, 1, at});
    session.Step(2);
    return !ads::AdOverlay::Get().IsShowing();
}

// Steps until the rewarded advert on screen has given its reward and may close; false, said,
// when none came up or it never did.
bool WatchRewardedAdvert(ShotSession& session, const char* picture) {
    ads::AdOverlay& overlay = ads::AdOverlay::Get();
    if (!session.StepUntil([&] { return overlay.IsShowing(); }, 2.0) ||
        overlay.ShownKind() != ads::AdKind::Rewarded) {
        Complain(std::string(picture) + ": no rewarded advert came up; not written");
        return false;
    }
    if (!session.StepUntil([&] { return overlay.WatchedToEnd() && overlay.CanClose(); },
                           overlay.WatchSeconds() + 1.0)) {
        Complain(std::string(picture) + ": the rewarded advert never gave its reward");
        return false;
    }
    return true;
}

// The joystick held towards `target` (as the player's movement reads it), until the player is
// within `distance` of it or `there` holds; false after `seconds`.
template <class Condition>
bool WalkTowards(ShotSession& session, Vector3 target, float distance, Condition there,
                 double seconds) {
    const bool arrived = PlayUntil(
        session,
        [&] {
            const game::PlayerController* player = game::PlayerController::instance();
            if (player == nullptr || there()) {
                return true;
            }
            Vector3 way = target - player->GetTransform().Position();
            way.y = 0.0f;
            const float length = std::sqrt(way.x * way.x + way.z * way.z);
            if (length <= distance) {
                return true;
            }
            // The stick's axes turn the world a quarter of the way round: undo it.
            const float x = (way.x - way.z) / length;
            const float z = (way.x + way.z) / length;
            const float scale = 1.0f / std::max(std::abs(x), std::abs(z));
            Input::SetScriptedAxes(Vector2(x * scale, z * scale));
            return false;
        },
        seconds);
    Input::ClearScriptedAxes();
    session.Step(20);  // the player comes to a stop
    return arrived && game::PlayerController::instance() != nullptr;
}

// advert-earned.png, characters.png, banner.png, rate-us.png: a character unlocked by a
// rewarded advert (the card once its reward is earned, then the character screen), the
// restaurant in play under the banner with that character, and the rate-us dialog.
bool ShootCharacterAndBanner(const std::string& out) {
    ShotSession session("adverts-banner", 3);
    if (!EnterThroughLoading(session, "banner.png")) {
        return false;
    }
    // A little play, so the restaurant is at work under the banner.
    session.StartBot();
    PlayUntil(
        session, [] { return false; }, 20.0);
    session.StopBot();

    // The second character's advert is watched undrawn (software drawing is slow) and shot at
    // its end.
    const std::string screen = "CharacterCanvas/CharacterScreen/Window/";
    if (!session.Tap("Canvas/CharactersButton") || !session.Tap(screen + "Cards/Card1/GetButton") ||
        !WatchRewardedAdvert(session, "advert-earned.png")) {
        return false;
    }
    session.Step(10);
    bool ok = session.Shoot(out + "/advert-earned.png");
    bool chars = TapAdvertClose(session);
    session.Step(10);
    if (chars && !Shown(session, screen + "Cards/Card1/Tick")) {
        Complain("characters.png: the unlocked character is not selected");
        chars = false;
    }
    ok = session.Shoot(out + "/characters.png") && chars && ok;

    bool banner = session.Tap(screen + "BackButton");
    session.Step(30);
    if (!ads::BannerStrip::Get().IsShown()) {
        Complain("banner.png: the banner is not shown");
        banner = false;
    }
    ok = session.Shoot(out + "/banner.png") && banner && ok;

    bool rate = session.Tap("Canvas/RateUsDialog/RateButton");
    rate = session.Tap("Canvas/RateUsDialog/Popup/Window/Stars/Star3") && rate;
    session.Step(10);
    return session.Shoot(out + "/rate-us.png") && rate && ok;
}

// reward-box.png, reward-box-offer.png, advert.png: the gift box out in the restaurant with the
// player walking up to it, its offer once the player steps in, and the rewarded advert the
// offer brings, counting down.
bool ShootRewardBox(const std::string& out) {
    ShotSession session("adverts-box", 5);
    if (!EnterThroughLoading(session, "reward-box.png")) {
        return false;
    }
    game::RestaurantManager* manager = game::RestaurantManager::Instance();
    auto boxOut = [&] {
        const SceneObject* box = manager->Rewardbox.Get();
        return box != nullptr && box->ActiveInHierarchy();
    };
    if (!PlayUntil(session, boxOut, BoxWaitSeconds)) {
        Complain("reward-box.png: the reward box never came out; not written");
        return false;
    }
    const Vector3 box = manager->Rewardbox.Get()->GetTransform().Position();
    bool ok = WalkTowards(
        session, box, NearBox, [] { return false; }, 20.0);
    if (!ok) {
        Complain("reward-box.png: the player could not walk up to the box");
    }
    ok = session.Shoot(out + "/reward-box.png") && ok;

    const std::string offer = "Canvas/RewardBoxOffer";
    if (!WalkTowards(
            session, box, 0.0f, [&] { return Shown(session, offer); }, 5.0) ||
        !Shown(session, offer)) {
        Complain("reward-box-offer.png: walking into the box opened no offer; not written");
        return false;
    }
    session.Step(30);  // the pop-up settles
    ok = session.Shoot(out + "/reward-box-offer.png") && ok;

    ads::AdOverlay& overlay = ads::AdOverlay::Get();
    if (!session.Tap(offer + "/Window/Watch") ||
        !session.StepUntil([&] { return overlay.IsShowing(); }, 2.0)) {
        Complain("advert.png: watching the box's offer brought no advert; not written");
        return false;
    }
    session.Step(CardFrames);
    // The session ends with the card up: nothing after it is shown.
    return session.Shoot(out + "/advert.png") && ok;
}

// reward-offer.png: the reward offer over the restaurant, once its countdown runs out.
bool ShootRewardOffer(const std::string& out) {
    ShotSession session("adverts-offer", 9);
    if (!EnterThroughLoading(session, "reward-offer.png")) {
        return false;
    }
    const std::string offer = "Canvas/RewardOffer";
    // The bot answers offers itself: the restaurant waits on its own.
    if (!PlayUntil(
            session, [&] { return Shown(session, offer); }, OfferWaitSeconds)) {
        Complain("reward-offer.png: the reward offer never came up; not written");
        return false;
    }
    session.Step(30);  // the pop-up settles
    return session.Shoot(out + "/reward-offer.png");
}

}  // namespace

bool ShootAdverts(const std::string& out) {
    bool ok = ShootCharacterAndBanner(out);
    ok = ShootRewardBox(out) && ok;
    return ShootRewardOffer(out) && ok;
}

}  // namespace screenshots
