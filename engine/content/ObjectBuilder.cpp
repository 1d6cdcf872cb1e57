// Object trees from content descriptions. Every problem becomes one error line naming the file,
// the object path and the field, and building carries on so one run reports them all.
#include "engine/content/ObjectBuilder.h"

#include <set>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Layers.h"

namespace engine {

using nlohmann::json;

namespace {

// BuildTemplate compares `depth` with this before it goes deeper, so 16 templates may be open
// inside one another and the 17th is refused.
constexpr int MaxTemplateDepth = 16;

// Names the kind of a value for the "got ..." half of an error. Integers must be tested before
// numbers, because is_number is true for them too and 3 would be reported as "a number".
std::string JsonKind(const json& value) {
    if (value.is_boolean())
        return "a boolean";
    if (value.is_number_integer())
        return "an integer";
    if (value.is_number())
        return "a number";
    if (value.is_string())
        return "a string";
    if (value.is_array())
        return "a list";
    if (value.is_object())
        return "an object";
    return "null";
}

// A single number stands for three equal ones, so 2 gives (2, 2, 2). `out` is written only on
// success; the field and transform code relies on this to keep the earlier value when the content
// is wrong.
bool ReadVector3(const json& value, Vector3& out) {
    if (value.is_number()) {
        out = Vector3(value.get<float>());
        return true;
    }
    if (!value.is_array() || value.size() != 3) {
        return false;
    }
    for (const json& element : value) {
        if (!element.is_number()) {
            return false;
        }
    }
    out = Vector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
    return true;
}

// Takes "#rrggbb", "#rrggbbaa" or a list of 3 or 4 numbers, with alpha 1 when it is left out. As
// an example, "#ff8000" reads 255, 128 and 0 and becomes about (1, 0.502, 0, 1).
bool ReadColor(const json& value, Color& out) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
            return false;
        }
        float channels[4] = {0, 0, 0, 255};
        // Seven characters give indexes 0 to 2, so alpha keeps its preset 255. Nine characters
        // also give index 3, which replaces it.
        for (size_t index = 0; index * 2 + 1 < text.size(); ++index) {
            const std::string pair = text.substr(1 + index * 2, 2);
            // Every character is checked first because std::stoul alone is too lenient: it skips
            // leading spaces, takes a sign and stops quietly at the first bad digit, and it throws
            // when it finds no digit at all.
            if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                return false;
            }
            channels[index] = static_cast<float>(std::stoul(pair, nullptr, 16));
        }
        out = Color(channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f,
                    channels[3] / 255.0f);
        return true;
    }
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
        return false;
    }
    for (const json& element : value) {
        if (!element.is_number()) {
            return false;
        }
    }
    out = Color(value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                value.size() == 4 ? value[3].get<float>() : 1.0f);
    return true;
}

// Sets a component's declared fields from one JSON object, checking names and types. Each
// field found wrong is noted in `failedFields` (when given) for the behaviour's validation.
class JsonFieldReader final : public FieldVisitor {
public:
    // One reader serves one JSON object. The component's DeclareFields calls Field for each field,
    // and a name absent from the JSON leaves the member as it was: the class default, or the
    // template's value when an override is read. `owner` identifies the component when references
    // wait or are dropped, and `failedFields` may be null, in which case failures are only
    // reported.
    JsonFieldReader(ObjectBuilder& builder, const Component& owner, const json& fields,
                    std::string objectPath, std::string typeName, ReferenceBase base,
                    std::set<std::string, std::less<>>* failedFields)
        : builder(builder),
          owner(owner),
          fields(fields),
          objectPath(std::move(objectPath)),
          typeName(std::move(typeName)),
          base(base),
          failedFields(failedFields) {}

    // Call this after DeclareFields: until the fields have been visited `seen` is empty and every
    // key would count as unknown. "type" is exempt because a component entry holds it in the same
    // object as its fields.
    void ReportUnknownFields() {
        for (const auto& [key, value] : fields.items()) {
            if (key != "type" && !seen.contains(key)) {
                builder.AddError(objectPath, typeName + "." + key + ": " + typeName +
                                                 " has no field '" + key + "'");
            }
        }
    }

