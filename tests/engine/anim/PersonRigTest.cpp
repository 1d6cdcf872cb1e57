// PersonRig: walk, idle, sitting and eating poses following the animator's state weights, arms
// reaching for hand IK goals; and the shipped models and person templates.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/PersonRig.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Model.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// Idle, Walk, Sit and Eat driven by bools, so a test can hold any state.
constexpr const char* PersonGraph = R"({
    "parameters": {"IsMoving": {"type": "bool"}, "Seated": {"type": "bool"},
                   "Eating": {"type": "bool"}},
    "initialState": "Idle",
    "states": {"Idle": {"clip": {"length": 2}}, "Walk": {"clip": {"length": 1}},
               "Sit": {"clip": {"length": 2.5}}, "Eat": {"clip": {"length": 1.2}}},
    "transitions": [
        {"from": "Idle", "to": "Walk", "blend": 0.2,
         "conditions": [{"parameter": "IsMoving", "equals": true}]},
        {"from": "Walk", "to": "Idle", "blend": 0.2,
         "conditions": [{"parameter": "IsMoving", "equals": false}]},
        {"from": "Idle", "to": "Sit", "blend": 0.25,
         "conditions": [{"parameter": "Seated", "equals": true}]},
        {"from": "Sit", "to": "Eat", "blend": 0.2,
         "conditions": [{"parameter": "Eating", "equals": true}]}]})";

// The shipped people's hierarchy without meshes.
constexpr const char* BodyTemplate = R"({
    "name": "Body",
    "components": [{"type": "PersonRig", "torso": "Torso", "head": "Torso/Head",
                    "leftArm": "Torso/LeftArm", "rightArm": "Torso/RightArm",
                    "leftLeg": "Torso/LeftLeg", "rightLeg": "Torso/RightLeg",
                    "leftShin": "Torso/LeftLeg/LeftShin",
                    "rightShin": "Torso/RightLeg/RightShin"}],
    "children": [{"name": "Torso", "position": [0, 0.82, 0], "children": [
        {"name": "Head", "position": [0, 0.5, 0]},
        {"name": "LeftArm", "position": [-0.25, 0.43, 0], "rotation": [0, 0, -5]},
        {"name": "RightArm", "position": [0.25, 0.43, 0], "rotation": [0, 0, 5]},
        {"name": "LeftLeg", "position": [-0.09, 0, 0],
         "children": [{"name": "LeftShin", "position": [0, -0.38, 0]}]},
        {"name": "RightLeg", "position": [0.09, 0, 0],
         "children": [{"name": "RightShin", "position": [0, -0.38, 0]}]}]}]})";

// Same value as the Torso's y in BodyTemplate, so with that body unposed HipHeight() reads exactly
// this. Change one and the other has to follow, or the walk and idle height checks measure from
// the wrong baseline.
constexpr float RestHipHeight = 0.82f;
// Loops over this list cover the eight limbs that BodyTemplate maps on its rig. A limb added to
// PersonLimb has to be added here too, or the idle, pose-matching and shipped-template tests pass
// over it.
constexpr PersonLimb AllLimbs[] = {PersonLimb::Torso,    PersonLimb::Head,     PersonLimb::LeftArm,
                                   PersonLimb::RightArm, PersonLimb::LeftLeg,  PersonLimb::RightLeg,
                                   PersonLimb::LeftShin, PersonLimb::RightShin};

// Limbs in these rigs hang along their local -Y, so turning that axis into world space gives the
// direction in which the limb points. The result carries no position; callers that aim at a goal
// take the limb's position separately.
Vector3 HangOf(const SceneObject& limb) {
    return limb.GetTransform().TransformDirection(Vector3(0.0f, -1.0f, 0.0f));
}

// Rounding can leave the dot product of two unit vectors slightly beyond 1, where acos returns
// NaN. The clamp turns that into a clean 0 or 180 degrees.
float DegreesBetween(Vector3 a, Vector3 b) {
    const float cosine = glm::dot(Vec3::Normalized(a), Vec3::Normalized(b));
    return glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
}

// Bundles a root, its animator and a rig so poses can be measured in the root's frame. The
// pointers are borrowed from the scene. The root need not be the rig's own object: two tests build
// one by hand to measure a body parented below a character.
struct Person {
    SceneObject* root = nullptr;
    Animator* animator = nullptr;
    PersonRig* rig = nullptr;

    // Dereferences what the rig returns, so the rig must exist and the limb must have resolved.
    // Tests that cannot assume this check the rig's pointer first.
    SceneObject& Limb(PersonLimb limb) const { return *rig->Limb(limb); }
    // Degrees the limb leans forward (+) or back (-) from hanging straight down, seen in the
    // person's own frame.
    float Lean(PersonLimb limb) const {
        // The hang direction goes from world space into the root's frame, which removes the
        // person's heading. Straight down, (0, -1, 0), gives atan2(0, 1) = 0; straight ahead, (0,
        // 0, 1), gives 90; straight back gives -90. The sideways x is ignored, so the arms' 5
        // degree outward tilt at rest still reads as 0.
        const Vector3 hang = root->GetTransform().InverseTransformDirection(HangOf(Limb(limb)));
        return glm::degrees(std::atan2(hang.z, -hang.y));
    }
    Vector3 Local(Vector3 world) const { return root->GetTransform().InverseTransformPoint(world); }
    // Height of the torso's origin above the person's root rather than above the world, so it
    // stays comparable wherever the person stands.
    float HipHeight() const { return Local(Limb(PersonLimb::Torso).GetTransform().Position()).y; }
};

class PersonRigTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        UseContent({"Main"});
        WriteContent("animations/Person.json", PersonGraph);
        WriteContent("templates/Body.json", BodyTemplate);
        // Turned and moved, so poses are checked in the person's frame, not the world's.
        WriteContent("scenes/Main.json", R"({"objects": [
            {"name": "Person", "position": [3, 0, -2], "rotation": [0, 130, 0],
             "components": [{"type": "Animator", "controller": "Person"}],
             "children": [{"template": "Body"}]},
            {"name": "Twin", "position": [-4, 0, 5], "rotation": [0, -35, 0],
             "components": [{"type": "Animator", "controller": "Person"}],
             "children": [{"template": "Body"}]}]})");
        // The scene names both the controller and the template, so those files are written before
        // it loads. A fatal failure here makes gtest skip the test body, which would otherwise run
        // with empty people.
        ASSERT_TRUE(runtime->LoadSceneNow(0));
        person = Find("Person");
        twin = Find("Twin");
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a Person. The rig is looked up among the children since it sits on the
    // Body template's root, below the object that holds the Animator.
    Person Find(const std::string& name) {
        Person found;
        found.root = runtime->ActiveScene().FindByPath(name);
        EXPECT_NE(found.root, nullptr) << name;
        if (found.root != nullptr) {
            found.animator = found.root->GetComponent<Animator>();
            found.rig = found.root->GetComponentInChildren<PersonRig>();
        }
        EXPECT_NE(found.rig, nullptr) << name;
        return found;
    }

    Person person;
    // Has the same controller and body as person but a different place and heading. Driven with
    // the same parameters it serves as the control: whatever differs between the two comes from
    // what the test did to one of them.
    Person twin;
};

TEST_F(PersonRigTest, WalkSwingsLegsOppositeEachOtherAndArmsAgainstTheirLegs) {
    person.animator->SetBool("IsMoving", true);
    // Sixty frames make one cycle of the 1 s Walk clip, so 15 frames are 0.25 s. The exact
    // comparison on the next line then holds, and no share of Idle dampens the amplitudes measured
    // below.
    StepFrames(15);  // past the 0.2 s blend
    ASSERT_EQ(person.animator->StateWeight("Walk"), 1.0f);

    float widestLeg = 0.0f;
    float widestArm = 0.0f;
    // The starting bounds lie outside any plausible hip height, so the first frame replaces both.
    float lowestHip = 10.0f;
    float highestHip = -10.0f;
    float leanAtFirstFootstep = 0.0f;
    float nearestToFirstFootstep = 1.0f;
    for (int frame = 0; frame < 60; ++frame) {  // one whole cycle
        StepFrames(1);
        SCOPED_TRACE(frame);
        const float leftLeg = person.Lean(PersonLimb::LeftLeg);
        const float rightLeg = person.Lean(PersonLimb::RightLeg);
        const float leftArm = person.Lean(PersonLimb::LeftArm);
        const float rightArm = person.Lean(PersonLimb::RightArm);
        EXPECT_NEAR(leftLeg, -rightLeg, 0.5f);
        // Near the crossing point both leans are close to zero and their signs mean little, so the
        // direction is compared only once the leg is clearly out. A negative product means that
        // the two leans have opposite signs: a leg at 20 and an arm at -15 give -300.
        if (std::abs(leftLeg) > 5.0f) {
            EXPECT_LT(leftLeg * leftArm, 0.0f) << "the left arm swings against the left leg";
            EXPECT_LT(rightLeg * rightArm, 0.0f) << "the right arm swings against the right leg";
        }
        widestLeg = std::max(widestLeg, std::abs(leftLeg));
        widestArm = std::max({widestArm, std::abs(leftArm), std::abs(rightArm)});
        lowestHip = std::min(lowestHip, person.HipHeight());
        highestHip = std::max(highestHip, person.HipHeight());
        // Frames need not land exactly on the footstep at a quarter of the cycle, so the loop
        // keeps the left leg's lean from whichever frame came closest to it.
        const float fromFootstep = std::abs(person.animator->NormalizedTime("Walk") - 0.25f);
        if (fromFootstep < nearestToFirstFootstep) {
            nearestToFirstFootstep = fromFootstep;
            leanAtFirstFootstep = leftLeg;
        }
    }
    // The swing is sampled once per frame, so its true peak may fall between two samples; the
    // tolerance leaves room for that.
    EXPECT_NEAR(widestLeg, 30.0f, 1.5f);
    EXPECT_NEAR(widestArm, 25.0f, 1.5f);
    EXPECT_GT(leanAtFirstFootstep, 28.0f)
        << "the left foot is furthest forward where the clip keys its first footstep";
    EXPECT_LE(highestHip, RestHipHeight + 1e-4f) << "the bob never lifts the feet off the floor";
    EXPECT_LT(lowestHip, RestHipHeight - 0.02f) << "the hips dip at each footfall";
}

