// Working spots: staffed while the player stands there, with a green marker that turns red
// when the player leaves, on an interface image or a model.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiImage.h"
#include "game/zones/WorkingSpot.h"
#include "tests/game/zones/ZoneFixture.h"

using namespace game;
using engine::Color;
using engine::Vector3;

namespace {

// The test walks the player onto and off two spots that differ only in what their marker is, and
// checks the worker state together with the marker's colour at every step. Both markers start
// blue, a colour the spots never set, so each change can be told from the scene's own value.
class WorkingSpotTest : public testing_support::ZoneFixture {};

TEST_F(WorkingSpotTest, StaffedWhileThePlayerStandsThereAndTheMarkerShowsIt) {
    // The spots are 5 apart with boxes 1 wide, so standing on one cannot staff the other.
    LoadZones(R"(
        {"name": "Register", "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
            {"type": "WorkingSpot", "indicatorImage": "Canvas/Marker"}]},
        {"name": "Drive", "position": [5, 0, 0], "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true},
            {"type": "WorkingSpot", "indicatorImage": "Drive/Marker"}],
         "children": [{"name": "Marker", "components": [
            {"type": "MeshRenderer", "tint": [0, 0, 1, 1]}]}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Marker", "components": [{"type": "UiRect"},
                {"type": "UiImage", "color": [0, 0, 1, 1]}]}]})");
    struct Case {
        const char* spot;
        // An image and a mesh give their colour through different calls, so each case brings its
        // own reader. It looks the marker up again at each check.
        std::function<Color()> colour;
    };
    const Case cases[] = {
        {"Register", [&] { return Get<engine::UiImage>("Canvas/Marker").GetColor(); }},
        {"Drive", [&] { return Get<engine::MeshRenderer>("Drive/Marker").Tint(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spot);
        WorkingSpot& spot = Get<WorkingSpot>(c.spot);
        EXPECT_FALSE(spot.HasWorker());
        EXPECT_EQ(c.colour(), Color(0, 0, 1, 1)) << "the scene's colour before the first visit";
        PlacePlayerAt(c.spot);
        EXPECT_TRUE(spot.HasWorker());
        EXPECT_EQ(c.colour(), Color(0, 1, 0, 1));
        PlacePlayer(Away);
        EXPECT_FALSE(spot.HasWorker());
        // Leaving turns the marker red; the scene's blue does not come back.
        EXPECT_EQ(c.colour(), Color(1, 0, 0, 1));
    }
}

}  // namespace