    void Field(std::string_view name, bool& value) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        if (!found->is_boolean()) {
            Mismatch(name, *found, "a boolean");
            return;
        }
        value = found->get<bool>();
    }
    void Field(std::string_view name, int32_t& value) override {
        if (const json* found = Take(name)) {
            if (!found->is_number_integer()) {
                Mismatch(name, *found, "an integer");
            } else if (found->get<int64_t>() < INT32_MIN || found->get<int64_t>() > INT32_MAX) {
                Problem(name, "the value does not fit a 32-bit integer");
            } else {
                value = found->get<int32_t>();
            }
        }
    }
    void Field(std::string_view name, int64_t& value) override {
        if (const json* found = Take(name)) {
            // A non-negative integer is parsed as unsigned, so the top of that range needs its own
            // test. 9223372036854775808 is one above INT64_MAX and would turn negative in the
            // conversion.
            if (!found->is_number_integer() ||
                (found->is_number_unsigned() && found->get<uint64_t>() > INT64_MAX)) {
                Mismatch(name, *found, "a 64-bit integer");
            } else {
                value = found->get<int64_t>();
            }
        }
    }
    void Field(std::string_view name, float& value) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        if (!found->is_number()) {
            Mismatch(name, *found, "a number");
            return;
        }
        value = found->get<float>();
    }
    void Field(std::string_view name, std::string& value) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        if (!found->is_string()) {
            Mismatch(name, *found, "a string");
            return;
        }
        value = found->get<std::string>();
    }
    void Field(std::string_view name, Vector2& value) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        if (!found->is_array() || found->size() != 2 || !(*found)[0].is_number() ||
            !(*found)[1].is_number()) {
            Mismatch(name, *found, "a list of 2 numbers");
            return;
        }
        value = Vector2((*found)[0].get<float>(), (*found)[1].get<float>());
    }
    void Field(std::string_view name, Vector3& value) override {
        if (const json* found = Take(name); found && !ReadVector3(*found, value)) {
            Mismatch(name, *found, "a list of 3 numbers");
        }
    }
    void Field(std::string_view name, Color& value) override {
        if (const json* found = Take(name); found && !ReadColor(*found, value)) {
            Mismatch(name, *found, "a colour ([r, g, b], [r, g, b, a] or \"#rrggbb\")");
        }
    }
    void Field(std::string_view name, std::vector<float>& value) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        if (!found->is_array()) {
            Mismatch(name, *found, "a list of numbers");
            return;
        }
        // Numbers are gathered in a separate list so that one wrong element leaves the whole
        // earlier value in place, not half of a new one.
        std::vector<float> read;
        for (const json& element : *found) {
            if (!element.is_number()) {
                Mismatch(name, element, "a list of numbers");
                return;
            }
            read.push_back(element.get<float>());
        }
        value = std::move(read);
    }
    void Field(std::string_view name, TemplateRef& value) override {
        if (const json* found = Take(name)) {
            ReadTemplate(name, *found, value);
        }
    }
    void Field(std::string_view name, std::vector<TemplateRef>& value) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        if (!found->is_array()) {
            Mismatch(name, *found, "a list of template names");
            return;
        }
        value.clear();
        // An entry that cannot be used is still added, as an empty reference, so the entries after
        // it keep the index they have in the content.
        for (const json& element : *found) {
            TemplateRef read;
            ReadTemplate(name, element, read);
            value.push_back(read);
        }
    }
    void Field(std::string_view name, ObjectRef& value) override {
        // A plain object reference shares the component path with an empty type name. Its `assign`
        // accepts whatever object is found, so the "has no ... component" error cannot arise for
        // it.
        ComponentReference(name, "", [&value](SceneObject& object) {
            value = &object;
            return true;
        });
    }
    void Field(std::string_view name, std::vector<ObjectRef>& value) override {
        ComponentReferenceList(
            name, "", [&value]() { value.clear(); },
            [&value](SceneObject& object) {
                value.push_back(&object);
                return true;
            });
    }

