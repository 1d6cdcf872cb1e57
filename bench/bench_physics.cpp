// Physics cost in a restaurant-sized scene: ~60 triggers and ~150 solid colliders, a tenth of
// the bodies walking each frame. Measures the trigger pass, one character move and one
// customer's entrance ray.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Times three physics operations on a scene that each benchmark builds afresh: the contact update
// after some customers have stepped, a single character move, and a short ray against the trigger
// pads. Each benchmark creates its Runtime before the Restaurant, whose constructor fills the
// scene and keeps plain pointers to the customers and the player. The loops call the physics
// directly instead of running whole frames, so other frame work stays out of the timings. Only the
// pads are given this layer, which the ray's mask selects.
constexpr int EntranceLayer = 1;

// Walls and counters on a grid, trigger pads beside them, customers walking between.
struct Restaurant {
    std::vector<SceneObject*> customers;
    CharacterMover* player = nullptr;

    Restaurant() {
        auto box = [](Vector3 position, Vector3 size, bool trigger) -> BoxCollider& {
            SceneObject& object = SceneObject::Create("box");
            object.GetTransform().SetPosition(position);
            auto& collider = object.AddComponent<BoxCollider>();
            collider.size = size;
            collider.isTrigger = trigger;
            return collider;
        };
        // The floor is centred half a unit down and one unit thick, so its top lies at y = 0,
        // where customers and player stand.
        box({0, -0.5f, 0}, {40, 1, 40}, false);
        for (int index = 0; index < 100; ++index) {
            const float x = -18.0f + 3.6f * static_cast<float>(index % 10);
            // The remainder picks the column and the integer division the row: index 37 gives
            // column 7, row 3, so x = 7.2 and z = -7.2.
            const float z = -18.0f + 3.6f * static_cast<float>(index / 10);
            box({x, 0.5f, z}, {1.2f, 1, 0.6f}, false);
        }
        for (int index = 0; index < 60; ++index) {
            const float x = -17.0f + 3.6f * static_cast<float>(index % 10);
            const float z = -17.0f + 5.4f * static_cast<float>(index / 10);
            BoxCollider& pad = box({x, 0.5f, z}, {1.5f, 1, 1.5f}, true);
            pad.Owner().SetLayer(EntranceLayer);
        }
        for (int index = 0; index < 50; ++index) {
            SceneObject& customer = SceneObject::Create("customer");
            customer.GetTransform().SetPosition(
                {-15.0f + 0.6f * static_cast<float>(index), 0, static_cast<float>(index % 7)});
            auto& body = customer.AddComponent<CapsuleCollider>();
            body.radius = 0.3f;
            body.height = 1.8f;
            // The capsule's centre is half its height, so it spans y = 0 to 1.8 and the object's
            // position is at the feet.
            body.center = {0, 0.9f, 0};
            customers.push_back(&customer);
        }
        SceneObject& playerObject = SceneObject::Create("player");
        playerObject.GetTransform().SetPosition({0.5f, 0, 0.5f});
        player = &playerObject.AddComponent<CharacterMover>();
    }

    // Every tenth customer takes a step round a small circle.
    void Walk(int64_t frame) {
        // With 50 customers, five move per call: frame 13 moves 3, 13, 23, 33 and 43. Each one's
        // turn comes every tenth frame, its heading 0.5 radians further on, so its 0.2 steps close
        // into a loop about 0.4 in radius.
        for (size_t index = frame % 10; index < customers.size(); index += 10) {
            Transform& transform = customers[index]->GetTransform();
            const float angle = 0.05f * static_cast<float>(frame) + static_cast<float>(index);
            transform.SetPosition(transform.Position() +
                                  Vector3(std::cos(angle), 0, std::sin(angle)) * 0.2f);
        }
    }
};

void BM_TriggerPass(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    Restaurant restaurant;
    PhysicsWorld& world = runtime.GetService<PhysicsWorld>();
    int64_t frame = 0;
    for (auto _ : state) {
        // The walk is inside the timed loop, so its five position changes count towards the
        // result.
        restaurant.Walk(frame++);
        world.UpdateContacts();
    }
    benchmark::DoNotOptimize(world.ContactCount());
}
BENCHMARK(BM_TriggerPass)->Unit(benchmark::kMicrosecond);

void BM_CharacterMove(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    Restaurant restaurant;
    int64_t frame = 0;
    for (auto _ : state) {
        // Running at 5 units per second, turning slowly, with gravity pressing down.
        const float angle = 0.01f * static_cast<float>(frame++);
        // One frame's distance at 60 frames per second, about 0.083 units. Unobstructed, turning
        // 0.01 radians a call traces a circle about 8.3 units in radius.
        const Vector3 run = Vector3(std::cos(angle), 0, std::sin(angle)) * (5.0f / 60.0f);
        benchmark::DoNotOptimize(restaurant.player->Move(run + Vector3(0, -0.05f, 0)));
    }
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);

void BM_EntranceRay(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    Restaurant restaurant;
    const uint32_t mask = 1u << EntranceLayer;
    size_t index = 0;
    for (auto _ : state) {
        const Transform& customer =
            restaurant.customers[index++ % restaurant.customers.size()]->GetTransform();
        // The pads are triggers, so the query has to ask for them explicitly.
        benchmark::DoNotOptimize(Physics::Raycast(customer.Position() + Vector3(0, 1, 0),
                                                  customer.Forward(), 0.5f, mask,
                                                  TriggerQuery::Collide));
    }
}
BENCHMARK(BM_EntranceRay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
