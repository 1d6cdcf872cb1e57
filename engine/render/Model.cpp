// Reading model files, checking every part, and the process-wide cache of loaded models.
#include "engine/render/Model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/render/Model_local.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Reads one part's fields, collecting every problem with its place in the file.
class PartReader {
public:
    // The part and the error list are held by reference, so both must outlive the reader.
    PartReader(const json& part, std::string where, std::vector<std::string>& errors)
        : part(part), where(std::move(where)), errors(errors) {}

    // Recording a problem does not stop the reading: the reader methods return a usable fallback
    // and carry on, so one pass can report several mistakes. Parse sees that the error list has
    // grown and returns no model, which keeps the fallbacks out of any mesh.
    void Problem(const std::string& field, const std::string& what) {
        errors.push_back(where + ": " + field + ": " + what);
    }

    // An optional field: the fallback is returned both when it is absent and when it is malformed,
    // but only the second records a problem. The name goes into `seen` before any check, so a
    // malformed field is not reported a second time as an unknown key.
    Vector3 Triple(const char* field, Vector3 fallback) {
        seen.insert(field);
        if (!part.contains(field)) {
            return fallback;
        }
        const json& value = part[field];
        if (!value.is_array() || value.size() != 3 || !AllNumbers(value)) {
            Problem(field, "expected a list of 3 numbers");
            return fallback;
        }
        return Vector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
    }

    // A required size: `count` numbers, each above zero.
    Vector3 Extents(const char* field, size_t count) {
        seen.insert(field);
        // The key is looked up before it is indexed, because operator[] on a const json object
        // needs the key to exist.
        const json* value = part.contains(field) ? &part[field] : nullptr;
        if (value == nullptr || !value->is_array() || value->size() != count ||
            !AllNumbers(*value)) {
            Problem(field, "expected a list of " + std::to_string(count) + " positive numbers");
            return Vector3(1.0f);
        }
        // Axes beyond `count` stay at 1. A plane's [4, 2] becomes (4, 2, 1), and AddTo takes just
        // the first two.
        Vector3 extents(1.0f);
        for (size_t axis = 0; axis < count; ++axis) {
            extents[static_cast<int>(axis)] = (*value)[axis].get<float>();
            // Tested after the conversion to float, so a positive number too small for a float,
            // such as 1e-50, is caught as 0 here.
            if (!(extents[static_cast<int>(axis)] > 0.0f)) {
                Problem(field, "every side must be above 0 metres");
                return Vector3(1.0f);
            }
        }
        return extents;
    }

    // A required length in metres, above zero.
    float Length(const char* field) {
        seen.insert(field);
        // The order matters: get<float>() throws on a value that is not a number, so presence and
        // type are settled first. The finite test is on the float, since 1e39 is a finite double
        // but too large for a float.
        if (!part.contains(field) || !part[field].is_number() ||
            !(part[field].get<float>() > 0.0f) || !std::isfinite(part[field].get<float>())) {
            Problem(field, "expected a number of metres above 0");
            return 1.0f;
        }
        return part[field].get<float>();
    }

    // An optional whole number within [lowest, highest]; 0 when absent or wrong.
    int Count(const char* field, int lowest, int highest) {
        // The 0 returned for an absent field is also what SetExactSegments takes to mean counting
        // by size, so a part without the field needs no special case.
        seen.insert(field);
        if (!part.contains(field)) {
            return 0;
        }
        const json& value = part[field];
        // A number written 12.0 is a floating-point value in JSON and is refused. The range is
        // compared in 64 bits before narrowing, so 4294967299 is rejected instead of wrapping
        // round to 3.
        if (!value.is_number_integer() || value.get<int64_t>() < lowest ||
            value.get<int64_t>() > highest) {
            Problem(field, "expected a whole number from " + std::to_string(lowest) + " to " +
                               std::to_string(highest));
            return 0;
        }
        return static_cast<int>(value.get<int64_t>());
    }

