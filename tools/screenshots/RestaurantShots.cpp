// The later restaurants in play: each one finished the way finished.png is (every purchase on
// the pay point, five employees hired), then run on its own for a while and framed from high
// up so its own floor plan shows: restaurant02.png, restaurant03.png. A restaurant the build
// does not list yet is skipped with a note.
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/VirtualCamera.h"
#include "tools/screenshots/FinishedRestaurant.h"
#include "tools/screenshots/ShotSession.h"
#include "tools/screenshots/Shots.h"

using namespace engine;

namespace screenshots {

namespace {

// Game seconds of the restaurant at work before the shot.
constexpr double RunSeconds = 150.0;
constexpr float OverviewPitch = 62.0f;  // degrees below the horizon, looking north

struct RestaurantShot {
    const char* scene;
    const char* file;
    Vector3 centre;  // the overview looks down on this point
    float distance;  // from this far (world units)
};

const RestaurantShot Restaurants[] = {
    {"Restaurant02", "restaurant02.png", Vector3(2.0f, 0.0f, 1.0f), 80.0f},
    {"Restaurant03", "restaurant03.png", Vector3(0.0f, 0.0f, 2.0f), 66.0f},
};

bool Listed(const char* scene) {
    ContentLibrary build(STACKSERVE_CONTENT_DIR);
    return build.LoadBuildList() && build.BuildIndexOf(scene) > 0;
}

bool Shoot(const RestaurantShot& shot, const std::string& out) {
    ShotSession session(shot.scene, 3, shot.scene);
    if (!session.Start() || !FinishRestaurant(session, shot.file)) {
        return false;
    }
    session.Step(static_cast<int>(RunSeconds / ShotSession::FrameSeconds));
    SceneObject& overview = SceneObject::Create("OverviewCamera");
    Transform& transform = overview.GetTransform();
    transform.SetEulerAngles(Vector3(OverviewPitch, 0.0f, 0.0f));
    transform.SetPosition(shot.centre - transform.Forward() * shot.distance);
    overview.AddComponent<VirtualCamera>().blendSeconds = 0.0f;  // enabled last: the live view
    session.Step(1);
    return session.Shoot(out + "/" + shot.file);
}

}  // namespace

bool ShootRestaurants(const std::string& out) {
    bool all = true;
    for (const RestaurantShot& shot : Restaurants) {
        if (!Listed(shot.scene)) {
            Complain(std::string(shot.file) + ": the build does not list " + shot.scene +
                     " yet; skipped");
            continue;
        }
        all = Shoot(shot, out) && all;
    }
    return all;
}

}  // namespace screenshots
