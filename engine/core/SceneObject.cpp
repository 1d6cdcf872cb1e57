/*
 * Builds, moves and takes apart the object tree, in which parents and scenes own objects through
 * unique_ptr and raw pointers lead back up. Create and SetParent put an object into an owner's
 * list, then recompute the active flags down its subtree. SetActive, SetParent and Attach tell the
 * runtime last, once flags and links are right, and skip the lifecycle calls while it is building.
 * The constructor and destructor keep the runtime's count of live objects.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name(std::move(name)) {
    ++Runtime::Current().liveObjects;
}

SceneObject::~SceneObject() {
    // Components go before children, so a component's destructor still sees its children.
    components.clear();
    // Emptied in the body, so children are destroyed while the object their parent pointer names
    // is still whole.
    children.clear();
    if (Runtime::Exists()) {
        --Runtime::Current().liveObjects;
    }
}

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
    Runtime& runtime = Runtime::Current();
    std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
    SceneObject& created = *object;
    if (parent != nullptr) {
        created.parent = parent;
        parent->children.push_back(std::move(object));
    } else {
        Scene& target = runtime.buildTarget ? *runtime.buildTarget : runtime.ActiveScene();
        target.AddRoot(std::move(object));
    }
    // A new object starts with both flags true; under an inactive parent this turns
    // activeInHierarchy false.
    created.RefreshActiveInHierarchy();
    return created;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) {
        return;
    }
    activeSelf = value;
    RefreshActiveInHierarchy();
    Runtime& runtime = Runtime::Current();
    if (!runtime.IsBuilding()) {
        runtime.RefreshTree(*this);
    }
}

void SceneObject::RefreshActiveInHierarchy() {
    // Written before the children read it, as each flag builds on the one above. With activeSelf
    // true under an inactive parent the result is false.
    activeInHierarchy = activeSelf && (parent == nullptr || parent->activeInHierarchy);
    for (auto& child : children) {
        child->RefreshActiveInHierarchy();
    }
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (const auto& child : children) {
        if (child->name == childName && !child->IsDestroyed()) {
            return child.get();
        }
    }
    return nullptr;
}

std::string SceneObject::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

Scene* SceneObject::OwnerScene() const {
    const SceneObject* top = this;
    while (top->parent != nullptr) {
        top = top->parent;
    }
    return top->scene;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent) {
        return;
    }
    // IsChildOf counts the object itself, so this also refuses an object as its own parent. A
    // cycle would make the walks up the parents endless.
    if (newParent != nullptr && newParent->transform.IsChildOf(transform)) {
        Log::Error("Cannot move '" + Path() + "' under '" + newParent->Path() +
                   "': that object is inside it. Move the child out first.");
        return;
    }
    // Taken before the parent changes, as these values and the scene are found by walking up the
    // old parents.
    const Vector3 worldPosition = transform.Position();
    const Quaternion worldRotation = transform.Rotation();
    const Vector3 worldScale = transform.LossyScale();
    Scene* formerScene = OwnerScene();

    std::unique_ptr<SceneObject> self;
    if (parent != nullptr) {
        auto& siblings = parent->children;
        auto found = std::find_if(siblings.begin(), siblings.end(),
                                  [&](const auto& child) { return child.get() == this; });
        self = std::move(*found);
        siblings.erase(found);
    } else if (scene != nullptr) {
        self = scene->TakeRoot(*this);
    }
    // Nothing has been changed at this point, so the object stays as it was.
    if (!self) {
        Log::Error("Cannot move '" + Path() + "': it is not part of a scene.");
        return;
    }

    parent = newParent;
    if (newParent != nullptr) {
        newParent->children.push_back(std::move(self));
    } else {
        Scene* target = formerScene ? formerScene : &Runtime::Current().ActiveScene();
        target->AddRoot(std::move(self));
    }
    // Under another parent the same local pose is another world pose.
    transform.MarkWorldChanged();

    // The setters convert through the new parent, so they must run after it is linked. World scale
    // 6 under a parent of scale 2 becomes local 3; under a parent scale of 0 the local value is 6.
    if (worldPositionStays) {
        transform.SetPosition(worldPosition);
        transform.SetRotation(worldRotation);
        Vector3 parentScale = newParent ? newParent->transform.LossyScale() : Vector3(1.0f);
        auto divide = [](float value, float by) { return by != 0.0f ? value / by : value; };
        transform.SetLocalScale(Vector3(divide(worldScale.x, parentScale.x),
                                        divide(worldScale.y, parentScale.y),
                                        divide(worldScale.z, parentScale.z)));
    }
    // A move between two active parents leaves the flag alone and causes no RefreshTree call.
    const bool wasActive = activeInHierarchy;
    RefreshActiveInHierarchy();
    Runtime& runtime = Runtime::Current();
    if (wasActive != activeInHierarchy && !runtime.IsBuilding()) {
        runtime.RefreshTree(*this);
    }
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& attached = *component;
    // Owner and list entry are in place before the runtime sees the component. Registration
    // happens even during a build, the lifecycle step does not.
    attached.owner = this;
    attached.TypeIndex();  // fixed now, while the component is whole
    components.push_back(std::move(component));
    Runtime& runtime = Runtime::Current();
    runtime.Register(attached);
    if (auto* behaviour = ComponentCast<Behaviour>(&attached); behaviour && !runtime.IsBuilding()) {
        runtime.RefreshLifecycle(*behaviour);
    }
}

}  // namespace engine
