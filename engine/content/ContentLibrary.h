// The game's content folder: the build list (content/build.json), scenes
// (content/scenes/<Name>.json) and templates (content/templates/<Name>.json). Everything is
// validated as it loads; each error names the file, the object path and the field.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Runtime.h"

namespace engine {

class ContentLibrary final : public SceneSource {
public:
    explicit ContentLibrary(std::string directory);
    ~ContentLibrary() override;
    // The library most recently created and still alive (assets read their files through it).
    static ContentLibrary* Active();

    // Reads build.json: scene names, layer names and tags. False (errors logged) when broken.
    bool LoadBuildList();
    const std::string& Directory() const { return directory; }

    // SceneSource
    int SceneCount() const override { return static_cast<int>(sceneNames.size()); }
    std::string SceneName(int buildIndex) const override;
    bool BuildScene(int buildIndex, Scene& scene) override;
    int BuildIndexOf(std::string_view sceneName) const;  // -1 when not in the build

    // The template of that name, loaded and checked on first use; empty (errors logged) when
    // it is missing or broken.
    TemplateRef FindTemplate(const std::string& name);
    bool IsKnownTag(std::string_view tag) const;

    // The errors of the last failed load, as logged.
    const std::vector<std::string>& LastErrors() const { return lastErrors; }
    // Builds every scene of the build list and every template file without starting anything;
    // returns all errors found (the content checker and the tests use it).
    std::vector<std::string> CheckAll();

    // Used by the builder.
    void ReportErrors(const std::vector<std::string>& errors);

private:
    std::string directory;
    std::vector<std::string> sceneNames;
    std::vector<std::string> tags;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
    std::map<std::string, std::vector<std::string>, std::less<>> brokenTemplates;
    std::vector<std::string> loadingTemplates;  // guards against a template containing itself
    std::vector<std::string> lastErrors;
};

}  // namespace engine
