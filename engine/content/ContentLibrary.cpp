// Reading the content folder: build list, scenes and templates.
#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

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

Template::Template(std::string name, std::string file, ContentLibrary& library,
                   std::unique_ptr<Description> description)
    : name(std::move(name)),
      file(std::move(file)),
      library(&library),
      description(std::move(description)) {}

Template::~Template() = default;

namespace {
std::vector<ContentLibrary*>& LiveLibraries() {
    static std::vector<ContentLibrary*> libraries;
    return libraries;
}
}  // namespace

ContentLibrary::ContentLibrary(std::string directory) : directory(std::move(directory)) {
    LiveLibraries().push_back(this);
}

ContentLibrary::~ContentLibrary() {
    std::erase(LiveLibraries(), this);
}

ContentLibrary* ContentLibrary::Active() {
    return LiveLibraries().empty() ? nullptr : LiveLibraries().back();
}

void ContentLibrary::ReportErrors(const std::vector<std::string>& errors) {
    lastErrors = errors;
    for (const std::string& error : errors) {
        Log::Error(error);
    }
}

bool ContentLibrary::LoadBuildList() {
    std::vector<std::string> errors;
    const std::string path = directory + "/build.json";
    json build = ReadJsonFile(path, errors);
    std::vector<std::string> names;
    std::vector<std::string> layerNames;
    std::vector<std::string> tagNames{"Untagged"};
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
    if (errors.empty() && names.empty()) {
        errors.push_back(path + ": scenes: the build needs at least one scene");
    }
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

std::string ContentLibrary::SceneName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        return {};
    }
    return sceneNames[static_cast<size_t>(buildIndex)];
}

int ContentLibrary::BuildIndexOf(std::string_view sceneName) const {
    auto found = std::find(sceneNames.begin(), sceneNames.end(), sceneName);
    return found == sceneNames.end() ? -1 : static_cast<int>(found - sceneNames.begin());
}

