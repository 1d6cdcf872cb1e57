// The restaurant finished: every purchase of the list bought on the pay point, five employees (the
// most) hired at the staff desk's panel, then two and a half minutes of the restaurant running on
// its own (the counter's, packing table's and drive-thru's workers, the employees, customers and
// cars), framed from high up so the whole building and the drive-thru lane show.
#include <string>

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
// The overview looks north and down on this point from this far (world units), so the
// building's width and the drive-thru window fill the portrait frame's width.
const Vector3 OverviewCentre(0.8f, 0.0f, -0.5f);
constexpr float OverviewDistance = 58.0f;
constexpr float OverviewPitch = 62.0f;  // degrees below the horizon
constexpr float OverviewYaw = 0.0f;     // degrees clockwise from north, seen from above

// Cuts to a camera of its own for the overview; the game camera's angle shows too little of
// the building's width in a portrait frame.
void CutToOverview(ShotSession& session) {
    SceneObject& overview = SceneObject::Create("OverviewCamera");
    Transform& transform = overview.GetTransform();
    transform.SetEulerAngles(Vector3(OverviewPitch, OverviewYaw, 0.0f));
    transform.SetPosition(OverviewCentre - transform.Forward() * OverviewDistance);
    overview.AddComponent<VirtualCamera>().blendSeconds = 0.0f;  // enabled last: the live view
    session.Step(1);
}

}  // namespace

bool ShootFinished(const std::string& out) {
    ShotSession session("finished", 3);
    if (!session.Start() || !FinishRestaurant(session, "finished.png")) {
        return false;
    }
    session.Step(static_cast<int>(RunSeconds / ShotSession::FrameSeconds));
    CutToOverview(session);
    return session.Shoot(out + "/finished.png");
}

}  // namespace screenshots