TEST_F(PersonRigTest, IdleBreathesButKeepsLimbsNearRest) {
    std::map<PersonLimb, Quaternion> rest;
    // Rest rotations are taken before the test steps any frame, and later turns are measured
    // against them.
    for (PersonLimb limb : AllLimbs) {
        rest[limb] = person.Limb(limb).GetTransform().LocalRotation();
    }
    float largestTurn = 0.0f;
    // Idle's clip is 2 s long, so 240 frames at 60 per second play it twice.
    for (int frame = 0; frame < 240; ++frame) {  // two breaths
        StepFrames(1);
        for (PersonLimb limb : AllLimbs) {
            const float turn =
                Quat::Angle(person.Limb(limb).GetTransform().LocalRotation(), rest[limb]);
            EXPECT_LT(turn, 4.0f) << "limb " << static_cast<int>(limb) << ", frame " << frame;
            largestTurn = std::max(largestTurn, turn);
        }
        EXPECT_NEAR(person.HipHeight(), RestHipHeight, 0.01f);
    }
    // The per-frame limit alone would also pass for a rig that does nothing. This lower bound on
    // the largest turn, over all limbs and frames, proves that the idle pose moves.
    EXPECT_GT(largestTurn, 1.0f) << "an idle person is not frozen";
}

TEST_F(PersonRigTest, SittingFoldsTheLegsByTheSitWeightAndEatingLiftsTheHands) {
    person.animator->SetBool("Seated", true);
    // The blend into Sit takes 0.25 s, or 15 frames. Twenty frames therefore cover the whole blend
    // as well as a few fully seated ones.
    for (int frame = 0; frame < 20; ++frame) {
        StepFrames(1);
        SCOPED_TRACE(frame);
        // Eating is done seated, so the two weights together are the seated share of the pose. A
        // total of 0.4 in the middle of the blend must put each thigh at 36 degrees, within one
        // degree.
        const float seated =
            person.animator->StateWeight("Sit") + person.animator->StateWeight("Eat");
        EXPECT_NEAR(person.Lean(PersonLimb::LeftLeg), 90.0f * seated, 1.0f);
        EXPECT_NEAR(person.Lean(PersonLimb::RightLeg), 90.0f * seated, 1.0f);
    }
    ASSERT_EQ(person.animator->StateWeight("Sit"), 1.0f);
    for (PersonLimb shin : {PersonLimb::LeftShin, PersonLimb::RightShin}) {
        // The shins are children of thighs that now point straight ahead, so a lean of 0 means
        // that the knee bends back by as much as the hip bends forward.
        EXPECT_NEAR(person.Lean(shin), 0.0f, 1.0f) << "shins hang down from the knees";
    }
    EXPECT_NEAR(person.HipHeight(), 0.5f, 0.01f) << "the hips rest on a 0.45 m seat";

    person.animator->SetBool("Eating", true);
    // At 60 frames per second this is 0.25 s, past the 0.2 s blend from Sit to Eat, so what
    // follows measures the eating pose alone.
    StepFrames(15);
    ASSERT_EQ(person.animator->StateWeight("Eat"), 1.0f);
    // Lean() returns angles from -180 to 180, so these starting values give way to the first
    // sample.
    float lowestArm = 180.0f;
    float highestArm = -180.0f;
    bool handReachedTheMiddle = false;
    // Eat's clip lasts 1.2 s, which is 72 frames, so the lowest and highest arm angles come from
    // one full pass of the clip.
    for (int frame = 0; frame < 72; ++frame) {  // one bite
        StepFrames(1);
        EXPECT_NEAR(person.Lean(PersonLimb::LeftLeg), 90.0f, 0.5f) << "still seated";
        const float arm = person.Lean(PersonLimb::LeftArm);
        lowestArm = std::min(lowestArm, arm);
        highestArm = std::max(highestArm, arm);
        const SceneObject& leftArm = person.Limb(PersonLimb::LeftArm);
        const float shoulderX = person.Local(leftArm.GetTransform().Position()).x;
        // The hand has no object of its own here. It is taken as the point 0.56 down the arm's
        // local -Y from the shoulder, then brought into the person's frame.
        const float handX =
            person.Local(leftArm.GetTransform().TransformPoint(Vector3(0.0f, -0.56f, 0.0f))).x;
        // The left shoulder sits at negative x, so a larger x is nearer the body's middle. One
        // frame with the hand more than 0.1 inside the shoulder is enough, and the flag then stays
        // set.
        handReachedTheMiddle |= handX > shoulderX + 0.1f;
    }
    EXPECT_LT(lowestArm, 70.0f) << "hands come down to the table between bites";
    EXPECT_GT(highestArm, 95.0f) << "hands come up to the mouth";
    EXPECT_TRUE(handReachedTheMiddle) << "the left hand moves in towards the mouth";
}