bool ContentLibrary::IsKnownTag(std::string_view tag) const {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool ContentLibrary::BuildScene(int buildIndex, Scene& scene) {
    const std::string path = directory + "/scenes/" + SceneName(buildIndex) + ".json";
    std::vector<std::string> errors;
    json description = ReadJsonFile(path, errors);
    ObjectBuilder builder(*this, path);
    if (errors.empty()) {
        if (!description.is_object() || !description.contains("objects") ||
            !description["objects"].is_array()) {
            errors.push_back(path + ": expected a JSON object with an \"objects\" list");
        } else {
            for (const auto& [key, value] : description.items()) {
                if (key != "objects") {
                    errors.push_back(path + ": unknown key '" + key + "'");
                }
            }
            try {
                for (const json& object : description["objects"]) {
                    builder.Build(object, nullptr, "", ReferenceBase{&scene, nullptr});
                }
                builder.ResolveReferences();
            } catch (const json::exception& error) {
                // A value the checks above let through; reported, never a crash.
                errors.push_back(path + ": unreadable content: " + error.what());
            }
        }
    }
    errors.insert(errors.end(), builder.Errors().begin(), builder.Errors().end());
    if (!errors.empty()) {
        ReportErrors(errors);
        return false;
    }
    return true;
}

TemplateRef ContentLibrary::FindTemplate(const std::string& name) {
    if (auto found = templates.find(name); found != templates.end()) {
        return TemplateRef(found->second.get());
    }
    if (brokenTemplates.contains(name)) {
        return TemplateRef();
    }
    std::vector<std::string> errors;
    const std::string path = directory + "/templates/" + name + ".json";
    if (std::find(loadingTemplates.begin(), loadingTemplates.end(), name) !=
        loadingTemplates.end()) {
        errors.push_back(path + ": the template contains itself");
        brokenTemplates[name] = errors;
        ReportErrors(errors);
        return TemplateRef();
    }
    if (name.find_first_of("/\\") != std::string::npos || name == ".." || name == ".") {
        errors.push_back(path + ": a template name cannot contain path separators");
    }
    json root = errors.empty() ? ReadJsonFile(path, errors) : json();
    if (errors.empty()) {
        if (!root.is_object()) {
            errors.push_back(path + ": a template must be one JSON object describing an object");
        } else if (root.contains("name") &&
                   (!root["name"].is_string() || root["name"].get<std::string>() != name)) {
            errors.push_back(path + ": (top): name: must be '" + name +
                             "', the template's file name (items are pooled by that name)");
        } else if (root.contains("template")) {
            errors.push_back(path +
                             ": (top): template: a template file describes an object "
                             "of its own; nest instances as children");
        } else {
            root["name"] = name;
        }
    }
    if (!errors.empty()) {
        brokenTemplates[name] = errors;
        ReportErrors(errors);
        return TemplateRef();
    }

    auto description = std::make_unique<Template::Description>();
    description->root = std::move(root);
    auto created = std::make_unique<Template>(name, path, *this, std::move(description));

    // Check it now by building a copy that never starts, so content errors show at load time.
    loadingTemplates.push_back(name);
    Runtime& runtime = Runtime::Current();
    Scene scratch("TemplateCheck", -1);
    ObjectBuilder builder(*this, path);
    {
        Runtime::BuildScope scope(runtime);
        Scene* previous = runtime.SetBuildTarget(&scratch);
        try {
            builder.BuildTemplate(*created, nullptr, "");
            builder.ResolveReferences();
        } catch (const json::exception& error) {
            builder.AddError("", std::string("unreadable content: ") + error.what());
        }
        runtime.SetBuildTarget(previous);
    }
    while (scratch.RootCount() > 0) {
        runtime.DiscardUnstartedTree(scratch.TakeRoot(scratch.GetRoot(0)));
    }
    loadingTemplates.pop_back();
    if (!builder.Errors().empty()) {
        brokenTemplates[name] = builder.Errors();
        ReportErrors(builder.Errors());
        return TemplateRef();
    }
    const Template* stored = created.get();
    templates[name] = std::move(created);
    return TemplateRef(stored);
}

std::vector<std::string> ContentLibrary::CheckAll() {
    std::vector<std::string> all;
    Runtime& runtime = Runtime::Current();
    for (int index = 0; index < SceneCount(); ++index) {
        Scene scratch(SceneName(index), index);
        bool built;
        {
            Runtime::BuildScope scope(runtime);
            Scene* previous = runtime.SetBuildTarget(&scratch);
            built = BuildScene(index, scratch);
            runtime.SetBuildTarget(previous);
        }
        while (scratch.RootCount() > 0) {
            runtime.DiscardUnstartedTree(scratch.TakeRoot(scratch.GetRoot(0)));
        }
        if (!built) {
            all.insert(all.end(), lastErrors.begin(), lastErrors.end());
        }
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory + "/templates", error)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        if (!FindTemplate(name)) {
            const auto& errors = brokenTemplates[name];
            all.insert(all.end(), errors.begin(), errors.end());
        }
    }
    return all;
}

// ---- Instantiate ----------------------------------------------------------------------------

namespace {

SceneObject* InstantiateAt(const TemplateRef& source, SceneObject* parent, const Vector3* position,
                           const Quaternion* rotation) {
    if (!source) {
        Log::Warning("Instantiate was given no template; nothing was created.");
        return nullptr;
    }
    const Template& from = *source.Get();
    Runtime& runtime = Runtime::Current();
    ObjectBuilder builder(from.Library(), from.File());
    SceneObject* root;
    {
        Runtime::BuildScope scope(runtime);
        root = builder.BuildTemplate(from, parent, parent ? parent->Path() : "");
        builder.ResolveReferences();
        if (root != nullptr && position != nullptr) {
            // Placed before the hooks run, so Awake already sees the final pose.
            root->GetTransform().SetPositionAndRotation(*position, *rotation);
        }
    }
    if (root == nullptr || !builder.Errors().empty()) {
        // Templates are checked when loaded, so this means the content changed under us.
        from.Library().ReportErrors(builder.Errors());
        if (root != nullptr) {
            runtime.Destroy(*root);
        }
        return nullptr;
    }
    runtime.ActivateTree(*root);
    return root;
}

}  // namespace

SceneObject* Instantiate(const TemplateRef& source, SceneObject* parent) {
    return InstantiateAt(source, parent, nullptr, nullptr);
}

SceneObject* Instantiate(const TemplateRef& source, Vector3 position, Quaternion rotation,
                         SceneObject* parent) {
    return InstantiateAt(source, parent, &position, &rotation);
}

}  // namespace engine
