// The game's content folder: the build list (content/build.json), scenes
// (content/scenes/<Name>.json) and templates (content/templates/<Name>.json), plus the asset
// folders other modules read (models, animation graphs). Everything is validated as it loads;
// each error names the file, the object path and the field.
#pragma once

#include <map>
#include <memory>
#include <set>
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
    // The content checker (--check-content): reads every file of the content folder whether
    // anything uses it or not (config.json, each asset folder, every template, every scene file, in
    // the build list or not), builds each scene and template without starting anything and runs
    // each behaviour's validation. Logs each error once, as found, and returns them in that
    // order: an error counts once however many scenes use the broken file.
    std::vector<std::string> CheckAll();

    // A folder of asset files that CheckAll reads, "<Directory()>/<folder>/<name>.json" each:
    // `check` appends one "<path>: <key>: what" line per problem. Each asset module registers
    // its folder once, from a static initialiser, and loads through its own cache as usual.
    using AssetCheck = void (*)(const std::string& name, const std::string& path,
                                std::vector<std::string>& errors);
    static bool RegisterAssetFolder(std::string folder, AssetCheck check);

    // Logs the errors of a failed load; while CheckAll runs, a line it already has is dropped.
    // The builder reports with it.
    void ReportErrors(const std::vector<std::string>& errors);
    // The same for an asset read on first use (a model, an animation graph); LastErrors()
    // stays the errors of the last scene or template.
    void ReportAssetErrors(const std::vector<std::string>& errors);

private:
    bool BuildSceneFile(const std::string& path, Scene& scene);
    // FindTemplate's last steps: a copy built and validated that never starts, so content
    // errors show when the template loads; and a broken one remembered and reported once.
    std::vector<std::string> CheckTemplateByBuilding(const Template& candidate);
    TemplateRef RejectTemplate(const std::string& name, std::vector<std::string> errors);
    // CheckAll's steps.
    void CheckConfigFile();  // config.json (GameConfig.h)
    void CheckAssetFolders();
    void CheckTemplateFiles();
    void CheckSceneFiles();
    void Report(const std::string& error);

    std::string directory;
    std::vector<std::string> sceneNames;
    std::vector<std::string> tags;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
    std::map<std::string, std::vector<std::string>, std::less<>> brokenTemplates;
    std::vector<std::string> loadingTemplates;  // guards against a template containing itself
    std::vector<std::string> lastErrors;
    // While CheckAll runs: what it has found, and the same as a set to drop repeats.
    bool checking = false;
    std::vector<std::string> checkErrors;
    std::set<std::string, std::less<>> checkSeen;
};

}  // namespace engine