TEST_F(PersonRigTest, ArmsReachForHandGoalsByTheirWeight) {
    person.animator->SetBool("IsMoving", true);
    twin.animator->SetBool("IsMoving", true);
    // In front of the chest, a little to the left, in each person's own frame.
    const Vector3 goalInFront(-0.1f, 1.15f, 0.5f);
    // The goal is placed in the frame of whichever person is measured, so the angles of two people
    // with different positions and headings can be compared. The result is how far the left arm's
    // direction misses the line from its shoulder to the goal.
    auto angleToGoal = [&](const Person& who) {
        const SceneObject& arm = who.Limb(PersonLimb::LeftArm);
        const Vector3 goal = who.root->GetTransform().TransformPoint(goalInFront);
        return DegreesBetween(HangOf(arm), goal - arm.GetTransform().Position());
    };
    // Only the person gets a goal; the twin keeps the purely animated arm. The goal is given in
    // world space and set once, which is enough because the root stays where it is while the body
    // moves on it.
    person.animator->SetIKPosition(AvatarIKGoal::LeftHand,
                                   person.root->GetTransform().TransformPoint(goalInFront));

    // Each case states what fraction of the animated miss should remain. With the twin's arm 40
    // degrees off the goal, a weight of 0 must leave about 40, a weight of 0.5 between 14 and 26,
    // and a weight of 1 at most 0.8.
    struct Case {
        float weight;
        float shareOfAnimatedAngle;  // angle to the goal, as a share of the animated pose's
        float tolerance;
    };
    for (const Case& test :
         {Case{0.0f, 1.0f, 0.001f}, Case{0.5f, 0.5f, 0.15f}, Case{1.0f, 0.0f, 0.02f}}) {
        SCOPED_TRACE(test.weight);
        person.animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, test.weight);
        for (int frame = 0; frame < 30; ++frame) {  // the goal holds while the body bobs
            StepFrames(1);
            const float animated = angleToGoal(twin);
            // The next check divides by this angle. If the animated arm already pointed near the
            // goal, the ratio would be mostly noise and a rig that ignored the goal could pass.
            ASSERT_GT(animated, 20.0f) << "the animated arm must point elsewhere to tell";
            EXPECT_NEAR(angleToGoal(person) / animated, test.shareOfAnimatedAngle, test.tolerance);
            // Local rotations are compared, so the two people's different headings do not enter
            // into it.
            EXPECT_LT(Quat::Angle(person.Limb(PersonLimb::RightArm).GetTransform().LocalRotation(),
                                  twin.Limb(PersonLimb::RightArm).GetTransform().LocalRotation()),
                      0.01f)
                << "a left-hand goal leaves the right arm alone";
        }
    }
}

TEST_F(PersonRigTest, FollowsTheAnimatorAboveItAndLeavesLimbsAloneWithoutOne) {
    // Instantiated without a parent, so there is no object above it that could carry an Animator.
    SceneObject* loose = Instantiate(content->FindTemplate("Body"));
    ASSERT_NE(loose, nullptr);
    PersonRig* looseRig = loose->GetComponent<PersonRig>();
    const Quaternion restLeg = looseRig->Limb(PersonLimb::LeftLeg)->GetTransform().LocalRotation();
    StepFrames(30);
    EXPECT_EQ(looseRig->SourceAnimator(), nullptr);
    // Compared exactly rather than with a tolerance: without an animator the rig must not write to
    // the limb at all, not even a pose that is nearly at rest.
    EXPECT_EQ(looseRig->Limb(PersonLimb::LeftLeg)->GetTransform().LocalRotation(), restLeg);

    // Moved under a walking person, it takes that person's stride.
    loose->SetParent(person.root, false);
    person.animator->SetBool("IsMoving", true);
    StepFrames(40);
    EXPECT_EQ(looseRig->SourceAnimator(), person.animator);
    // Makes sure the leg is visibly swinging at this frame. Otherwise the comparison below could
    // pass with both leans near zero and say nothing about the loose rig following the animator.
    EXPECT_GT(std::abs(person.Lean(PersonLimb::LeftLeg)), 1.0f);
    // Pairs the loose rig with the person's root, so both leans are measured in the same frame.
    const float looseLean =
        Person{person.root, person.animator, looseRig}.Lean(PersonLimb::LeftLeg);
    EXPECT_NEAR(looseLean, person.Lean(PersonLimb::LeftLeg), 0.01f);

    // A graph with only Idle and Walk (the player's) poses without asking for missing states.
    WriteContent("animations/Walker.json", R"({
        "parameters": {"IsMoving": {"type": "bool"}}, "initialState": "Idle",
        "states": {"Idle": {"clip": {"length": 2}}, "Walk": {"clip": {"length": 0.8}}},
        "transitions": [{"from": "Idle", "to": "Walk", "blend": 0.1,
                         "conditions": [{"parameter": "IsMoving", "equals": true}]}]})");
    // Capturing starts before the controller is swapped, so a complaint about Sit or Eat, which
    // the new graph lacks, would be caught from the first frame on.
    LogCapture log;
    person.animator->SetController("Walker");
    person.animator->SetBool("IsMoving", true);
    StepFrames(30);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    EXPECT_GT(
        std::abs(person.Lean(PersonLimb::LeftLeg)) + std::abs(person.Lean(PersonLimb::RightLeg)),
        1.0f);
}

// ---- Shipped models and people -----------------------------------------------------------------

const std::string ContentDir = STACKSERVE_CONTENT_DIR;

// With exceptions off, invalid JSON comes back as a discarded value instead of throwing. A file
// that cannot be opened reads as empty input and ends the same way. is_object() is false for such
// a value, and the model test relies on that to report a broken file by name.
json ReadJson(const std::filesystem::path& path) {
    std::ifstream input(path);
    return json::parse(input, nullptr, /*allow_exceptions=*/false);
}

bool IsFiniteNumber(const json& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

// The type and length are checked before any element is read. With `positive` set, zero is refused
// as well as negative numbers.
bool IsVector(const json& value, size_t size, bool positive) {
    if (!value.is_array() || value.size() != size) {
        return false;
    }
    return std::all_of(value.begin(), value.end(), [positive](const json& element) {
        return IsFiniteNumber(element) && (!positive || element.get<double>() > 0.0);
    });
}

bool IsColor(const json& value) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // The length is checked first, so text[0] exists, and the search starts after the '#'.
        // "#ff8800" passes, while "#f80" fails on its length and "#ff88zz" on its digits.
        return text.size() == 7 && text[0] == '#' &&
               text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    }
    // IsVector has to come first: it guarantees three numbers, and get<double>() throws on an
    // element of another type.
    return IsVector(value, 3, false) && std::all_of(value.begin(), value.end(), [](const json& c) {
               return c.get<double>() >= 0.0 && c.get<double>() <= 1.0;
           });
}

