// Reading the content folder: build list, scenes and templates, and checking all of it.
#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/content/GameConfig.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace engine {

using nlohmann::json;

namespace {

// Parses a JSON file; on failure appends one error naming the file and returns null.
json ReadJsonFile(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream input(path, std::ios::binary);
    if (!input) {
        errors.push_back(path + ": cannot be opened (does the file exist?)");
        // Null alone does not prove failure, because a file holding just "null" parses to the same
        // value. Callers look at the error list.
        return nullptr;
    }
    std::stringstream text;
    text << input.rdbuf();
    try {
        return json::parse(text.str());
    } catch (const json::exception& error) {
        // parse_error, and out_of_range for numbers too large to hold
        errors.push_back(path + ": not valid JSON: " + error.what());
        return nullptr;
    }
}

}  // namespace

// Keeps a plain pointer to the library, which must outlive the template.
Template::Template(std::string name, std::string file, ContentLibrary& library,
                   std::unique_ptr<Description> description)
    : name(std::move(name)),
      file(std::move(file)),
      library(&library),
      description(std::move(description)) {}

Template::~Template() = default;

namespace {
// Living libraries in order of construction; the last one is the active one. With A then B alive,
// B is active, and once B is destroyed A is active again.
std::vector<ContentLibrary*>& LiveLibraries() {
    static std::vector<ContentLibrary*> libraries;
    return libraries;
}
}  // namespace

ContentLibrary::ContentLibrary(std::string directory) : directory(std::move(directory)) {
    LiveLibraries().push_back(this);
}

ContentLibrary::~ContentLibrary() {
    // Removed by value, since libraries need not be destroyed in reverse order.
    std::erase(LiveLibraries(), this);
}

ContentLibrary* ContentLibrary::Active() {
    return LiveLibraries().empty() ? nullptr : LiveLibraries().back();
}

// Everything is read into locals and checked first, and the members are assigned only when no
// error was found. A failed load therefore leaves the previous scene names and tags in place.
bool ContentLibrary::LoadBuildList() {
    std::vector<std::string> errors;
    const std::string path = directory + "/build.json";
    json build = ReadJsonFile(path, errors);
    std::vector<std::string> names;
    std::vector<std::string> layerNames;
    // "Untagged" is a known tag even when the build list names none.
    std::vector<std::string> tagNames{"Untagged"};
    // Appends the names under `key` to `out`. A missing optional key is silent, and a bad entry is
    // reported and skipped, so one run shows all the bad entries.
    auto readStrings = [&](const char* key, std::vector<std::string>& out, bool required) {
        if (!build.is_object() || !build.contains(key)) {
            if (required && build.is_object()) {
                errors.push_back(path + ": " + key + ": missing");
            }
            return;
        }
        const json& list = build[key];
        if (!list.is_array()) {
            errors.push_back(path + ": " + key + ": expected a list of names");
            return;
        }
        for (const json& entry : list) {
            if (!entry.is_string() || entry.get<std::string>().empty()) {
                errors.push_back(path + ": " + key + ": every entry must be a non-empty name");
                continue;
            }
            out.push_back(entry.get<std::string>());
        }
    };
    if (!build.is_null() && !build.is_object()) {
        errors.push_back(path + ": expected a JSON object with \"scenes\"");
    }
    readStrings("scenes", names, true);
    readStrings("layers", layerNames, false);
    readStrings("tags", tagNames, false);
    // Asked only when nothing else failed, so an unreadable file or a bad list does not also
    // produce this line. A file holding just "null" passes the checks above and is caught here.
    if (errors.empty() && names.empty()) {
        errors.push_back(path + ": scenes: the build needs at least one scene");
    }
    // The last check, because it changes the layer names outside this object: it runs only once
    // the rest of the file has passed, and nothing after it can fail.
    if (errors.empty() && !Layers::SetNames(layerNames)) {
        errors.push_back(path + ": layers: at most " + std::to_string(Layers::MaxLayers) +
                         " layers");
    }
    if (!errors.empty()) {
        ReportErrors(errors);
        return false;
    }
    sceneNames = std::move(names);
    tags = std::move(tagNames);
    return true;
}

