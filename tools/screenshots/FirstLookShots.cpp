// A new player's first look: the restaurant as it opens, the player carrying a stack of ten and
// the upgrade panel.
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/RestaurantManager.h"
#include "game/core/StackType.h"
#include "game/player/PlayerController.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

using namespace engine;

namespace screenshots {

bool ShootFirstLook(const std::string& out) {
    ShotSession session("first-look", 3);
    if (!session.Start() || !session.BeginDrawing()) {
        return false;
    }
    session.Step(70);  // past the fade in from black
    bool ok = session.Shoot(out + "/overview.png");

    // Ten burgers onto the player's tray, then a few steps of walking so the pile sways.
    game::PlayerController* player = game::PlayerController::instance();
    for (int item = 0; item < 10 && player != nullptr; ++item) {
        SceneObject& burger = SceneObject::Create("Food");
        burger.AddComponent<MeshRenderer>().SetModel("Burger");
        burger.GetTransform().SetPosition(player->GetTransform().Position());
        player->Stack()->AddToStack(burger, game::StackType::Food);
        session.Step(4);
    }
    Input::SetScriptedAxes(Vector2(0.6f, 0.8f));
    session.Step(40);
    ok = session.Shoot(out + "/carrying.png") && ok;
    Input::ClearScriptedAxes();

    // The upgrade panel after two capacity levels: one row bought up and short of money for
    // the next, two still buyable. Its button shows once the counter, the first machine and
    // the first table are bought, given away here so the balance stays at 1000.
    for (int purchase = 0; purchase < 3; ++purchase) {
        game::RestaurantManager::Instance()->BuyUnlockable();
    }
    session.Step(5);
    const std::string panel = "Canvas/UpgradePanel/Window/";
    ok = session.Tap("Canvas/UpgradeButton") && ok;
    ok = session.Tap(panel + "PlayerCapacity/BuyButton") && ok;
    ok = session.Tap(panel + "PlayerCapacity/BuyButton") && ok;
    session.Step(10);
    return session.Shoot(out + "/panel.png") && ok;
}

}  // namespace screenshots