// Anything that is not an array becomes zero, which is how callers handle an absent position or
// rotation: they pass a null default. An array must hold at least three numbers, so a plane's
// two-number size cannot go through here.
Vector3 ToVector(const json& value) {
    return value.is_array()
               ? Vector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>())
               : Vector3(0.0f);
}

// Problems with one part, "" when it is fine.
std::string CheckPart(const json& part) {
    // The dimensions each shape must have. The table serves twice: its keys join the allowed set,
    // and they are then required one by one. A new shape needs an entry here and a branch in
    // AddPart, which would otherwise treat it as a point.
    static const std::map<std::string, std::set<std::string>> dimensions{
        {"box", {"size"}},
        {"plane", {"size"}},
        {"sphere", {"radius"}},
        {"cylinder", {"radius", "height"}},
        {"capsule", {"radius", "height"}},
        {"torus", {"radius", "tube"}}};
    // Indexing a const json object with a missing key is undefined, so contains() has to come
    // before the lookup.
    if (!part.is_object() || !part.contains("shape") || !part["shape"].is_string()) {
        return "a part needs a \"shape\"";
    }
    const std::string shape = part["shape"].get<std::string>();
    const auto known = dimensions.find(shape);
    if (known == dimensions.end()) {
        return "unknown shape '" + shape + "'";
    }
    // A copy, because the table is shared between calls while the optional keys depend on the
    // shape. A sphere may not be rotated, and flat-sided shapes may not have segments.
    std::set<std::string> allowed = known->second;
    allowed.insert({"shape", "name", "position", "color", "emissive"});
    if (shape != "sphere") {
        allowed.insert("rotation");
    }
    if (shape != "box" && shape != "plane") {
        allowed.insert("segments");
    }
    // Refusing unknown keys turns a misspelling into a reported problem: a box with "colour" is
    // answered with "box: unknown key 'colour'" instead of the key being silently passed over.
    for (const auto& [key, value] : part.items()) {
        if (!allowed.contains(key)) {
            return shape + ": unknown key '" + key + "'";
        }
    }
    // Once this loop passes, each dimension of the shape is known to exist. The capsule and torus
    // checks at the end index theirs without asking again.
    for (const std::string& key : known->second) {
        if (!part.contains(key)) {
            return shape + ": missing '" + key + "'";
        }
    }
    if (!part.contains("position") || !IsVector(part["position"], 3, false)) {
        return shape + ": position must be 3 finite numbers";
    }
    if (part.contains("rotation") && !IsVector(part["rotation"], 3, false)) {
        return shape + ": rotation must be 3 finite angles";
    }
    if (!part.contains("color") || !IsColor(part["color"])) {
        return shape + ": color must be \"#rrggbb\" or 3 numbers in [0, 1]";
    }
    if (part.contains("name") && !part["name"].is_string()) {
        return shape + ": name is a label and must be a string";
    }
    if (part.contains("emissive") && !part["emissive"].is_boolean()) {
        return shape + ": emissive must be true or false";
    }
    if (part.contains("size") && !IsVector(part["size"], shape == "plane" ? 2 : 3, true)) {
        return shape + ": size must be positive numbers";
    }
    // Goes through the scalar dimensions of all shapes and skips those this part lacks. It must
    // run before the two comparisons below, which assume that the values are numbers.
    for (const char* key : {"radius", "height", "tube"}) {
        if (part.contains(key) && (!IsFiniteNumber(part[key]) || part[key].get<double>() <= 0)) {
            return shape + ": " + key + " must be a positive number";
        }
    }
    // Two radii are taken up by the round ends. With a radius of 0.1 a height of 0.2 is still
    // accepted and leaves just a sphere; 0.15 is refused.
    if (shape == "capsule" && part["height"].get<double>() < 2 * part["radius"].get<double>()) {
        return "capsule: height is the whole length and cannot be less than two radii";
    }
    if (shape == "torus" && part["tube"].get<double>() > part["radius"].get<double>()) {
        return "torus: a tube thicker than the ring's radius closes the hole";
    }
    return "";
}

// Grows part by part through AddPart. The bounds start crossed, low above high, so the first part
// sets both.
struct Extent {
    float low = 1e9f;
    float high = -1e9f;
    float reach = 0.0f;  // furthest distance from the origin, world units
};