    // Starts from white and lit, which is what a part with neither field gets. "emissive" is read
    // first because the colour branches below return early.
    ModelBuilder::Paint Paint() {
        ModelBuilder::Paint paint{{255, 255, 255}, false};
        seen.insert("emissive");
        if (part.contains("emissive")) {
            if (part["emissive"].is_boolean()) {
                paint.emissive = part["emissive"].get<bool>();
            } else {
                Problem("emissive", "expected true or false");
            }
        }
        seen.insert("color");
        if (!part.contains("color")) {
            return paint;
        }
        const json& color = part["color"];
        // ReadHex writes to the paint only once the whole text has passed. A malformed string
        // leaves it white, is not an array either, and so ends at the problem on the last lines.
        if (color.is_string() && ReadHex(color.get<std::string>(), paint.rgb)) {
            return paint;
        }
        if (color.is_array() && color.size() == 3 && AllNumbers(color)) {
            for (int channel = 0; channel < 3; ++channel) {
                const float value = color[static_cast<size_t>(channel)].get<float>();
                if (!(value >= 0.0f && value <= 1.0f)) {
                    Problem("color", "each channel must be within 0 to 1");
                    return paint;
                }
                // Rounds to the nearest byte: 0.5 gives 127.5, stored as 128, and 1.0 gives 255.
                paint.rgb[channel] = static_cast<uint8_t>(std::lround(value * 255.0f));
            }
            return paint;
        }
        Problem("color", "expected \"#rrggbb\" or [r, g, b] within 0 to 1");
        return paint;
    }

    // Keys this part has that no reader asked for: typos such as "colour" or "radious".
    void ReportUnknownKeys() {
        // Call this after all the other readers, as it compares the part's keys with the names
        // asked for so far. That also catches a real field on the wrong shape: a sphere with
        // "height" is reported, because only "radius" and "segments" were asked for.
        for (const auto& [key, value] : part.items()) {
            if (!seen.contains(key)) {
                Problem(key, "unknown key for a " + part.value("shape", std::string("part")));
            }
        }
    }

    // Marks a key as known without reading or checking its value.
    void Allow(const char* field) { seen.insert(field); }

private:
    // True for an empty list, so callers check the size as well. Integers and fractions both count
    // as numbers; true and false do not.
    static bool AllNumbers(const json& list) {
        for (const json& element : list) {
            if (!element.is_number() || !std::isfinite(element.get<double>())) {
                return false;
            }
        }
        return true;
    }
    // The length and digit checks come first so that std::stoul gets exactly two hex digits and
    // cannot throw. "#ff8000" is cut into "ff", "80" and "00", giving 255, 128, 0.
    static bool ReadHex(const std::string& text, uint8_t rgb[3]) {
        if (text.size() != 7 || text[0] != '#' ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
            return false;
        }
        for (int channel = 0; channel < 3; ++channel) {
            rgb[channel] = static_cast<uint8_t>(
                std::stoul(text.substr(1 + static_cast<size_t>(channel) * 2, 2), nullptr, 16));
        }
        return true;
    }

    const json& part;
    std::string where;
    std::vector<std::string>& errors;
    // Names asked for so far, whether or not the part has them.
    std::set<std::string, std::less<>> seen;
};

// A checked part, ready to tessellate at any level of detail.
struct PartShape {
    enum class Kind { Box, Plane, Sphere, Cylinder, Capsule, Torus } kind;
    Matrix4 pose;
    Vector3 dimensions;  // box: size; plane: x, z; round shapes: radius, height or tube
    ModelBuilder::Paint paint;
    // Taken from the dimensions alone, ignoring pose. Tessellate compares it with the largest in
    // the same list to drop or simplify small parts.
    float extent;      // its largest dimension, metres
    int segments = 0;  // round its circles, when the file sets them

    void AddTo(ModelBuilder& builder, int exactSegments) const {
        // Set for every part, 0 included: one builder serves the whole list and keeps its setting,
        // so a part would otherwise inherit the count of the one before.
        builder.SetExactSegments(exactSegments);
        switch (kind) {
            case Kind::Box:
                builder.AddBox(pose, dimensions, paint);
                break;
            case Kind::Plane:
                builder.AddPlane(pose, Vector2(dimensions), paint);
                break;
            case Kind::Sphere:
                builder.AddSphere(pose, dimensions.x, paint);
                break;
            case Kind::Cylinder:
                builder.AddCylinder(pose, dimensions.x, dimensions.y, paint);
                break;
            case Kind::Capsule:
                builder.AddCapsule(pose, dimensions.x, dimensions.y, paint);
                break;
            case Kind::Torus:
                builder.AddTorus(pose, dimensions.x, dimensions.y, paint);
                break;
        }
    }
};

