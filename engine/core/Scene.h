// A loaded scene: its name, build index and the objects at its top. The runtime owns the
// active scene and a persistent one for objects kept alive across scene loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class Scene {
public:
    Scene(std::string name, int buildIndex) : name(std::move(name)), buildIndex(buildIndex) {}

    const std::string& Name() const { return name; }
    int BuildIndex() const { return buildIndex; }  // -1 for the persistent scene
    size_t RootCount() const { return roots.size(); }
    SceneObject& GetRoot(size_t index) const { return *roots[index]; }
    // The object at a '/'-joined path from the top, or nullptr.
    SceneObject* FindByPath(std::string_view path) const;
    // Hands a top-level object (and its tree) to the caller; nullptr when it is not one here.
    std::unique_ptr<SceneObject> TakeRoot(SceneObject& object);

private:
    friend class SceneObject;
    friend class Runtime;
    void AddRoot(std::unique_ptr<SceneObject> object);

    std::string name;
    int buildIndex;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

}  // namespace engine
