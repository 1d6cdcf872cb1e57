// Model files: the checks and their messages, the tessellated shapes (closed, facing out,
// flat or smooth), colours, levels of detail, and the asset cache.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/Model.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Feeds JSON text to Model::Parse and judges the resulting meshes by geometry, vertex colours and
// triangle counts instead of by stored copies. Tests that expect a good model begin with ParseOk,
// which records a parse error as a failure but lets the test go on and may return null, so the
// pointer has to be asserted before it is used. The test of error messages calls Model::Parse
// directly because it needs the error list. The asset test at the end goes through
// Model::FindAsset and real files, so it needs the engine fixture.
std::unique_ptr<Model> ParseOk(const std::string& text) {
    std::vector<std::string> errors;
    std::unique_ptr<Model> model = Model::Parse("Test", "Test.json", text, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    return model;
}

// Every case must yield a null model and at least one error. The prefix is checked apart from the
// fragment, so a message that names the right field but not the file still fails.
TEST(ModelTest, EveryProblemNamesTheFileThePartAndTheField) {
    struct Case {
        const char* text;
        const char* expected;  // fragment of the first error
    };
    // Each text holds a single mistake, because only the first error is compared. Part indices
    // count from 0, and the shape in brackets appears only when the part names one: a part without
    // a shape is plain "parts[0]". The capsule case breaks a rule between two fields: radius 0.5
    // needs a height of at least 1.0, and 0.6 is given.
    const Case cases[] = {
        {R"({"parts": [)", "Test.json: not valid JSON"},
        {R"({"parts": []})", "Test.json: parts: expected a non-empty list"},
        {R"({"parts": [{"shape": "box", "size": [1, 1, 1]}], "scale": 2})",
         "Test.json: scale: unknown key"},
        {R"({"parts": [{"shape": "cube", "size": [1, 1, 1]}]})",
         "parts[0] (cube): shape: 'cube' is not one of"},
        {R"({"parts": [{"size": [1, 1, 1]}]})", "parts[0]: shape: expected one of"},
        {R"({"parts": [{"shape": "sphere", "radius": 1}, {"shape": "box", "size": [1, 1]}]})",
         "parts[1] (box): size: expected a list of 3 positive numbers"},
        {R"({"parts": [{"shape": "box", "size": [1, 0, 1]}]})",
         "parts[0] (box): size: every side must be above 0"},
        {R"({"parts": [{"shape": "sphere", "radius": -0.1}]})",
         "parts[0] (sphere): radius: expected a number of metres above 0"},
        {R"({"parts": [{"shape": "cylinder", "radius": 0.2}]})",
         "parts[0] (cylinder): height: expected a number of metres above 0"},
        {R"({"parts": [{"shape": "capsule", "radius": 0.5, "height": 0.6}]})",
         "parts[0] (capsule): height: a capsule is at least twice its radius tall"},
        {R"({"parts": [{"shape": "torus", "radius": 0.5, "tube": 0.1, "colour": "#ff0000"}]})",
         "parts[0] (torus): colour: unknown key"},
        {R"({"parts": [{"shape": "sphere", "radius": 1, "color": "#ff00"}]})",
         "parts[0] (sphere): color: expected \"#rrggbb\" or [r, g, b]"},
        {R"({"parts": [{"shape": "sphere", "radius": 1, "color": [1, 2, 0]}]})",
         "parts[0] (sphere): color: each channel must be within 0 to 1"},
        {R"({"parts": [{"shape": "plane", "size": [1, 1], "position": [0, 1]}]})",
         "parts[0] (plane): position: expected a list of 3 numbers"},
        {R"({"parts": [{"shape": "plane", "size": [1, 1], "emissive": 1}]})",
         "parts[0] (plane): emissive: expected true or false"},
        {R"({"parts": [{"shape": "sphere", "radius": 1, "segments": 2}]})",
         "parts[0] (sphere): segments: expected a whole number from 3 to 64"},
        {R"({"parts": [{"shape": "box", "size": [1, 1, 1], "segments": 6}]})",
         "parts[0] (box): segments: unknown key"},
        {R"({"parts": [{"shape": "sphere", "radius": 1}], "farParts": {}})",
         "Test.json: farParts: expected a non-empty list"},
        {R"({"parts": [{"shape": "sphere", "radius": 1}],
             "shadowParts": [{"shape": "cylinder", "radius": 1}]})",
         "shadowParts[0] (cylinder): height: expected a number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_EQ(Model::Parse("Test", "Test.json", c.text, errors), nullptr) << c.text;
        // Stops the test here when the list is empty, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(errors.empty()) << c.text;
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        EXPECT_EQ(errors.front().rfind("Test.json: ", 0), 0u) << errors.front();
        EXPECT_NE(errors.front().find(c.expected), std::string::npos) << errors.front();
    }
}