// How far a part reaches below and above its centre, turned by `rotation`.
void AddPart(const json& part, const Matrix4& placement, Extent& extent) {
    const std::string shape = part["shape"].get<std::string>();
    // quat_cast expects a pure rotation in the upper 3x3 of the matrix. That holds for the
    // identity and for what CollectMeshes builds, which are translations and rotations only; a
    // scale in the placement would spoil the result.
    const Quaternion rotation = glm::quat_cast(glm::mat3(placement)) *
                                Quat::Euler(ToVector(part.value("rotation", json())));
    const Vector3 center = Vector3(placement * Vector4(ToVector(part["position"]), 1.0f));
    const Vector3 axis = rotation * Vec3::Up;
    // For the shape's own up axis, `upright` is the cosine of its tilt from vertical, without
    // sign, and `across` is the sine. Rounding can carry the cosine just past 1, so the max keeps
    // the square root away from a negative number.
    const float upright = std::abs(axis.y);
    const float across = std::sqrt(std::max(0.0f, 1.0f - upright * upright));
    float half = 0.0f;
    float bound = 0.0f;
    if (shape == "box" || shape == "plane") {
        const json& size = part["size"];
        const Vector3 halfSize =
            shape == "box" ? 0.5f * ToVector(size)
                           : 0.5f * Vector3(size[0].get<float>(), 0.0f, size[1].get<float>());
        // The three low bits of `corner` choose the signs of x, y and z: corner 5 is binary 101
        // and gives (1, -1, 1). The corners are symmetric about the centre, so the highest one
        // also tells how far the lowest lies below. A plane has no thickness, so its corners
        // coincide in pairs.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            half = std::max(half, (rotation * (sign * halfSize)).y);
        }
        bound = glm::length(halfSize);
    } else if (shape == "sphere") {
        half = bound = part["radius"].get<float>();
    } else if (shape == "cylinder") {
        const float radius = part["radius"].get<float>();
        const float height = part["height"].get<float>();
        // The axis contributes half the height and the end disc its radius, each scaled by the
        // tilt. With radius 0.1 and height 1 this gives 0.5 standing, 0.1 lying and about 0.48
        // when tilted by 30 degrees.
        half = upright * height / 2 + across * radius;
        bound = std::hypot(radius, height / 2);
    } else if (shape == "capsule") {
        const float radius = part["radius"].get<float>();
        // A capsule is a line segment thickened by its radius. The segment's half length shrinks
        // with the tilt while the round end always adds a full radius: height 0.6 and radius 0.1
        // give 0.3 standing and 0.1 lying.
        half = upright * (part["height"].get<float>() / 2 - radius) + radius;
        bound = part["height"].get<float>() / 2;
    } else if (shape == "torus") {
        // The ring's axis is taken to be local up, so an untilted torus lies flat and rises only
        // by its tube. With radius 0.3 and tube 0.05 that is 0.05 flat and 0.35 on edge.
        half = across * part["radius"].get<float>() + part["tube"].get<float>();
        bound = part["radius"].get<float>() + part["tube"].get<float>();
    }
    extent.low = std::min(extent.low, center.y - half);
    extent.high = std::max(extent.high, center.y + half);
    // Distance to the centre plus the part's own bounding radius is never less than the true
    // furthest point, so the reach may be overstated but not understated.
    extent.reach = std::max(extent.reach, glm::length(center) + bound);
}

std::map<std::string, json> ShippedModels() {
    std::map<std::string, json> models;
    for (const auto& entry : std::filesystem::directory_iterator(ContentDir + "/models")) {
        if (entry.path().extension() == ".json") {
            // Keyed by the file name without its extension, which is also how person templates
            // refer to a model.
            models[entry.path().stem().string()] = ReadJson(entry.path());
        }
    }
    return models;
}

// Template files whose root carries a PersonRig.
std::map<std::string, json> ShippedPeople() {
    std::map<std::string, json> people;
    for (const auto& entry : std::filesystem::directory_iterator(ContentDir + "/templates")) {
        const json root = ReadJson(entry.path());
        // Only the root's components are searched. A template that merely contains a rigged person
        // further down does not count as one, and a root without components is skipped through the
        // empty default.
        for (const json& component : root.value("components", json::array())) {
            if (component.value("type", "") == "PersonRig") {
                people[entry.path().stem().string()] = root;
            }
        }
    }
    return people;
}

// Models drawn by `node` and its children, with where each sits at rest.
void CollectMeshes(const json& node, const Matrix4& parent,
                   std::vector<std::pair<std::string, Matrix4>>& meshes) {
    // The parent's placement is applied last, so offsets add up along the hierarchy. In the Body
    // template a shin ends up at 0.82 + 0 - 0.38 = 0.44 above the root. Missing positions and
    // rotations count as zero.
    const Matrix4 placement =
        parent * glm::translate(Matrix4(1.0f), ToVector(node.value("position", json()))) *
        glm::mat4_cast(Quat::Euler(ToVector(node.value("rotation", json()))));
    for (const json& component : node.value("components", json::array())) {
        if (component.value("type", "") == "MeshRenderer") {
            meshes.emplace_back(component.value("model", ""), placement);
        }
    }
    for (const json& child : node.value("children", json::array())) {
        CollectMeshes(child, placement, meshes);
    }
}