// An index outside the build, such as the -1 that BuildIndexOf returns for an unknown scene, gives
// an empty name.
std::string ContentLibrary::SceneName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        return {};
    }
    return sceneNames[static_cast<size_t>(buildIndex)];
}

// If a name is listed twice, the first position counts.
int ContentLibrary::BuildIndexOf(std::string_view sceneName) const {
    auto found = std::find(sceneNames.begin(), sceneNames.end(), sceneName);
    return found == sceneNames.end() ? -1 : static_cast<int>(found - sceneNames.begin());
}

bool ContentLibrary::IsKnownTag(std::string_view tag) const {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool ContentLibrary::BuildScene(int buildIndex, Scene& scene) {
    return BuildSceneFile(directory + "/scenes/" + SceneName(buildIndex) + ".json", scene);
}

// Builds into `scene` as it reads, so on failure the scene may already hold some objects; this
// method does not remove them. The caller also chooses the runtime's build target, as
// CheckSceneFiles does.
bool ContentLibrary::BuildSceneFile(const std::string& path, Scene& scene) {
    std::vector<std::string> errors;
    json description = ReadJsonFile(path, errors);
    ObjectBuilder builder(*this, path);
    if (errors.empty()) {
        if (!description.is_object() || !description.contains("objects") ||
            !description["objects"].is_array()) {
            errors.push_back(path + ": expected a JSON object with an \"objects\" list");
        } else {
            // Unknown keys are errors, so a misspelt top-level key is reported instead of being
            // silently ignored.
            for (const auto& [key, value] : description.items()) {
                if (key != "objects") {
                    errors.push_back(path + ": unknown key '" + key + "'");
                }
            }
            try {
                // Objects listed at the top level have no parent, hence the null and the empty
                // path.
                for (const json& object : description["objects"]) {
                    builder.Build(object, nullptr, "", ReferenceBase{&scene, nullptr});
                }
                // Waits until all the objects are built, since a reference may point to one listed
                // later. Validation follows, so it sees resolved references.
                builder.ResolveReferences();
                builder.ValidateBehaviours();
            } catch (const json::exception& error) {
                // A value the checks above let through; reported, never a crash.
                errors.push_back(path + ": unreadable content: " + error.what());
            }
        }
    }
    // The builder gathers its own errors; they are joined to those of the file so that both are
    // reported together and either one fails the build.
    errors.insert(errors.end(), builder.Errors().begin(), builder.Errors().end());
    if (!errors.empty()) {
        ReportErrors(errors);
        return false;
    }
    return true;
}

// ---- Templates ------------------------------------------------------------------------------

namespace {

// Keeps a template name to one file directly in the templates folder: "crate" passes, while
// "props/crate" and ".." do not.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// A template file's JSON with its top level checked and its "name" set to the file's name;
// null when `errors` received a line.
json ReadTemplateFile(const std::string& name, const std::string& path,
                      std::vector<std::string>& errors) {
    if (!IsPlainFileName(name)) {
        errors.push_back(path + ": a template name cannot be empty or contain path separators");
        return nullptr;
    }
    json root = ReadJsonFile(path, errors);
    // Any line in `errors` counts as a failure, so the caller must pass an empty list.
    if (!errors.empty()) {
        return nullptr;
    }
    if (!root.is_object()) {
        errors.push_back(path + ": a template must be one JSON object describing an object");
        return nullptr;
    }
    const auto given = root.find("name");
    // The name may be left out, but if given it must be a string equal to the file's name.
    if (given != root.end() && (!given->is_string() || given->get<std::string>() != name)) {
        errors.push_back(path + ": (top): name: must be '" + name +
                         "', the template's file name (items are pooled by that name)");
        return nullptr;
    }
    if (root.contains("template")) {
        errors.push_back(path +
                         ": (top): template: a template file describes an object "
                         "of its own; nest instances as children");
        return nullptr;
    }
    // Filled in even when the file leaves it out, so the builder finds a name on each template
    // root.
    root["name"] = name;
    return root;
}

}  // namespace

// Loads a template on first request and keeps the outcome, good or bad. A good one is stored only
// after a trial build, and that build may come back here for nested templates. An empty reference
// means failure, with the errors already reported.
TemplateRef ContentLibrary::FindTemplate(const std::string& name) {
    if (auto found = templates.find(name); found != templates.end()) {
        return TemplateRef(found->second.get());
    }
    // A broken template is not read or reported again; its errors stay in brokenTemplates for
    // CheckTemplateFiles.
    if (brokenTemplates.contains(name)) {
        return TemplateRef();
    }
    const std::string path = directory + "/templates/" + name + ".json";
    // Names on this list are in the middle of their trial build. If "crate" has a "crate" among
    // its children, the inner request finds the name here and is rejected, where it would
    // otherwise recurse without end.
    const bool alreadyLoading =
        std::find(loadingTemplates.begin(), loadingTemplates.end(), name) != loadingTemplates.end();
    if (alreadyLoading) {
        return RejectTemplate(name, {path + ": the template contains itself"});
    }

    std::vector<std::string> errors;
    json root = ReadTemplateFile(name, path, errors);
    if (!errors.empty()) {
        return RejectTemplate(name, std::move(errors));
    }
    auto description = std::make_unique<Template::Description>();
    description->root = std::move(root);
    auto created = std::make_unique<Template>(name, path, *this, std::move(description));

    // The name must be on the list for just the length of the trial build: without the push a
    // cycle goes unseen, and without the pop a later load would look like one.
    loadingTemplates.push_back(name);
    errors = CheckTemplateByBuilding(*created);
    loadingTemplates.pop_back();
    if (!errors.empty()) {
        return RejectTemplate(name, std::move(errors));
    }
    // Taken before the move empties `created`. The template itself stays at the same address, so
    // references to it stay valid while the library keeps it.
    const Template* stored = created.get();
    templates[name] = std::move(created);
    return TemplateRef(stored);
}

// Finds a template's errors by building it for real in a throwaway scene, then discarding the
// result. Objects made here are never activated.
std::vector<std::string> ContentLibrary::CheckTemplateByBuilding(const Template& candidate) {
    Runtime& runtime = Runtime::Current();
    Scene scratch("TemplateCheck", -1);
    ObjectBuilder builder(*this, candidate.File());
    {
        Runtime::BuildScope scope(runtime);
        // Trial builds nest when templates do, so the earlier target is put back afterwards;
        // clearing it instead would leave the outer build without its scene.
        Scene* previous = runtime.SetBuildTarget(&scratch);
        try {
            builder.BuildTemplate(candidate, nullptr, "");
            builder.ResolveReferences();
            builder.ValidateBehaviours();
        } catch (const json::exception& error) {
            // Caught inside the scope, so the build target is restored after unreadable content as
            // well.
            builder.AddError("", std::string("unreadable content: ") + error.what());
        }
        runtime.SetBuildTarget(previous);
    }
    // Each pass takes the first root out of the scene, so the count falls until none is left. This
    // also clears up what a failed build left behind.
    while (scratch.RootCount() > 0) {
        runtime.DiscardUnstartedTree(scratch.TakeRoot(scratch.GetRoot(0)));
    }
    return builder.Errors();
}

TemplateRef ContentLibrary::RejectTemplate(const std::string& name,
                                           std::vector<std::string> errors) {
    // Reports at once and also remembers the lines, since later requests for this name return
    // early.
    ReportErrors(errors);
    // Appended: a template that contains itself fails twice, inner and outer load.
    std::vector<std::string>& kept = brokenTemplates[name];
    kept.insert(kept.end(), errors.begin(), errors.end());
    return TemplateRef();
}

// ---- The content checker --------------------------------------------------------------------

namespace {

// Created on first use, so a source can register its folder from a static initialiser whatever the
// order of initialisation. The map is sorted, which fixes the order in which folders are checked.
std::map<std::string, ContentLibrary::AssetCheck>& AssetFolders() {
    static std::map<std::string, ContentLibrary::AssetCheck> folders;
    return folders;
}

// The names of the .json files directly in `folder`, sorted; a folder that does not exist has
// none, one that cannot be listed is an error.
std::vector<std::string> JsonFileNames(const std::string& folder,
                                       std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code status;
    for (fs::directory_iterator entry(folder, status), end; !status && entry != end;
         entry.increment(status)) {
        if (entry->path().extension() == ".json") {
            // "crate.json" becomes "crate", the form that FindTemplate and the scene list use.
            names.push_back(entry->path().stem().string());
        }
    }
    if (status && status != std::errc::no_such_file_or_directory) {
        errors.push_back(folder + ": cannot be listed: " + status.message());
    }
    // Listing order is unspecified; sorting makes the errors come in the same order on each run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool ContentLibrary::RegisterAssetFolder(std::string folder, AssetCheck check) {
    // Registering the same folder again replaces its check. The result is always true, which lets
    // a static variable's initialiser make the call.
    AssetFolders()[std::move(folder)] = check;
    return true;
}

// Outside a check each error is logged as it comes. During CheckAll a repeated line is logged and
// collected only once, so a fault met again through several scenes gives one entry, in the order
// first seen.
void ContentLibrary::Report(const std::string& error) {
    if (!checking) {
        Log::Error(error);
        return;
    }
    if (checkSeen.insert(error).second) {
        Log::Error(error);
        checkErrors.push_back(error);
    }
}

void ContentLibrary::ReportErrors(const std::vector<std::string>& errors) {
    // Replaces the errors of the previous failure. ReportAssetErrors leaves lastErrors alone.
    lastErrors = errors;
    for (const std::string& error : errors) {
        Report(error);
    }
}

void ContentLibrary::ReportAssetErrors(const std::vector<std::string>& errors) {
    for (const std::string& error : errors) {
        Report(error);
    }
}

std::vector<std::string> ContentLibrary::CheckAll() {
    // From here until the flag is cleared, Report collects lines as well as logging them. The
    // methods called below return nothing and pass their findings on that way.
    checking = true;
    checkErrors.clear();
    checkSeen.clear();
    // Assets and templates first, so a broken file is read before the lines it causes.
    CheckConfigFile();
    CheckAssetFolders();
    CheckTemplateFiles();
    CheckSceneFiles();
    checking = false;
    checkSeen.clear();
    // Hands the collected lines to the caller and leaves the member empty.
    return std::exchange(checkErrors, {});
}

void ContentLibrary::CheckConfigFile() {
    std::vector<std::string> errors;
    // Only the errors matter here; the configuration that was read is dropped.
    ReadGameConfig(directory, errors);
    ReportAssetErrors(errors);
}

void ContentLibrary::CheckAssetFolders() {
    for (const auto& [folder, check] : AssetFolders()) {
        std::vector<std::string> errors;
        const std::string folderPath = directory + "/" + folder;
        for (const std::string& name : JsonFileNames(folderPath, errors)) {
            // Each check gets the bare name and the full path, and adds its findings to the
            // folder's list.
            check(name, folderPath + "/" + name + ".json", errors);
        }
        ReportAssetErrors(errors);
    }
}

void ContentLibrary::CheckTemplateFiles() {
    std::vector<std::string> errors;
    for (const std::string& name : JsonFileNames(directory + "/templates", errors)) {
        // Loading a template already checks it, so a good one needs nothing more. One that fails
        // just now has been reported by RejectTemplate, and Report drops the repeats.
        if (!FindTemplate(name)) {
            // Reported when it first failed, maybe before this check began: counted here.
            for (const std::string& error : brokenTemplates[name]) {
                Report(error);
            }
        }
    }
    ReportAssetErrors(errors);
}

void ContentLibrary::CheckSceneFiles() {
    std::vector<std::string> errors;
    // Scenes of the build come first, in build order, whether or not their files exist; a missing
    // file is then reported when it cannot be opened.
    std::vector<std::string> files = sceneNames;
    for (std::string& name : JsonFileNames(directory + "/scenes", errors)) {
        if (std::find(sceneNames.begin(), sceneNames.end(), name) == sceneNames.end()) {
            files.push_back(std::move(name));  // not in the build yet, checked all the same
        }
    }
    ReportAssetErrors(errors);
    Runtime& runtime = Runtime::Current();
    for (const std::string& name : files) {
        // A scene outside the build gets index -1.
        Scene scratch(name, BuildIndexOf(name));
        {
            Runtime::BuildScope scope(runtime);
            Scene* previous = runtime.SetBuildTarget(&scratch);
            // The result can be ignored: BuildSceneFile reports its own errors, and the scratch
            // scene is emptied either way.
            BuildSceneFile(directory + "/scenes/" + name + ".json", scratch);
            runtime.SetBuildTarget(previous);
        }
        while (scratch.RootCount() > 0) {
            runtime.DiscardUnstartedTree(scratch.TakeRoot(scratch.GetRoot(0)));
        }
    }
}

// ---- Instantiate ----------------------------------------------------------------------------

namespace {

// Shared by both forms of Instantiate. `position` and `rotation` come together or not at all;
// without them the object keeps the pose its template gives it. Returns null on failure, never a
// half-built object.
SceneObject* InstantiateAt(const TemplateRef& source, SceneObject* parent, const Vector3* position,
                           const Quaternion* rotation) {
    if (!source) {
        Log::Warning("Instantiate was given no template; nothing was created.");
        return nullptr;
    }
    const Template& from = *source.Get();
    Runtime& runtime = Runtime::Current();
    ObjectBuilder builder(from.Library(), from.File());
    // Behaviours were validated in the trial build when the template was loaded, so the work is
    // not repeated for each instance.
    builder.SkipValidation();
    SceneObject* root;
    {
        Runtime::BuildScope scope(runtime);
        // Starting from the parent's path lets the builder name places in the scene, not just in
        // the template.
        root = builder.BuildTemplate(from, parent, parent ? parent->Path() : "");
        // References are set before ActivateTree runs, so hooks do not meet unresolved ones.
        builder.ResolveReferences();
        if (root != nullptr && position != nullptr) {
            // Placed before the hooks run, so Awake already sees the final pose.
            root->GetTransform().SetPositionAndRotation(*position, *rotation);
        }
    }
    if (root == nullptr || !builder.Errors().empty()) {
        // Templates are checked when loaded, so this means the content changed under us.
        from.Library().ReportErrors(builder.Errors());
        // Errors can come with a root that was partly built, and it may already hang under
        // `parent`, so it has to be destroyed.
        if (root != nullptr) {
            runtime.Destroy(*root);
        }
        return nullptr;
    }
    // Comes after the build scope has closed and the errors were checked, so only a complete tree
    // is activated.
    runtime.ActivateTree(*root);
    return root;
}

}  // namespace

SceneObject* Instantiate(const TemplateRef& source, SceneObject* parent) {
    return InstantiateAt(source, parent, nullptr, nullptr);
}

SceneObject* Instantiate(const TemplateRef& source, Vector3 position, Quaternion rotation,
                         SceneObject* parent) {
    // The addresses of the by-value parameters are good for the whole call, and InstantiateAt does
    // not keep them.
    return InstantiateAt(source, parent, &position, &rotation);
}

}  // namespace engine