protected:
    void ComponentReference(std::string_view name, std::string_view componentType,
                            std::function<bool(SceneObject&)> assign) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        // Done before the value is examined, so an override of null or "" also cancels the
        // reference the template had asked for. Were it done later, those early returns would
        // leave the template's reference waiting and the field would be set after all.
        ReplaceEarlierValue(name);
        if (!found->is_string() && !found->is_null()) {
            Mismatch(name, *found, "an object path");
            return;
        }
        if (found->is_null() || found->get<std::string>().empty()) {
            return;  // left unset on purpose
        }
        Defer(name, found->get<std::string>(), componentType, std::move(assign));
    }
    void ComponentReferenceList(std::string_view name, std::string_view componentType,
                                std::function<void()> clear,
                                std::function<bool(SceneObject&)> append) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        ReplaceEarlierValue(name);
        if (!found->is_array()) {
            Mismatch(name, *found, "a list of object paths");
            return;
        }
        // The list is emptied now but filled only in ResolveReferences, one append per waiting
        // entry and in the order they were added. A wrong entry is skipped, so the list can end up
        // shorter than the one in the content.
        clear();
        for (size_t index = 0; index < found->size(); ++index) {
            const json& element = (*found)[index];
            const std::string entryName = std::string(name) + "[" + std::to_string(index) + "]";
            if (!element.is_string() || element.get<std::string>().empty()) {
                Mismatch(entryName, element, "an object path");
                continue;
            }
            // `append` is copied, not moved, because each remaining entry needs it as well.
            Defer(entryName, element.get<std::string>(), componentType, append);
        }
    }
    void EnumField(std::string_view name, int& value,
                   const std::vector<std::string_view>& names) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        // The position in `names` is the value: with the names "low" and "high", "high" stores 1.
        // A value that is not a string skips the search and gets the same error as an unknown
        // name, and `value` stays as it was.
        if (found->is_string()) {
            for (size_t index = 0; index < names.size(); ++index) {
                if (names[index] == found->get<std::string>()) {
                    value = static_cast<int>(index);
                    return;
                }
            }
        }
        std::string allowed;
        for (std::string_view option : names) {
            allowed += (allowed.empty() ? "" : ", ") + std::string(option);
        }
        Problem(name, "expected one of " + allowed + ", got " + found->dump());
    }

    void RecordList(std::string_view name, std::function<void(size_t)> resize,
                    std::function<void(size_t, FieldVisitor&)> visit) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        // This has to come before `resize`. References from an earlier reading write into the old
        // records, which `resize` replaces, so resolving them later would write to the wrong
        // record or to freed memory.
        ReplaceEarlierValue(name);
        if (!found->is_array()) {
            Mismatch(name, *found, "a list of objects");
            return;
        }
        // The list gets its full length once, before any record is read. Reading a record may
        // defer references that write into it, and a list that grew afterwards could move its
        // records away from under them.
        resize(found->size());
        for (size_t index = 0; index < found->size(); ++index) {
            const json& entry = (*found)[index];
            const std::string entryName =
                typeName + "." + std::string(name) + "[" + std::to_string(index) + "]";
            // A wrong entry keeps the default record `resize` made, so the records after it stay
            // at their own index.
            if (!entry.is_object()) {
                Problem(std::string(name) + "[" + std::to_string(index) + "]",
                        "expected an object, got " + JsonKind(entry));
                continue;
            }
            // Each record gets its own reader, and so its own set of seen keys, but the same
            // `owner`. The entry name becomes the type name, so a field inside is called, for
            // example, "Spawner.waves[0].target", a name DropPendingReferences can match from
            // "Spawner.waves". The reader may go out of scope at once, because the deferred
            // references hold copies of its strings.
            JsonFieldReader entryReader(builder, owner, entry, objectPath, entryName, base,
                                        failedFields);
            visit(index, entryReader);
            entryReader.ReportUnknownFields();
        }
    }

    void AssetList(std::string_view name, std::string_view kind, std::function<void(size_t)> resize,
                   std::function<bool(size_t, const std::string&)> resolve) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        if (!found->is_array()) {
            Mismatch(name, *found, "a list of " + std::string(kind) + " names");
            return;
        }
        // Every entry starts out empty, and `resolve` then fills its own index, so an entry that
        // is not a string leaves an empty one without shifting the rest.
        resize(found->size());
        for (size_t index = 0; index < found->size(); ++index) {
            const json& entry = (*found)[index];
            if (!entry.is_string()) {
                Mismatch(name, entry, "the name of " + std::string(kind));
            } else if (!resolve(index, entry.get<std::string>())) {
                Problem(name,
                        "no " + std::string(kind) + " named '" + entry.get<std::string>() + "'");
            }
        }
    }

    void AssetField(std::string_view name, std::string_view kind,
                    std::function<bool(const std::string&)> resolve) override {
        const json* found = Take(name);
        if (found == nullptr) {
            return;
        }
        if (!found->is_string()) {
            Mismatch(name, *found, "the name of " + std::string(kind));
        } else if (!found->get<std::string>().empty() && !resolve(found->get<std::string>())) {
            Problem(name, "no " + std::string(kind) + " named '" + found->get<std::string>() + "'");
        }
    }