// Counts undirected edges by corner positions (seams repeat vertices): in a closed surface
// every edge borders exactly two triangles.
bool IsClosed(const ModelMesh& mesh) {
    // Snaps a position to a grid of 0.0001 units, so that corners computed separately for two
    // faces compare equal despite float rounding: 0.30001 and 0.3 both become 3000.
    auto key = [&](uint32_t index) {
        const Vector3 p = mesh.vertices[index].position * 1e4f;
        return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    };
    // An ordered map works here because pairs and tuples compare with < out of the box, while the
    // standard library has no hash for them.
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    for (size_t at = 0; at < mesh.indices.size(); at += 3) {
        for (size_t corner = 0; corner < 3; ++corner) {
            auto a = key(mesh.indices[at + corner]);
            // The modulo closes the triangle: its edges run 0-1, 1-2 and 2-0.
            auto b = key(mesh.indices[at + (corner + 1) % 3]);
            // The smaller end goes first, so the neighbour that walks the same edge the other way
            // adds to the same entry.
            ++edges[a < b ? std::make_pair(a, b) : std::make_pair(b, a)];
        }
    }
    for (const auto& [edge, count] : edges) {
        // A count of 1 is an open rim, as around a plane; 3 or more means that surfaces meet along
        // one edge.
        if (count != 2) {
            return false;
        }
    }
    // A mesh without triangles has no bad edge either, so it is ruled out here instead of passing
    // as closed.
    return !edges.empty();
}

// Builds each shape with a pose and walks every triangle of every level. Winding is checked
// against a direction known from the shape, and the stored normals are then checked against the
// winding, so neither can be flipped without a failure.
TEST(ModelTest, ShapesAreClosedFaceOutwardsAndCarryFlatOrSmoothNormals) {
    struct Case {
        const char* part;  // placed at (1, 2, 3), turned, so the pose is applied too
        Vector3 centre;    // what "outwards" is measured from
        float ringRadius;  // torus: the tube's centre line, in the part's xz plane
        bool closed;
        bool flat;
    };
    const Case cases[] = {
        {R"("shape": "box", "size": [1, 2, 0.5])", Vector3(1, 2, 3), 0.0f, true, true},
        {R"("shape": "plane", "size": [2, 1])", Vector3(1, 1, 3), 0.0f, false, true},
        {R"("shape": "sphere", "radius": 0.4)", Vector3(1, 2, 3), 0.0f, true, false},
        {R"("shape": "cylinder", "radius": 0.3, "height": 1)", Vector3(1, 2, 3), 0.0f, true, false},
        {R"("shape": "capsule", "radius": 0.3, "height": 1.2)", Vector3(1, 2, 3), 0.0f, true,
         false},
        {R"("shape": "torus", "radius": 0.5, "tube": 0.1)", Vector3(1, 2, 3), 0.5f, true, false},
    };
    for (const Case& c : cases) {
        // The pose is appended to each part's fields, so the 30 degree turn here must stay equal
        // to the one used below to work out the outward direction.
        const std::string text = std::string(R"({"parts": [{)") + c.part +
                                 R"(, "position": [1, 2, 3], "rotation": [0, 30, 0]}]})";
        std::unique_ptr<Model> model = ParseOk(text);
        ASSERT_NE(model, nullptr) << c.part;
        for (int level = 0; level < Model::LodCount; ++level) {
            const ModelMesh& mesh = model->Lod(level);
            ASSERT_FALSE(mesh.indices.empty()) << c.part;
            // The coarsest level leaves out faces turned steeply down, which no camera above
            // sees: a flat bottom opens.
            const bool coarsest = level == Model::LodCount - 1;
            if (!coarsest) {
                EXPECT_EQ(IsClosed(mesh), c.closed) << c.part << " level " << level;
            }
            const Quaternion turn = Quat::Euler(0, 30, 0);
            for (size_t at = 0; at < mesh.indices.size(); at += 3) {
                const ModelVertex& a = mesh.vertices[mesh.indices[at]];
                const ModelVertex& b = mesh.vertices[mesh.indices[at + 1]];
                const ModelVertex& v = mesh.vertices[mesh.indices[at + 2]];
                // The cross product of two edges points to the side from which the corners run
                // counter-clockwise. Its length depends on the triangle's area, which does not
                // matter while only the sign of a dot product is read.
                const Vector3 facing = glm::cross(b.position - a.position, v.position - a.position);
                Vector3 middle = (a.position + b.position + v.position) / 3.0f;
                Vector3 from = c.centre;
                if (c.ringRadius > 0.0f) {  // nearest point of the tube's centre line
                    // A torus cannot be measured from its centre, because the inner side of the
                    // tube faces the hole. The turn is undone, height is dropped, and the point is
                    // pushed out to the ring. With ring radius 0.5, a face at local x = 0.4 is
                    // measured from x = 0.5, so outwards is correctly towards the middle.
                    Vector3 local = glm::inverse(turn) * (middle - c.centre);
                    local.y = 0.0f;
                    from = c.centre + turn * (glm::normalize(local) * c.ringRadius);
                }
                // An open flat shape has no inside, so its front is the turned up direction and
                // the centre in its case is not used.
                const Vector3 out = c.flat && !c.closed ? turn * Vec3::Up : middle - from;
                ASSERT_GT(glm::dot(facing, out), 0.0f)
                    << c.part << " level " << level << ": triangle " << at / 3 << " faces in";
                // A y of -0.9 lies about 26 degrees from straight down; anything steeper should
                // have been left out of this level.
                if (coarsest) {
                    EXPECT_GT(glm::normalize(facing).y, -0.9f) << c.part << ": faces the floor";
                }
                for (const ModelVertex* corner : {&a, &b, &v}) {
                    EXPECT_NEAR(glm::length(corner->normal), 1.0f, 1e-4f);
                    const float agreement = glm::dot(corner->normal, glm::normalize(facing));
                    if (c.flat) {
                        // Flat shading needs the corner normal to equal the face normal, so
                        // corners cannot be shared between faces that point different ways.
                        EXPECT_NEAR(agreement, 1.0f, 1e-4f) << c.part << ": flat shading";
                    } else {
                        // Smooth normals follow the ideal curve and not the facet, and they drift
                        // further apart as facets get larger. 0.3 allows about 72 degrees.
                        EXPECT_GT(agreement, 0.3f) << c.part << ": normals point out";
                    }
                }
            }
        }
    }
    // A sphere is smooth: its vertices are shared, its normals are radial.
    std::unique_ptr<Model> ball = ParseOk(R"({"parts": [{"shape": "sphere", "radius": 1}]})");
    for (const ModelVertex& vertex : ball->Vertices()) {
        // The ball has radius 1 and no position, so each vertex is itself a unit vector. The
        // product reaches 1 only when the normal points the same way.
        EXPECT_NEAR(glm::dot(vertex.normal, vertex.position), 1.0f, 1e-4f);
    }
}

