// Object templates: content descriptions that Instantiate turns into fresh object trees.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class ContentLibrary;
class SceneObject;

class Template {
public:
    struct Description;  // the parsed file; private to the content loader
    Template(std::string name, std::string file, ContentLibrary& library,
             std::unique_ptr<Description> description);
    ~Template();

    const std::string& Name() const { return name; }
    const std::string& File() const { return file; }
    ContentLibrary& Library() const { return *library; }
    const Description& GetDescription() const { return *description; }

private:
    std::string name;
    std::string file;
    ContentLibrary* library;
    std::unique_ptr<Description> description;
};

// A template chosen in content; empty when the designer left it unset.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(const Template* target) : target(target) {}
    explicit operator bool() const { return target != nullptr; }
    const Template* Get() const { return target; }
    std::string Name() const { return target ? target->Name() : std::string(); }

private:
    const Template* target = nullptr;
};

// Builds a fresh copy of `source` and runs the creation hooks of its active behaviours inside
// the call; its start hooks run at the next start pass. nullptr (with a warning) when empty.
SceneObject* Instantiate(const TemplateRef& source, SceneObject* parent = nullptr);
SceneObject* Instantiate(const TemplateRef& source, Vector3 position, Quaternion rotation,
                         SceneObject* parent = nullptr);

}  // namespace engine