private:
    // Gives null for a key that is absent. A key that is present counts as seen even if its value
    // is then refused, so a wrong value is not also reported as an unknown field.
    const json* Take(std::string_view name) {
        auto found = fields.find(std::string(name));
        if (found == fields.end()) {
            return nullptr;
        }
        seen.insert(std::string(name));
        return &*found;
    }
    // The name noted in `failedFields` is the full "Type.field", the same text the error line
    // shows, and it is noted only when the component keeps a record for validation.
    void Problem(std::string_view name, const std::string& what) {
        const std::string field = typeName + "." + std::string(name);
        builder.AddError(objectPath, field + ": " + what);
        if (failedFields != nullptr) {
            failedFields->insert(field);
        }
    }
    void Mismatch(std::string_view name, const json& value, const std::string& expected) {
        Problem(name, "expected " + expected + ", got " + JsonKind(value));
    }
    void ReadTemplate(std::string_view name, const json& value, TemplateRef& out) {
        if (!value.is_string()) {
            Mismatch(name, value, "a template name");
            return;
        }
        // An empty name clears the reference on purpose, so an override can remove the template
        // its source had set.
        if (value.get<std::string>().empty()) {
            out = TemplateRef();
            return;
        }
        // Finding a template may load it on first use. When that fails, the line added here says
        // where the template was wanted, next to the errors about the template itself.
        out = builder.Library().FindTemplate(value.get<std::string>());
        if (!out) {
            Problem(name, "no usable template named '" + value.get<std::string>() + "'");
        }
    }
    void Defer(std::string_view name, std::string path, std::string_view componentType,
               std::function<bool(SceneObject&)> assign) {
        // The start of the error line is put together now, because the builder's current file
        // changes as templates are entered and left. By the time the reference is resolved it may
        // no longer be the file that wrote it.
        const std::string field = typeName + "." + std::string(name);
        builder.AddPendingReference({builder.File() + ": " + objectPath + ": " + field,
                                     std::move(path), base, std::string(componentType),
                                     std::move(assign), failedFields, field, &owner});
    }
    // An override's value replaces the template's: the template's references to this field
    // are still waiting, and would set it afterwards (or write into a list since replaced).
    void ReplaceEarlierValue(std::string_view name) {
        builder.DropPendingReferences(owner, typeName + "." + std::string(name));
    }

    ObjectBuilder& builder;
    const Component& owner;
    const json& fields;
    std::string objectPath;
    std::string typeName;
    ReferenceBase base;
    std::set<std::string, std::less<>>* failedFields;
    std::set<std::string> seen;
};