// Per level: segment scale, fewest segments round a circle, and the share of the largest
// part's size below which a part is left out.
struct LodRule {
    float detail;
    int fewestSegments;
    float smallestPart;
    bool coarse;  // see ModelBuilder::SetCoarse
};
// One rule per level, finest first. With a largest part of 1 m, level 1 drops parts under 5 cm and
// level 2 those under 10 cm. The last rule also shapes the shadow mesh, whichever list that is
// built from.
constexpr std::array<LodRule, Model::LodCount> LodRules{{
    {1.0f, 6, 0.0f, false},
    {0.55f, 5, 0.05f, false},
    {0.3f, 4, 0.1f, true},
}};
// Coarse, parts under this share of the largest get three segments round.
constexpr float TinyPart = 0.25f;
// The shadow caster, unless a model gives its own: the coarsest level without the parts
// whose shadows would be a texel or two (eyes, buttons, seeds).
constexpr float ShadowSmallestPart = 0.25f;

// Every part of one list in a model file ("parts", "farParts" or "shadowParts"), checked;
// problems go to `errors`.
std::vector<PartShape> ReadParts(const json& parts, const std::string& file, const char* key,
                                 std::vector<std::string>& errors) {
    // The result is fit to use only if `errors` did not grow: parts without a known shape are
    // missing from it, and parts with a bad field carry fallback values.
    std::vector<PartShape> shapes;
    for (size_t index = 0; index < parts.size(); ++index) {
        const json& part = parts[index];
        const std::string where = file + ": " + key + "[" + std::to_string(index) + "]";
        if (!part.is_object() || !part.contains("shape") || !part["shape"].is_string()) {
            errors.push_back(where +
                             ": shape: expected one of box, cylinder, sphere, capsule, "
                             "torus, plane");
            continue;
        }
        const std::string shape = part["shape"].get<std::string>();
        PartReader reader(part, where + " (" + shape + ")", errors);
        reader.Allow("shape");
        reader.Allow("name");  // a label for whoever edits the file
        const Vector3 position = reader.Triple("position", Vector3(0.0f));
        const Vector3 rotation = reader.Triple("rotation", Vector3(0.0f));
        // Begins as a unit box, and the branches below overwrite what differs. In the pose the
        // rotation is applied to a vertex first and the translation second, so a part turns about
        // its own centre and not about the model's origin.
        PartShape made{
            PartShape::Kind::Box,
            glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(Quat::Euler(rotation)),
            Vector3(1.0f),
            reader.Paint(),
            1.0f,
            0};
        if (shape == "box") {
            made.dimensions = reader.Extents("size", 3);
            made.extent = std::max({made.dimensions.x, made.dimensions.y, made.dimensions.z});
        } else if (shape == "plane") {
            made.kind = PartShape::Kind::Plane;
            made.dimensions = reader.Extents("size", 2);
            made.extent = std::max(made.dimensions.x, made.dimensions.y);
        } else if (shape == "sphere") {
            made.kind = PartShape::Kind::Sphere;
            made.dimensions.x = reader.Length("radius");
            made.extent = 2.0f * made.dimensions.x;
        } else if (shape == "cylinder" || shape == "capsule") {
            made.kind = shape == "cylinder" ? PartShape::Kind::Cylinder : PartShape::Kind::Capsule;
            made.dimensions.x = reader.Length("radius");
            made.dimensions.y = reader.Length("height");
            // AddCapsule needs room for two hemispheres: a radius of 0.2 asks for a height of at
            // least 0.4. Exactly 0.4 is accepted and leaves no straight middle.
            if (made.kind == PartShape::Kind::Capsule &&
                made.dimensions.y < 2.0f * made.dimensions.x) {
                reader.Problem("height", "a capsule is at least twice its radius tall");
            }
            made.extent = std::max(2.0f * made.dimensions.x, made.dimensions.y);
        } else if (shape == "torus") {
            made.kind = PartShape::Kind::Torus;
            made.dimensions.x = reader.Length("radius");
            made.dimensions.y = reader.Length("tube");
            // The outer diameter: radius 0.2 with tube 0.05 measures 0.5 across.
            made.extent = 2.0f * (made.dimensions.x + made.dimensions.y);
        } else {
            reader.Problem("shape", "'" + shape +
                                        "' is not one of box, cylinder, sphere, capsule, torus, "
                                        "plane");
            // Leaves before the unknown-key check. With no known shape there is no list of valid
            // fields, and "size" or "radius" would be reported as well.
            continue;
        }
        // Boxes and planes do not ask for "segments", so giving it to one is reported as an
        // unknown key.
        if (made.kind != PartShape::Kind::Box && made.kind != PartShape::Kind::Plane) {
            made.segments = reader.Count("segments", 3, 64);
        }
        reader.ReportUnknownKeys();
        shapes.push_back(made);
    }
    return shapes;
}