TEST(ShippedModelsTest, EveryModelIsWellFormedAndStandsOnItsOrigin) {
    const auto models = ShippedModels();
    ASSERT_FALSE(models.empty());
    // Models drawn by the people are placed relative to a joint, not a floor, so their names are
    // gathered first to exempt them from the floor check below.
    std::set<std::string> personParts;
    for (const auto& [name, root] : ShippedPeople()) {
        std::vector<std::pair<std::string, Matrix4>> meshes;
        CollectMeshes(root, Matrix4(1.0f), meshes);
        for (const auto& [model, placement] : meshes) {
            personParts.insert(model);
        }
    }
    for (const auto& [name, root] : models) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(root.is_object() && root.contains("parts") && root["parts"].is_array())
            << "a model file is {\"parts\": [...]} (is it valid JSON?)";
        const json& parts = root["parts"];
        EXPECT_FALSE(parts.empty());
        EXPECT_LE(parts.size(), 40u) << "one draw per model: keep it light";
        Extent extent;
        bool wellFormed = true;
        for (const char* list : {"parts", "farParts", "shadowParts"}) {
            // The far and shadow lists are optional. "parts" has already been asserted, so for
            // that list this never skips.
            if (!root.contains(list)) {
                continue;
            }
            for (size_t index = 0; index < root[list].size(); ++index) {
                const std::string problem = CheckPart(root[list][index]);
                EXPECT_EQ(problem, "") << list << "[" << index << "]";
                // Accumulates instead of stopping, so one run reports each faulty part of the
                // model.
                wellFormed &= problem.empty();
            }
        }
        // AddPart reads its keys without checking them, so a model with a faulty part is not
        // measured. The loop still goes on to the next model.
        if (!wellFormed) {
            continue;
        }
        std::vector<std::string> errors;
        // CheckPart is this file's own reading of the format. Passing the same JSON through the
        // engine's parser shows that the two agree on it.
        EXPECT_NE(Model::Parse(name, name + ".json", root.dump(), errors), nullptr);
        EXPECT_EQ(errors, std::vector<std::string>{}) << "the renderer reads it as written";
        for (const json& part : parts) {
            AddPart(part, Matrix4(1.0f), extent);
        }
        EXPECT_LT(extent.reach, 4.0f) << "every part lies within 4 m of the origin";
        // Floor pieces are built downwards from the origin so that things standing at height 0
        // rest on them. Their top is what has to be at zero, where other models are measured by
        // their lowest point.
        if (name.starts_with("Floor")) {
            EXPECT_NEAR(extent.high, 0.0f, 0.02f) << "a floor piece's top is the floor";
        } else if (!personParts.contains(name)) {
            // A door leaf may clear the floor by a little.
            EXPECT_GE(extent.low, -0.01f) << "the origin is where it touches the floor";
            EXPECT_LE(extent.low, 0.03f) << "the origin is where it touches the floor";
        }
    }
}

TEST(ShippedModelsTest, CarriedItemsHaveTheHeightsTheirStacksAreSpacedFor) {
    const auto models = ShippedModels();
    struct Item {
        const char* name;
        float height;  // world units
    };
    for (const Item& item : {Item{"Burger", 0.3f}, Item{"Donut", 0.12f}, Item{"TrashBag", 0.18f},
                             Item{"Package", 0.28f}, Item{"MoneyNote", 0.02f}}) {
        SCOPED_TRACE(item.name);
        ASSERT_TRUE(models.contains(item.name));
        Extent extent;
        for (const json& part : models.at(item.name)["parts"]) {
            AddPart(part, Matrix4(1.0f), extent);
        }
        // Only the difference counts, so where the item's origin lies does not affect this check.
        EXPECT_NEAR(extent.high - extent.low, item.height, 0.03f);
    }
}

TEST(ShippedModelsTest, EveryPersonStandsOnTheFloorAtAPersonsHeight) {
    const auto models = ShippedModels();
    const auto people = ShippedPeople();
    ASSERT_GE(people.size(), 6u) << "the player, the employee and four customers";
    for (const auto& [name, root] : people) {
        SCOPED_TRACE(name);
        std::vector<std::pair<std::string, Matrix4>> meshes;
        CollectMeshes(root, Matrix4(1.0f), meshes);
        // A lower bound, because a template may draw more than its limbs, such as something worn.
        EXPECT_GE(meshes.size(), 8u) << "torso, head, two arms, two legs, two shins";
        Extent extent;
        for (const auto& [model, placement] : meshes) {
            // Checked before at(), which would throw for an unknown name and lose the message
            // saying which model is absent.
            ASSERT_TRUE(models.contains(model)) << "no model '" << model << "'";
            for (const json& part : models.at(model)["parts"]) {
                AddPart(part, placement, extent);
            }
        }
        EXPECT_NEAR(extent.low, 0.0f, 0.01f) << "soles on the floor";
        EXPECT_GT(extent.high, 1.6f);
        EXPECT_LT(extent.high, 2.1f);
    }
}

class ShippedPeopleTest : public testing_support::EngineFixture {};

TEST_F(ShippedPeopleTest, EveryPersonTemplateLoadsAndWalks) {
    // Asked of the registry at run time, so the test reports itself as skipped where that
    // component is not registered.
    if (ComponentRegistry::Find("MeshRenderer") == nullptr) {
        GTEST_SKIP()
            << "MeshRenderer is not in this build yet, so the person templates cannot load";
    }
    // Replaces the fixture's content library with one over the shipped directory. It has to happen
    // before SetController and FindTemplate, so that both names refer to shipped files.
    content = std::make_unique<ContentLibrary>(STACKSERVE_CONTENT_DIR);
    ASSERT_TRUE(content->LoadBuildList());
    for (const auto& [name, root] : ShippedPeople()) {
        SCOPED_TRACE(name);
        // A fresh capture for each person, so logged lines are reported under the template that
        // caused them.
        LogCapture log;
        SceneObject& character = SceneObject::Create("Character");
        // The Animator sits on the parent and the rig on the body below it, so the walk shows only
        // if the rig searches upwards. Each template is driven by the same controller, whichever
        // person it describes.
        auto& animator = character.AddComponent<Animator>();
        animator.SetController("Customer");
        SceneObject* body = Instantiate(content->FindTemplate(name), &character);
        ASSERT_NE(body, nullptr);
        PersonRig* rig = body->GetComponent<PersonRig>();
        ASSERT_NE(rig, nullptr);
        for (PersonLimb limb : AllLimbs) {
            ASSERT_NE(rig->Limb(limb), nullptr) << "limb " << static_cast<int>(limb);
        }
        const Person walker{&character, &animator, rig};
        animator.SetBool("IsMoving", true);
        StepFrames(20);
        EXPECT_GT(std::abs(walker.Lean(PersonLimb::LeftLeg)), 3.0f) << "found the animator above";
        // Any line logged while loading or walking counts as a failure. ADD_FAILURE does not end
        // the test, so they are all listed.
        for (const LogLine& line : log.Lines()) {
            ADD_FAILURE() << line.text;
        }
        Destroy(character);
        StepFrames(1);
    }
}

}  // namespace