TEST(ModelTest, ColoursAreBytesAndEmissivePartsAreMarkedUnlit) {
    std::unique_ptr<Model> model = ParseOk(R"({"parts": [
        {"shape": "box", "size": [1, 1, 1], "color": "#FF8000"},
        {"shape": "box", "size": [1, 1, 1], "color": [0, 0.5, 1], "emissive": true},
        {"shape": "box", "size": [1, 1, 1]}
    ]})");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Vertices().size(), 72u);  // 24 corners a box
    // Parts are stored in file order with 24 vertices each, six faces of four corners, so vertices
    // 0, 24 and 48 are the first corners of the three boxes.
    auto colour = [&](size_t vertex) {
        const uint8_t* c = model->Vertices()[vertex].color;
        return std::make_tuple(c[0], c[1], c[2], c[3]);
    };
    EXPECT_EQ(colour(0), std::make_tuple(255, 128, 0, 255));
    // 0.5 becomes 127.5 and rounds up to 128. The fourth byte is not opacity here: 0 marks an
    // unlit part and 255 a lit one.
    EXPECT_EQ(colour(24), std::make_tuple(0, 128, 255, 0)) << "emissive";
    EXPECT_EQ(colour(48), std::make_tuple(255, 255, 255, 255)) << "white when left out";
}

TEST(ModelTest, CoarserLevelsHaveFewerTrianglesAndDropPartsTooSmallToSee) {
    std::unique_ptr<Model> model = ParseOk(R"({"parts": [
        {"shape": "sphere", "position": [0, 0.5, 0], "radius": 0.5, "color": "#ffffff"},
        {"shape": "sphere", "position": [0, 1, 0], "radius": 0.02, "color": "#000000"}
    ]})");
    ASSERT_NE(model, nullptr);
    // Only the small sphere is black, so a red byte of 0 gives away any vertex that came from it.
    auto hasSeed = [&](int level) {
        for (const ModelVertex& vertex : model->Lod(level).vertices) {
            if (vertex.color[0] == 0) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasSeed(0));
    EXPECT_FALSE(hasSeed(Model::LodCount - 1));
    for (int level = 1; level < Model::LodCount; ++level) {
        EXPECT_LT(model->Lod(level).TriangleCount(), model->Lod(level - 1).TriangleCount());
    }
    // The bounds come from both spheres, including the one that the coarsest level drops: the
    // large one spans y 0 to 1, and the small one lifts the top to 1 + 0.02.
    EXPECT_NEAR(model->BoundsMin().y, 0.0f, 1e-4f);
    EXPECT_NEAR(model->BoundsMax().y, 1.02f, 1e-4f);
    EXPECT_NEAR(model->BoundsMax().x, 0.5f, 1e-4f);
}