// One set serves plain objects and template instances alike. Keys that suit only one of them, such
// as "overrides" or "components", pass here and are reported in BuildPlain or BuildInstance.
const std::set<std::string>& CommonKeys() {
    static const std::set<std::string> keys{"name",     "tag",      "layer",    "active",
                                            "position", "rotation", "scale",    "components",
                                            "children", "template", "overrides"};
    return keys;
}

}  // namespace

// Walks one name at a time: "arm/hand" looks for the child "arm" of the root, then for "hand"
// below it. Both "." and an empty path give the root itself, and the walk ends with null at the
// first name not found.
SceneObject* FindRelative(SceneObject& root, std::string_view path) {
    if (path == ".") {
        return &root;
    }
    SceneObject* at = &root;
    while (at != nullptr && !path.empty()) {
        size_t slash = path.find('/');
        at = at->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

ObjectBuilder::ObjectBuilder(ContentLibrary& library, std::string file)
    : library(library), file(std::move(file)) {}

// Uses the file current at the time of the call, so an error must be added while the file it
// belongs to is being read.
void ObjectBuilder::AddError(const std::string& objectPath, const std::string& what) {
    errors.push_back(file + ": " + (objectPath.empty() ? std::string("(top)") : objectPath) + ": " +
                     what);
}

// Entry point for any object description, also called for each child. Errors found here carry the
// parent's path, since the object has no name of its own yet. An unknown key is reported but does
// not stop the object from being built.
SceneObject* ObjectBuilder::Build(const json& description, SceneObject* parent,
                                  const std::string& parentPath, const ReferenceBase& base) {
    if (!description.is_object()) {
        AddError(parentPath, "an object entry must be a JSON object, got " + JsonKind(description));
        return nullptr;
    }
    for (const auto& [key, value] : description.items()) {
        if (!CommonKeys().contains(key)) {
            AddError(parentPath, "unknown key '" + key + "' in an object entry");
        }
    }
    return description.contains("template") ? BuildInstance(description, parent, parentPath, base)
                                            : BuildPlain(description, parent, parentPath, base);
}

SceneObject* ObjectBuilder::BuildPlain(const json& description, SceneObject* parent,
                                       const std::string& parentPath, const ReferenceBase& base) {
    auto name = description.find("name");
    // Without a name there is no path to report by, so the object is left out along with
    // everything below it. Its siblings are still built.
    if (name == description.end() || !name->is_string() || name->get<std::string>().empty()) {
        AddError(parentPath, "name: every object needs a non-empty name");
        return nullptr;
    }
    if (description.contains("overrides")) {
        AddError(parentPath, "overrides: only template instances take overrides");
    }
    const std::string path =
        parentPath.empty() ? name->get<std::string>() : parentPath + "/" + name->get<std::string>();
    SceneObject& object = SceneObject::Create(name->get<std::string>(), parent);
    ReferenceBase ownBase = base;
    // An empty base is how BuildTemplate marks a template's root. From there on the paths of the
    // whole subtree are looked up from this object, so two copies of one template each refer to
    // their own parts. Objects of a scene keep the scene as their base.
    if (ownBase.scene == nullptr && ownBase.root == nullptr) {
        ownBase.root = &object;  // the root of a template copy
    }
    ApplyObjectKeys(description, object, path);
    if (auto components = description.find("components"); components != description.end()) {
        AddComponents(*components, object, path, ownBase);
    }
    if (auto children = description.find("children"); children != description.end()) {
        if (!children->is_array()) {
            AddError(path, "children: expected a list, got " + JsonKind(*children));
        } else {
            for (const json& child : *children) {
                Build(child, &object, path, ownBase);
            }
        }
    }
    return &object;
}

// Builds in a fixed order: the template's tree, then the name, the object keys, the overrides and
// the added children. Each step changes or extends what the ones before it made. It expects
// "template" to be present, as Build has checked, because reading an absent key of a const object
// is undefined.
SceneObject* ObjectBuilder::BuildInstance(const json& description, SceneObject* parent,
                                          const std::string& parentPath,
                                          const ReferenceBase& base) {
    const json& templateName = description["template"];
    if (!templateName.is_string()) {
        AddError(parentPath, "template: expected a template name, got " + JsonKind(templateName));
        return nullptr;
    }
    if (description.contains("components")) {
        AddError(parentPath,
                 "components: a template instance changes components through "
                 "overrides");
    }
    TemplateRef source = library.FindTemplate(templateName.get<std::string>());
    if (!source) {
        AddError(parentPath,
                 "template: no usable template named '" + templateName.get<std::string>() + "'");
        return nullptr;
    }
    SceneObject* root = BuildTemplate(*source.Get(), parent, parentPath);
    if (root == nullptr) {
        return nullptr;
    }
    std::string path = parentPath.empty() ? root->Name() : parentPath + "/" + root->Name();
    if (auto name = description.find("name"); name != description.end()) {
        if (!name->is_string() || name->get<std::string>().empty()) {
            AddError(path, "name: expected a non-empty string");
        } else {
            root->SetName(name->get<std::string>());
            // The path is worked out again after the rename, so errors from here on show the
            // instance's own name. Errors raised while the template was being built show the name
            // from the template.
            path = parentPath.empty() ? root->Name() : parentPath + "/" + root->Name();
        }
    }
    ApplyObjectKeys(description, *root, path);
    if (auto overrides = description.find("overrides"); overrides != description.end()) {
        // Overrides and added children are given the caller's `base`, not the instance's root. A
        // reference written here is therefore looked up in the surrounding scene or template, and
        // it can reach objects outside the instance.
        ApplyOverrides(*overrides, *root, path, base);
    }
    if (auto children = description.find("children"); children != description.end()) {
        if (!children->is_array()) {
            AddError(path, "children: expected a list, got " + JsonKind(*children));
        } else {
            for (const json& child : *children) {
                Build(child, root, path, base);
            }
        }
    }
    return root;
}

SceneObject* ObjectBuilder::BuildTemplate(const Template& source, SceneObject* parent,
                                          const std::string& parentPath) {
    // Checked before `file` changes, so this error names the file that asked for the template.
    // `depth` counts the templates open at the moment, not the total built: it goes down again
    // after each, so siblings do not add up.
    if (depth >= MaxTemplateDepth) {
        AddError(parentPath, "template: '" + source.Name() + "' nests templates more than " +
                                 std::to_string(MaxTemplateDepth) + " deep");
        return nullptr;
    }
    ++depth;
    // Errors inside the template name the template's own file.
    std::string outerFile = file;
    file = source.File();
    // The empty base makes the new root the start for the template's own reference paths.
    SceneObject* root = BuildPlain(source.GetDescription().root, parent, parentPath, {});
    file = outerFile;
    --depth;
    return root;
}

// Used for plain objects and again for instances. An absent or wrong key leaves the present value
// alone, so an instance keeps the template's tag, layer or position unless it gives a valid one of
// its own.
void ObjectBuilder::ApplyObjectKeys(const json& description, SceneObject& object,
                                    const std::string& path) {
    if (auto tag = description.find("tag"); tag != description.end()) {
        if (!tag->is_string()) {
            AddError(path, "tag: expected a string, got " + JsonKind(*tag));
        } else if (!library.IsKnownTag(tag->get<std::string>())) {
            AddError(path, "tag: '" + tag->get<std::string>() + "' is not a tag of build.json");
        } else {
            object.SetTag(tag->get<std::string>());
        }
    }
    if (auto layer = description.find("layer"); layer != description.end()) {
        // A layer that is not a string takes the same -1 route as an unknown name, so both give
        // one error. `dump` prints whichever value was written.
        int index = layer->is_string() ? Layers::NameToLayer(layer->get<std::string>()) : -1;
        if (index < 0) {
            AddError(path, "layer: " + layer->dump() + " is not a layer of build.json");
        } else {
            object.SetLayer(index);
        }
    }
    if (auto active = description.find("active"); active != description.end()) {
        if (!active->is_boolean()) {
            AddError(path, "active: expected a boolean, got " + JsonKind(*active));
        } else {
            object.SetActive(active->get<bool>());
        }
    }
    Vector3 read;
    Transform& transform = object.GetTransform();
    if (auto position = description.find("position"); position != description.end()) {
        if (ReadVector3(*position, read)) {
            transform.SetLocalPosition(read);
        } else {
            AddError(path, "position: expected a list of 3 numbers");
        }
    }
    if (auto rotation = description.find("rotation"); rotation != description.end()) {
        if (ReadVector3(*rotation, read)) {
            transform.SetLocalEulerAngles(read);
        } else {
            AddError(path, "rotation: expected a list of 3 angles in degrees");
        }
    }
    if (auto scale = description.find("scale"); scale != description.end()) {
        if (ReadVector3(*scale, read)) {
            transform.SetLocalScale(read);
        } else {
            AddError(path, "scale: expected a number or 3 numbers");
        }
    }
}

void ObjectBuilder::AddComponents(const json& list, SceneObject& object, const std::string& path,
                                  const ReferenceBase& base) {
    if (!list.is_array()) {
        AddError(path, "components: expected a list, got " + JsonKind(list));
        return;
    }
    for (const json& entry : list) {
        auto type = entry.is_object() ? entry.find("type") : entry.end();
        // The order of the tests matters: `type` may be dereferenced only once the entry is known
        // to be an object that has the key.
        if (!entry.is_object() || type == entry.end() || !type->is_string()) {
            AddError(path, "components: each entry needs a \"type\" naming the component");
            continue;
        }
        const std::string typeName = type->get<std::string>();
        const ComponentRegistry::Entry* registered = ComponentRegistry::Find(typeName);
        if (registered == nullptr) {
            AddError(path, typeName + ": unknown component type '" + typeName + "'");
            continue;
        }
        // The component is created on the object first and its fields are set afterwards, so
        // fields the entry leaves out keep the defaults of the class. A wrong field does not
        // remove the component.
        Component& component = registered->factory(object);
        ApplyFields(entry, component, path, typeName, base);
    }
}

// Shared by AddComponents and ApplyOverrides, so a component in a template instance can pass
// through here more than once. Later passes change only the fields they name.
void ObjectBuilder::ApplyFields(const json& fields, Component& component, const std::string& path,
                                std::string_view typeName, const ReferenceBase& base) {
    std::set<std::string, std::less<>>* failedFields = nullptr;
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        if (BuiltBehaviour* record = RecordForValidation(*behaviour, typeName)) {
            // An override reuses the behaviour's record and replaces its file, so validation
            // errors name the file that last set fields on it. The failed fields go on being
            // collected in the same record.
            record->file = file;
            // This address is also stored in waiting references, so the record must stay where it
            // is until ResolveReferences has run, even while more records are added.
            failedFields = &record->failedFields;
        }
    }
    JsonFieldReader reader(*this, component, fields, path, std::string(typeName), base,
                           failedFields);
    component.DeclareFields(reader);
    reader.ReportUnknownFields();
}

ObjectBuilder::BuiltBehaviour* ObjectBuilder::RecordForValidation(Behaviour& behaviour,
                                                                  std::string_view typeName) {
    if (!keepForValidation) {
        return nullptr;
    }
    // Gives each behaviour one record. The first behaviour is stored under index 0 and the second
    // under 1; when an override comes back to the first, emplace changes nothing and returns the
    // stored 0.
    auto [at, fresh] = builtIndex.emplace(&behaviour, built.size());
    if (fresh) {
        built.push_back({Ref<Behaviour>(behaviour), std::string(typeName), file, {}});
    }
    return &built[at->second];
}

// Run this after ResolveReferences. Until then references are unset and their failures are not yet
// in `failedFields`, and clearing `built` here destroys the sets that waiting references point to.
void ObjectBuilder::ValidateBehaviours() {
    for (const BuiltBehaviour& record : built) {
        const Behaviour* behaviour = record.behaviour.Get();
        // A behaviour destroyed since it was built leaves an empty reference and is skipped.
        if (behaviour == nullptr) {
            continue;
        }
        ValidationContext context(record.file, behaviour->Owner().Path(), record.typeName,
                                  record.failedFields, errors);
        behaviour->Validate(context);
    }
    // The index holds positions in `built`, so the two must be cleared together.
    built.clear();
    builtIndex.clear();
}

void ObjectBuilder::ApplyOverrides(const json& overrides, SceneObject& root,
                                   const std::string& path, const ReferenceBase& base) {
    if (!overrides.is_object()) {
        AddError(path, "overrides: expected an object of paths, got " + JsonKind(overrides));
        return;
    }
    for (const auto& [relativePath, byComponent] : overrides.items()) {
        // Paths are followed through the objects already built, so an override can also reach into
        // a template nested in this one, or change the instance's root with ".".
        SceneObject* target = FindRelative(root, relativePath);
        const std::string targetPath = relativePath == "." ? path : path + "/" + relativePath;
        if (target == nullptr) {
            AddError(path, "overrides: no object '" + relativePath + "' inside the instance");
            continue;
        }
        if (!byComponent.is_object()) {
            AddError(targetPath, "overrides: expected an object of components");
            continue;
        }
        for (const auto& [typeName, fields] : byComponent.items()) {
            Component* component = nullptr;
            // The first component of the type takes the fields. An override changes what the
            // template put there; it does not add a component.
            for (const auto& candidate : target->Components()) {
                if (ComponentRegistry::NameOf(*candidate) == typeName) {
                    component = candidate.get();
                    break;
                }
            }
            if (component == nullptr) {
                AddError(targetPath, typeName + ": the instance has no " + typeName + " here");
            } else if (!fields.is_object()) {
                AddError(targetPath, typeName + ": expected an object of fields");
            } else {
                ApplyFields(fields, *component, targetPath, typeName, base);
            }
        }
    }
}

// Forgets waiting references to one field of one component. The owner is compared by address
// because other components may have the same type and field names.
void ObjectBuilder::DropPendingReferences(const Component& owner, const std::string& field) {
    // The bracket is part of the prefix so that dropping "Spawner.target" also takes
    // "Spawner.target[0]" but leaves "Spawner.targets" alone.
    const std::string entries = field + "[";
    std::erase_if(pendingReferences, [&](const PendingReference& reference) {
        return reference.owner == &owner &&
               (reference.field == field || reference.field.starts_with(entries));
    });
}

// Call this once the whole tree exists; that is what lets a reference name an object written later
// in the file. The objects and the fields waiting to be set must still be in place, since `assign`
// writes straight into them.
void ObjectBuilder::ResolveReferences() {
    for (PendingReference& reference : pendingReferences) {
        SceneObject* target = nullptr;
        // A root takes precedence over a scene, so paths inside a template stay within that copy.
        // With neither set, nothing is found and the reference is reported.
        if (reference.base.root != nullptr) {
            target = FindRelative(*reference.base.root, reference.path);
        } else if (reference.base.scene != nullptr) {
            target = reference.base.scene->FindByPath(reference.path);
        }
        if (target == nullptr) {
            // Added to the list directly and not through AddError, because `where` already begins
            // with the file and object path of the place that wrote the reference.
            errors.push_back(reference.where + ": no object at path '" + reference.path + "'");
        } else if (!reference.assign(*target)) {
            errors.push_back(reference.where + ": '" + reference.path + "' has no " +
                             reference.componentType + " component");
        } else {
            // Only success leaves early. Both kinds of failure go on to the lines below, which
            // mark the field as failed so that validation knows about it.
            continue;
        }
        if (reference.failedFields != nullptr) {
            reference.failedFields->insert(reference.field);
        }
    }
    pendingReferences.clear();
}

}  // namespace engine