// Without a hand goal the rig leaves its pose to the first read; what any read then sees, on a
// limb or on something worn under one, is the pose written in the late update, and a frame
// reaching for a goal is posed at once.
TEST_F(PersonRigTest, PoseLeftForLaterReadsAsWrittenInTheLateUpdate) {
    auto wearHat = [](const Person& who) {
        // The hat is a child of the head and is not known to the rig. Reading its world matrix
        // must therefore bring in the head's pending pose through the hierarchy.
        SceneObject& hat = SceneObject::Create("Hat", &who.Limb(PersonLimb::Head));
        hat.GetTransform().SetLocalPosition(Vector3(0.0f, 0.3f, 0.1f));
        return &hat;
    };
    SceneObject* hat = wearHat(person);
    SceneObject* twinHat = wearHat(twin);
    person.animator->SetBool("IsMoving", true);
    twin.animator->SetBool("IsMoving", true);
    for (int frame = 1; frame <= 40; ++frame) {
        StepFrames(1);
        // Asked before anything on the person is read in this frame, since a read would settle the
        // pose and clear the flag.
        EXPECT_TRUE(person.Limb(PersonLimb::Head).GetTransform().HasDeferredPose());
        // The twin is read every frame, the person only now and then.
        for (PersonLimb limb : AllLimbs) {
            // The returned matrix is dropped on purpose; the read itself is what makes the twin's
            // pose get written in this frame.
            twin.Limb(limb).GetTransform().LocalToWorldMatrix();
        }
        twinHat->GetTransform().LocalToWorldMatrix();
        // The person is read at frames 7, 14, 21, 28 and 35 only. In between, several poses in a
        // row go unread, and skipping them must not change what a later read sees.
        if (frame % 7 != 0) {
            continue;
        }
        SCOPED_TRACE(frame);
        // Column 3 of the matrix is the hat's world position. Bringing it into the root's frame
        // makes it comparable with the twin's, and the small tolerance absorbs the rounding of two
        // different root transforms.
        const Vector3 worn(person.root->GetTransform().InverseTransformPoint(
            Vector3(hat->GetTransform().LocalToWorldMatrix()[3])));
        const Vector3 twinWorn(twin.root->GetTransform().InverseTransformPoint(
            Vector3(twinHat->GetTransform().LocalToWorldMatrix()[3])));
        EXPECT_NEAR(glm::distance(worn, twinWorn), 0.0f, 1e-5f);
        for (PersonLimb limb : AllLimbs) {
            // Local values do not pass through the roots, so the match has to be exact here: a
            // late write must yield the very same numbers as an immediate one.
            EXPECT_EQ(person.Limb(limb).GetTransform().LocalRotation(),
                      twin.Limb(limb).GetTransform().LocalRotation());
            EXPECT_EQ(person.Limb(limb).GetTransform().LocalPosition(),
                      twin.Limb(limb).GetTransform().LocalPosition());
        }
    }
    // The weight alone, without a goal position, is enough to make the rig pose at once on the
    // next frame.
    person.animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
    StepFrames(1);
    EXPECT_FALSE(person.Limb(PersonLimb::Head).GetTransform().HasDeferredPose());
}

// A rig that goes away with its pose still unwritten writes it first and leaves nothing behind
// on the limbs: they read (and the twin's still match) after the rig is gone.
TEST_F(PersonRigTest, RigRemovedWithAPoseLeftForLaterWritesItAndLetsTheLimbsGo) {
    person.animator->SetBool("IsMoving", true);
    twin.animator->SetBool("IsMoving", true);
    StepFrames(10);
    // Without a pending pose at this point the removal below would have nothing to write and the
    // test would prove nothing.
    ASSERT_TRUE(person.Limb(PersonLimb::LeftLeg).GetTransform().HasDeferredPose());
    // Held directly because person.Limb() goes through the rig, which must not be used once it is
    // destroyed.
    SceneObject& leg = person.Limb(PersonLimb::LeftLeg);
    Destroy(*person.rig);
    StepFrames(1);  // the twin is posed once more; the person's legs keep the last pose
    EXPECT_FALSE(leg.GetTransform().HasDeferredPose());
    // The template gives the leg no rotation, so its rest is the identity (the constructor takes w
    // first). Anything else shows that the pending walk pose was written before the rig went away.
    EXPECT_NE(leg.GetTransform().LocalRotation(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // Now the limbs go as well. Stepping on and reading the twin shows that the remaining rig
    // still poses its own body.
    Destroy(*person.root);
    StepFrames(2);
    EXPECT_NE(twin.Limb(PersonLimb::LeftLeg).GetTransform().LocalRotation(),
              Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}