// The largest part's size; parts much smaller than it go at coarser levels.
float LargestExtent(const std::vector<PartShape>& shapes) {
    // An empty list gives 0.
    float largest = 0.0f;
    for (const PartShape& part : shapes) {
        largest = std::max(largest, part.extent);
    }
    return largest;
}

// Appends the parts that are large enough to `mesh`. The size threshold is passed apart from the
// rule because the callers override it: 0 keeps all parts of a hand-made list, and the shadow
// caster has a share of its own.
void Tessellate(const std::vector<PartShape>& shapes, const LodRule& rule, float smallestPart,
                ModelMesh& mesh) {
    // Measured within the list given, so "farParts" are compared with each other and not with the
    // full-detail parts.
    const float largest = LargestExtent(shapes);
    ModelBuilder builder(mesh, rule.detail, rule.fewestSegments);
    builder.SetCoarse(rule.coarse);
    for (const PartShape& part : shapes) {
        // Measured against the largest part, which always stays.
        if (part.extent < smallestPart * largest) {
            continue;
        }
        // Coarse, the small parts that stay (eyes, buttons) are the simplest solids: a dot
        // of a few pixels.
        const bool tiny = rule.coarse && part.segments == 0 && part.extent < TinyPart * largest;
        part.AddTo(builder, tiny ? 3 : part.segments);
    }
}

}  // namespace

// A level out of range gives the nearest one: -1 gives level 0 and 7 gives level 2.
const ModelMesh& Model::Lod(int level) const {
    return lods[static_cast<size_t>(std::clamp(level, 0, LodCount - 1))];
}

// Half the box's diagonal, so a sphere of this radius about BoundsCenter reaches all eight
// corners. A box of 3 by 4 by 12 has a diagonal of 13 and a radius of 6.5.
float Model::BoundsRadius() const {
    return glm::length(boundsMax - boundsMin) * 0.5f;
}