TEST(ModelTest, FarAndShadowPartsReplaceTheCoarseShapesAndSegmentsAreExact) {
    // The outer braces are missing on purpose, so that the same parts can be wrapped alone or
    // followed by farParts and shadowParts.
    const char* const body = R"("parts": [
        {"shape": "cylinder", "position": [0, 0.5, 0], "radius": 0.5, "height": 1},
        {"shape": "sphere", "position": [0, 1.1, 0], "radius": 0.05, "color": "#000000"}])";
    // The set of red bytes tells which parts are in a mesh: 255 for the uncoloured cylinder, 0 for
    // the black sphere.
    auto vertexColours = [](const ModelMesh& mesh) {
        std::set<int> reds;
        for (const ModelVertex& vertex : mesh.vertices) {
            reds.insert(vertex.color[0]);
        }
        return reds;
    };
    // Without their own: the shadow is the coarsest level without its small parts.
    std::unique_ptr<Model> plain = ParseOk(std::string("{") + body + "}");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(vertexColours(plain->ShadowLod()), std::set<int>{255});
    // Equal counts are allowed, for the case where the coarsest level has already lost the small
    // sphere.
    EXPECT_LE(plain->ShadowLod().TriangleCount(), plain->Lod(Model::LodCount - 1).TriangleCount());

    std::unique_ptr<Model> own = ParseOk(std::string("{") + body + R"(,
        "farParts": [{"shape": "cylinder", "position": [0, 0.5, 0], "radius": 0.5,
                      "height": 1, "segments": 5, "color": "#102030"}],
        "shadowParts": [{"shape": "box", "position": [0, 0.5, 0], "size": [1, 1, 1]}]})");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(vertexColours(own->Lod(Model::LodCount - 1)), std::set<int>{0x10});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(vertexColours(own->Lod(0)), (std::set<int>{0, 255})) << "finer levels keep parts";
    // Five sides and the top's fan; the bottom faces the floor and goes.
    EXPECT_EQ(own->Lod(Model::LodCount - 1).TriangleCount(), 15u);
    EXPECT_EQ(own->ShadowLod().TriangleCount(), 10u) << "a box less its bottom";
    // Only the main list is counted, not the far or shadow parts.
    EXPECT_EQ(own->PartCount(), 2u);

    // An exact count holds at every level.
    std::unique_ptr<Model> hexagon =
        ParseOk(R"({"parts": [{"shape": "cylinder", "radius": 2, "height": 1, "segments": 6}]})");
    ASSERT_NE(hexagon, nullptr);
    // Six sides of two triangles, plus six for each cap: 12 + 6 + 6.
    EXPECT_EQ(hexagon->Lod(0).TriangleCount(), 24u);
    EXPECT_EQ(hexagon->Lod(1).TriangleCount(), 24u);
}

// Gives the asset test a content folder and a running engine; the tests above parse plain text and
// do without.
class ModelAssetTest : public testing_support::EngineFixture {};

TEST_F(ModelAssetTest, AssetsLoadOncePerFileAndABrokenFileIsReportedOnce) {
    UseContent({"Empty"});
    WriteContent("models/Crate.json", R"({"parts": [{"shape": "box", "size": [1, 1, 1]}]})");
    WriteContent("models/Broken.json", R"({"parts": [{"shape": "box"}]})");
    const Model* crate = Model::FindAsset("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Name(), "Crate");
    EXPECT_EQ(Model::FindAsset("Crate"), crate);

    // Starts after Crate has loaded and before Broken is first asked for, so the line count below
    // covers just the failing lookups.
    LogCapture log;
    EXPECT_EQ(Model::FindAsset("Broken"), nullptr);
    EXPECT_EQ(Model::FindAsset("Broken"), nullptr);
    // Two lookups but one error: the failure is remembered, and the second call returns null
    // without reporting again.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Broken.json: parts[0] (box): size"), 1);
    EXPECT_EQ(Model::FindAsset("Missing"), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u) << "a missing file is the asker's to report";

    // Another content folder has its own models of the same names.
    testing_support::TempDir other;
    testing_support::WriteTextFile(other.Path() + "/models/Crate.json",
                                   R"({"parts": [{"shape": "sphere", "radius": 1}]})");
    // Constructing the library is enough to redirect FindAsset to the new folder. The folder
    // object is declared first and so outlives the library that reads from it.
    ContentLibrary otherContent(other.Path());
    const Model* otherCrate = Model::FindAsset("Crate");
    ASSERT_NE(otherCrate, nullptr);
    EXPECT_NE(otherCrate, crate);
}

}  // namespace
