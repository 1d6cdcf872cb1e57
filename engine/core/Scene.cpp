/*
 * Keeps a scene's top-level objects in an owning list: AddRoot stores one and points it back at
 * the scene, TakeRoot hands one out and clears that pointer, and FindByPath starts from this list
 * and descends by child name.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

SceneObject* Scene::FindByPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    SceneObject* at = nullptr;
    for (const auto& root : roots) {
        if (root->Name() == first && !root->IsDestroyed()) {
            at = root.get();
            break;
        }
    }
    // For A/B/C the root is A; the first pass looks up B and the second C.
    while (at != nullptr && slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        at = at->FindChild(path.substr(0, slash));
    }
    return at;
}

void Scene::AddRoot(std::unique_ptr<SceneObject> object) {
    object->scene = this;
    roots.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject& object) {
    auto found = std::find_if(roots.begin(), roots.end(),
                              [&](const auto& root) { return root.get() == &object; });
    if (found == roots.end()) {
        return nullptr;
    }
    // Moved out before the erase, which would otherwise leave nothing to return.
    std::unique_ptr<SceneObject> taken = std::move(*found);
    roots.erase(found);
    taken->scene = nullptr;
    return taken;
}

}  // namespace engine
