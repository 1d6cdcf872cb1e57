// A named object of a scene: tag, layer, active flag, transform, children and components.
// Created through the runtime (Create, Instantiate, scene loads), destroyed with Destroy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// Objects live on the heap under one unique_ptr, in a parent's children or a scene's roots, so the
// address stays fixed while moves pass ownership around. The transform, the children and the
// components rely on that: they hold plain pointers back to the object.
class SceneObject final : public Object {
public:
    // A new empty, active object at the top of the active scene, or under `parent`.
    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    ~SceneObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    bool CompareTag(std::string_view value) const { return tag == value; }
    int Layer() const { return layer; }  // index into the content's layer names
    void SetLayer(int value) { layer = value; }

    bool ActiveSelf() const { return activeSelf; }
    // An object marked destroyed reads as inactive even while its stored flag is still true.
    bool ActiveInHierarchy() const { return activeInHierarchy && !IsDestroyed(); }
    void SetActive(bool value);

    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }

    // Hierarchy
    SceneObject* Parent() const { return parent; }
    size_t ChildCount() const { return children.size(); }
    // The index must be below ChildCount(). Children marked destroyed but still in the list are
    // counted by both, while FindChild skips them.
    SceneObject& GetChild(size_t index) const { return *children[index]; }
    SceneObject* FindChild(std::string_view childName) const;  // direct children only
    // Path from the scene's top, names joined by '/'.
    std::string Path() const;
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    Scene* OwnerScene() const;

    // Components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before ownership moves into Attach; the component itself stays at the same
        // address.
        T& added = *component;
        // On return a behaviour has already been through RefreshLifecycle, unless the runtime is
        // building.
        Attach(std::move(component));
        return added;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& component : components) {
            // When several match, the one attached first wins; one marked destroyed is passed over
            // even while it is still in the list.
            if (T* match = ComponentCast<T>(component.get()); match && !component->IsDestroyed()) {
                return match;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : components) {
            if (T* match = ComponentCast<T>(component.get()); match && !component->IsDestroyed()) {
                found.push_back(match);
            }
        }
        return found;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object cuts off its whole subtree, since nothing below it can be active in
        // the hierarchy.
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        // One vector is passed down the whole walk, so matches are appended in visiting order
        // without joining lists at each level.
        CollectInChildren(found, includeInactive);
        return found;
    }
    template <class T>
    T* GetComponentInParent() const {
        // Starts with this object itself and takes the nearest match; active flags play no part.
        for (const SceneObject* at = this; at != nullptr; at = at->parent) {
            if (T* found = at->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Runtime;
    friend class Scene;
    // Private, so that code outside the class and its friends goes through Create, which puts the
    // object into an owner's list.
    explicit SceneObject(std::string name);
    void Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        for (T* own : GetComponents<T>()) {
            found.push_back(own);
        }
        for (const auto& child : children) {
            child->CollectInChildren(found, includeInactive);
        }
    }

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    // Kept equal to activeSelf combined with the parent's value, so reading it needs no walk up.
    // RefreshActiveInHierarchy must run after a change of activeSelf or parent.
    bool activeInHierarchy = true;
    Transform transform{*this};
    // nullptr for a top-level object. It does not own: the parent owns this object through its
    // children list.
    SceneObject* parent = nullptr;
    Scene* scene = nullptr;  // set on top-level objects only
    // Removing an entry without moving it out first destroys that child and its whole subtree.
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
};

// Scene objects handed to the game by path or template.
using ObjectRef = Ref<SceneObject>;

}  // namespace engine
