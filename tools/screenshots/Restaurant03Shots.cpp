// The third restaurant in play: the autoplay bot plays a new Restaurant03 until both counters
// are open and the drive-thru has cars, then a high camera looks north over the dining room,
// the two counters, the kitchen and the lane behind it.
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/RestaurantManager.h"
#include "game/stations/CounterTable.h"
#include "game/stations/DriveThruCounter.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

using namespace engine;

namespace screenshots {

namespace {

constexpr const char* SceneName = "Restaurant03";
constexpr const char* File = "restaurant03.png";
// Game seconds the bot may play before the moment counts as never coming.
constexpr double PlayLimit = 2400.0;
// Customers in the second counter's line and cars in the lane that make the moment.
constexpr int LineShown = 3;
constexpr int CarsShown = 3;
// The overview looks north and down on this point from this far (world units): the building's
// width fills the portrait frame and the lane shows beyond the kitchen wall.
const Vector3 OverviewCentre(0.0f, 0.0f, 2.5f);
constexpr float OverviewDistance = 68.0f;
constexpr float OverviewPitch = 60.0f;  // degrees below the horizon

// Loads Restaurant03 in place of the session's first restaurant, as the map would.
bool LoadRestaurant03(ShotSession& session) {
    ContentLibrary content(STACKSERVE_CONTENT_DIR);
    if (!content.LoadBuildList() || content.BuildIndexOf(SceneName) < 0) {
        Complain(std::string(File) + ": the build list names no " + SceneName + "; not written");
        return false;
    }
    if (!session.Runtime().LoadSceneNow(content.BuildIndexOf(SceneName))) {
        Complain(std::string(File) + ": cannot load " + SceneName + " (see the log above)");
        return false;
    }
    session.Step(1);
    return true;
}

bool Busy(Runtime& runtime) {
    const Scene& scene = runtime.ActiveScene();
    const SceneObject* counter = scene.FindByPath("CounterArea/Counter2");
    const SceneObject* window = scene.FindByPath("DriveThru/DriveThru");
    if (counter == nullptr || window == nullptr || !counter->ActiveInHierarchy() ||
        !window->ActiveInHierarchy()) {
        return false;
    }
    const auto* line = counter->GetComponent<game::CounterTable>();
    const auto* lane = window->GetComponent<game::DriveThruCounter>();
    return line != nullptr && lane != nullptr && line->QueueLength() >= LineShown &&
           lane->QueueLength() >= CarsShown;
}

void CutToOverview(ShotSession& session) {
    SceneObject& overview = SceneObject::Create("OverviewCamera");
    Transform& transform = overview.GetTransform();
    transform.SetEulerAngles(Vector3(OverviewPitch, 0.0f, 0.0f));
    transform.SetPosition(OverviewCentre - transform.Forward() * OverviewDistance);
    overview.AddComponent<VirtualCamera>().blendSeconds = 0.0f;  // enabled last: the live view
    session.Step(1);
}

}  // namespace

bool ShootRestaurant03(const std::string& out) {
    ShotSession session("restaurant03", 3);
    if (!session.Start() || !LoadRestaurant03(session)) {
        return false;
    }
    session.StartBot();
    if (!session.StepUntil([&] { return Busy(session.Runtime()); }, PlayLimit)) {
        Complain(std::string(File) + ": the second counter's line and the drive-thru's cars " +
                 "never showed within " + std::to_string(static_cast<int>(PlayLimit)) +
                 " game seconds of autoplay; not written");
        return false;
    }
    session.StopBot();
    CutToOverview(session);
    return session.Shoot(out + "/" + File);
}

}  // namespace screenshots