std::unique_ptr<Model> Model::Parse(const std::string& name, const std::string& file,
                                    const std::string& text, std::vector<std::string>& errors) {
    // The caller's list may already hold lines from other files, so success is judged by growth
    // and not by emptiness.
    const size_t errorsBefore = errors.size();
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        errors.push_back(file + ": not valid JSON");
        return nullptr;
    }
    if (!root.is_object() || !root.contains("parts") || !root["parts"].is_array() ||
        root["parts"].empty()) {
        errors.push_back(file + ": parts: expected a non-empty list of parts");
        return nullptr;
    }
    for (const auto& [key, value] : root.items()) {
        if (key != "parts" && key != "farParts" && key != "shadowParts") {
            errors.push_back(file + ": " + key +
                             ": unknown key (a model has \"parts\", and may have \"farParts\" "
                             "and \"shadowParts\")");
        }
    }
    const std::vector<PartShape> shapes = ReadParts(root["parts"], file, "parts", errors);
    std::vector<PartShape> farShapes;
    std::vector<PartShape> shadowShapes;
    // Both optional lists go through the same checks, each paired with the vector it fills. An
    // absent key leaves its vector empty, which below means that the file gave none; that is why
    // an empty list in the file is an error.
    for (auto [key, list] : {std::pair{"farParts", &farShapes}, {"shadowParts", &shadowShapes}}) {
        if (!root.contains(key)) {
            continue;
        }
        if (!root[key].is_array() || root[key].empty()) {
            errors.push_back(file + ": " + key + ": expected a non-empty list of parts");
            continue;
        }
        *list = ReadParts(root[key], file, key, errors);
    }
    // All lists are read before giving up, so their problems are reported together. Tessellation
    // starts only after this point, which means the builder gets checked, positive sizes.
    if (errors.size() != errorsBefore) {
        return nullptr;
    }

    auto model = std::make_unique<Model>();
    model->name = name;
    // Counts "parts" alone, including those dropped at coarser levels.
    model->partCount = shapes.size();
    for (int level = 0; level < LodCount; ++level) {
        const LodRule& rule = LodRules[static_cast<size_t>(level)];
        ModelMesh& mesh = model->lods[static_cast<size_t>(level)];
        // Far parts replace the normal list at the last level only. None is dropped for its size,
        // but the coarse rule still applies, including three segments for tiny parts that set no
        // count.
        if (level == LodCount - 1 && !farShapes.empty()) {
            Tessellate(farShapes, rule, 0.0f, mesh);  // drawn as made
        } else {
            Tessellate(shapes, rule, rule.smallestPart, mesh);
        }
    }
    const LodRule& coarsest = LodRules.back();
    if (!shadowShapes.empty()) {
        Tessellate(shadowShapes, coarsest, 0.0f, model->shadowMesh);
    } else {
        // Without "shadowParts" the caster comes from the far parts if there are any, else from
        // the normal ones. With a largest part of 0.4 m, those under 0.1 m cast no shadow.
        Tessellate(farShapes.empty() ? shapes : farShapes, coarsest, ShadowSmallestPart,
                   model->shadowMesh);
    }
    // Bounds come from the full-detail mesh, so far and shadow parts do not widen them.
    const std::vector<ModelVertex>& vertices = model->lods[0].vertices;
    if (!vertices.empty()) {
        // Starts from a real vertex, not from the zero defaults: a model spanning y 1 to 2 would
        // otherwise get a box reaching down to 0.
        model->boundsMin = model->boundsMax = vertices.front().position;
        for (const ModelVertex& vertex : vertices) {
            model->boundsMin = glm::min(model->boundsMin, vertex.position);
            model->boundsMax = glm::max(model->boundsMax, vertex.position);
        }
    }
    return model;
}

namespace {

// For the content checker: every model file, whether a scene draws it or not.
void CheckModelFile(const std::string& name, const std::string& path,
                    std::vector<std::string>& errors) {
    std::ifstream input(path, std::ios::binary);
    if (!input) {
        errors.push_back(path + ": cannot be opened (is it readable?)");
        return;
    }
    std::stringstream text;
    text << input.rdbuf();
    // The model is thrown away; what counts here is the lines added to `errors`. Since this is the
    // same Parse that FindAsset uses, both accept the same files.
    Model::Parse(name, path, text.str(), errors);
}

// The variable is there for its initialiser, which registers the folder during static
// initialisation. Nothing reads the value, hence the attribute.
[[maybe_unused]] const bool ModelsChecked =
    ContentLibrary::RegisterAssetFolder("models", &CheckModelFile);

}  // namespace

// The cache owns the model and entries are not removed, so the pointer stays valid for later
// calls. The map has no lock, so calls must not overlap on different threads.
const Model* Model::FindAsset(const std::string& name) {
    ContentLibrary* library = ContentLibrary::Active();
    // Nothing is cached on this path, so the same name can still load once a library is open.
    if (library == nullptr) {
        Log::Error("Cannot load model '" + name + "': no content library is open.");
        return nullptr;
    }
    const std::string file = library->Directory() + "/models/" + name + ".json";
    // Keyed by file, so two content folders never share a model; failures are kept as nullptr
    // so a broken file is reported once, not every time something asks for it.
    static std::map<std::string, std::unique_ptr<Model>, std::less<>> loaded;
    // A stored nullptr is returned like any other entry. This covers missing files too: one added
    // after the first request is not picked up while the process runs.
    if (auto found = loaded.find(file); found != loaded.end()) {
        return found->second.get();
    }
    std::ifstream input(file, std::ios::binary);
    std::unique_ptr<Model> model;
    // A missing file is the asker's to report: it knows who wanted the model.
    if (input) {
        std::stringstream text;
        text << input.rdbuf();
        std::vector<std::string> errors;
        model = Parse(name, file, text.str(), errors);
        library->ReportAssetErrors(errors);
    }
    // Stored whatever the outcome: a model, or nullptr for a missing or broken file.
    return loaded.emplace(file, std::move(model)).first->second.get();
}

}  // namespace engine
