// Builds object trees from parsed content descriptions: objects, components and their fields,
// template instances with overrides, and references resolved once the whole tree exists.
// Private to the content module.
#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"

namespace engine {

struct Template::Description {
    nlohmann::json root;
};

// Where the paths of references are looked up: a scene (paths from its top) or the root of a
// template copy (paths relative to it, "." for the root itself).
struct ReferenceBase {
    Scene* scene = nullptr;
    SceneObject* root = nullptr;
};

class ObjectBuilder {
public:
    ObjectBuilder(ContentLibrary& library, std::string file);

    // Builds one object description (plain or template instance) under `parent` (nullptr: the
    // top of the runtime's build target). nullptr when it could not be built.
    SceneObject* Build(const nlohmann::json& description, SceneObject* parent,
                       const std::string& parentPath, const ReferenceBase& base);
    // Builds a copy of a template; its references are relative to the copy's root.
    SceneObject* BuildTemplate(const Template& source, SceneObject* parent,
                               const std::string& parentPath);
    // Sets every reference recorded while building. Call once the whole tree exists.
    void ResolveReferences();
    // Runs Behaviour::Validate on every behaviour built here, in creation order; its errors
    // join Errors(). Call after ResolveReferences, so the rules see the final values.
    void ValidateBehaviours();
    // Copies made while the game runs skip validation: their template passed it on loading.
    void SkipValidation() { keepForValidation = false; }

    const std::vector<std::string>& Errors() const { return errors; }
    void AddError(const std::string& objectPath, const std::string& what);

    struct PendingReference {
        std::string where;  // "<file>: <object path>: <field>" for errors
        std::string path;
        ReferenceBase base;
        std::string componentType;  // empty for plain object references
        std::function<bool(SceneObject&)> assign;
        // Where a failure is noted for the owner's validation ("Type.field"); may be null.
        std::set<std::string, std::less<>>* failedFields = nullptr;
        std::string field;                 // "Type.field", "Type.list[2]", "Type.list[2].field"
        const Component* owner = nullptr;  // whose field it sets
    };
    void AddPendingReference(PendingReference reference) {
        pendingReferences.push_back(std::move(reference));
    }
    // Forgets the references still waiting to set `field` of `owner`, or an entry of it.
    void DropPendingReferences(const Component& owner, const std::string& field);
    ContentLibrary& Library() { return library; }
    const std::string& File() const { return file; }

private:
    SceneObject* BuildPlain(const nlohmann::json& description, SceneObject* parent,
                            const std::string& parentPath, const ReferenceBase& base);
    SceneObject* BuildInstance(const nlohmann::json& description, SceneObject* parent,
                               const std::string& parentPath, const ReferenceBase& base);
    void ApplyObjectKeys(const nlohmann::json& description, SceneObject& object,
                         const std::string& path);
    void AddComponents(const nlohmann::json& list, SceneObject& object, const std::string& path,
                       const ReferenceBase& base);
    void ApplyFields(const nlohmann::json& fields, Component& component, const std::string& path,
                     std::string_view typeName, const ReferenceBase& base);
    void ApplyOverrides(const nlohmann::json& overrides, SceneObject& root, const std::string& path,
                        const ReferenceBase& base);

    // A behaviour built here, waiting for ValidateBehaviours.
    struct BuiltBehaviour {
        Ref<Behaviour> behaviour;
        std::string typeName;
        std::string file;  // the file that set its fields last: a scene's override names it
        std::set<std::string, std::less<>> failedFields;  // "Type.field", as errors name them
    };
    // The record of `behaviour`, made on its first fields; nullptr when validation is skipped.
    BuiltBehaviour* RecordForValidation(Behaviour& behaviour, std::string_view typeName);

    ContentLibrary& library;
    std::string file;
    int depth = 0;
    std::vector<std::string> errors;
    std::vector<PendingReference> pendingReferences;
    bool keepForValidation = true;
    std::deque<BuiltBehaviour> built;  // a deque: pending references point into it
    std::map<const Behaviour*, size_t> builtIndex;
};

SceneObject* FindRelative(SceneObject& root, std::string_view path);

}  // namespace engine
