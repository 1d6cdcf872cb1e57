// Shared pieces of the physics tests: objects with colliders built in code, and a behaviour
// that writes down the trigger hooks it receives.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace physics_test {

// Writes "object:enter:otherObject" / "object:exit:otherObject" into a shared journal.
class TriggerRecorder : public engine::Behaviour {
public:
    // The journal is borrowed and must outlive the recorder. With the default null pointer the
    // recorder stays silent.
    explicit TriggerRecorder(std::vector<std::string>* journal = nullptr) : journal(journal) {}
    void OnTriggerEnter(engine::Collider& other) override { Note("enter", other); }
    void OnTriggerExit(engine::Collider& other) override { Note("exit", other); }

    std::vector<std::string>* journal;

private:
    // The receiver comes first and the other object last, as in "Door:enter:Customer".
    void Note(const char* hook, engine::Collider& other) {
        if (journal != nullptr) {
            journal->push_back(Owner().Name() + ":" + hook + ":" + other.Owner().Name());
        }
    }
};

// Builds scene objects in code and hands back references to their components. The scene holds the
// objects, so the tests remove them with Destroy. All recorders write into the one journal kept
// here.
class PhysicsFixture : public testing_support::EngineFixture {
protected:
    // The object gets no parent, and its position is set before the caller adds a component.
    engine::SceneObject& Place(const std::string& name, engine::Vector3 position) {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        object.GetTransform().SetPosition(position);
        return object;
    }
    engine::BoxCollider& AddBox(const std::string& name, engine::Vector3 position,
                                engine::Vector3 size, bool trigger = false) {
        auto& box = Place(name, position).AddComponent<engine::BoxCollider>();
        // Size and trigger flag are set after the component has been added, so they replace its
        // defaults while it is already in the scene.
        box.size = size;
        box.isTrigger = trigger;
        return box;
    }
    engine::SphereCollider& AddSphere(const std::string& name, engine::Vector3 position,
                                      float radius, bool trigger = false) {
        auto& sphere = Place(name, position).AddComponent<engine::SphereCollider>();
        sphere.radius = radius;
        sphere.isTrigger = trigger;
        return sphere;
    }
    // Records into `journal` the hooks that `object` receives.
    TriggerRecorder& Listen(engine::SceneObject& object) {
        // Listeners on several objects share this vector, so it also keeps the order of hooks
        // between them.
        return object.AddComponent<TriggerRecorder>(&journal);
    }
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> taken;
        // Swapping with an empty vector clears the journal, so the next call returns only what was
        // recorded since this one.
        taken.swap(journal);
        return taken;
    }
    // Asks the current runtime each time, so it stays right after a test has torn the runtime down
    // and set it up again.
    engine::PhysicsWorld& World() { return runtime->GetService<engine::PhysicsWorld>(); }

    std::vector<std::string> journal;
};

}  // namespace physics_test
