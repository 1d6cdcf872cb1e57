// The character screen as shipped, over the first restaurant: owning, unlocking by a reward,
// selecting, the player wearing the choice, and what the screen makes of bad stored values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/UiButton.h"
#include "game/ads/Admob.h"
#include "game/ui/load_Char.h"
#include "game/ui/selection_char.h"
#include "tests/support/EngineFixture.h"

using engine::LogLevel;
using game::selection_char;

namespace {

// Runs the character screen against the shipped restaurant, then against small scenes written by
// the tests. Open creates the screen from its template, Tap presses its buttons, and Looks
// condenses the screen and the player's models into one word per character for comparison.
// Ownership, the selected index and the requested character pass through the settings store, so
// tests seed it to imitate earlier runs. Selecting updates the screen at once, while the player's
// model follows on the next frame. The last groups cover which screen is live across scenes and
// the errors raised by faulty character lists.
constexpr int CharacterCount = 4;
// The order must match the screen's `characterMesh`, because Looks pairs the two by index.
const char* const PlayerModels[CharacterCount] = {"Player/Body", "Player/BodyCourier",
                                                  "Player/BodySporty", "Player/BodyRanger"};

class CharacterScreenTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Stops SetUp when loading fails, as a fatal failure inside a called function would
        // otherwise end just that function.
        ASSERT_NO_FATAL_FAILURE(LoadShippedScene("Restaurant01"));
        StepFrames(2);
    }
    void TearDown() override {
        // Both are static and outlive a test. A request set by a test may hold a reference to its
        // local screen, so it is dropped before the scene is torn down.
        selection_char::SetRewardedAdRequest(nullptr);
        game::Admob::instance = nullptr;
        EngineFixture::TearDown();
    }
    engine::SettingsStore& Store() { return engine::SettingsStore::Shared(); }
    // Opens the screen as the restaurant's characters button does, and lets it start.
    selection_char& Open() {
        // The copy goes under the Canvas of the loaded scene, and a frame runs before the
        // reference is handed out. That reference holds until the screen's object is destroyed.
        engine::TemplateRef screen = shipped->FindTemplate("CharacterScreen");
        EXPECT_TRUE(screen);
        engine::SceneObject* copy = engine::Instantiate(screen, &Object("Canvas"));
        StepFrames(1);
        return *copy->GetComponent<selection_char>();
    }
    static bool Shown(const engine::ObjectRef& object) {
        // An unset reference counts as not shown, and a hidden parent hides the object too.
        return object && object->ActiveInHierarchy();
    }
    // What the screen and the player show for each character, as one word a character:
    // L lock, T tick, S select button, G get button, P preview, M the player's model.
    std::vector<std::string> Looks(const selection_char& screen) {
        // Letters are added in the fixed order L, T, S, G, P, M. "TSPM" is thus an owned character
        // that is selected, previewed and worn, and "LG" a locked one that can be had.
        std::vector<std::string> looks;
        for (size_t i = 0; i < screen.characterMesh.size(); ++i) {
            const game::Character_Mesh& c = screen.characterMesh[i];
            std::string look;
            look += Shown(c.Lock) ? "L" : "";
            look += Shown(c.tic) ? "T" : "";
            look += Shown(c.select_Buttn) ? "S" : "";
            look += Shown(c.unlock_Buttn) ? "G" : "";
            look += Shown(screen.Chars[i]) ? "P" : "";
            look += Object(PlayerModels[i]).ActiveInHierarchy() ? "M" : "";
            looks.push_back(look);
        }
        return looks;
    }
    void Tap(const game::Character_Mesh& character, bool getButton) {
        engine::SceneObject* button =
            getButton ? character.unlock_Buttn.Get() : character.select_Buttn.Get();
        ASSERT_NE(button, nullptr);
        // Goes through the button itself, so the link from button to screen is tested along with
        // the screen's method.
        EXPECT_TRUE(button->GetComponent<engine::UiButton>()->Click());
    }
};

// Character 0 is owned without any stored value and its key "100" is then written. The others must
// leave no key at all, not even a 0.
TEST_F(CharacterScreenTest, FirstRunOwnsAndSelectsOnlyTheFirstCharacter) {
    engine::LogCapture log;
    selection_char& screen = Open();
    ASSERT_EQ(screen.characterMesh.size(), static_cast<size_t>(CharacterCount));
    EXPECT_EQ(Looks(screen), (std::vector<std::string>{"TSPM", "LG", "LG", "LG"}));
    EXPECT_EQ(Store().GetInt("100", 0), 1);
    for (const char* other : {"101", "102", "103"}) {
        EXPECT_FALSE(Store().HasKey(other)) << other;
    }
    EXPECT_EQ(log.Count(LogLevel::Info, "index 123 0"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "index 666 0"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "index  0"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "selection_char"), 0);
}

TEST_F(CharacterScreenTest, RewardUnlocksAndSelectsAtOnceAndThePlayerWearsItFromTheNextFrame) {
    engine::SceneObject& service = engine::SceneObject::Create("Ads");
    service.SetActive(false);  // its network stays out of this test; only the field is read
    game::Admob::instance = &service.AddComponent<game::Admob>();
    selection_char& screen = Open();

    // The tap just records the request: the character's index in "ID" and the kind of reward.
    // Nothing is unlocked until Get_Buttn runs.
    Tap(screen.characterMesh[2], true);  // no advert service runs: nothing is shown
    EXPECT_EQ(Store().GetInt("ID", -1), 2);
    EXPECT_EQ(game::Admob::instance->rewardType, "charreward");
    EXPECT_EQ(Looks(screen), (std::vector<std::string>{"TSPM", "LG", "LG", "LG"}));

    engine::LogCapture log;
    // Reads "ID" back, finds character 2 and its key "102", stores the ownership and selects it in
    // the same call.
    screen.Get_Buttn();  // the advert services, once it was watched
    EXPECT_EQ(log.Count(LogLevel::Info, "x  id 0  102"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, " FGH    100"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "index 456 2"), 1);
    EXPECT_EQ(Store().GetInt("102", 0), 1);
    EXPECT_EQ(Store().GetInt("index", -1), 2);
    // "SM" for the first character means its tick and preview are gone while the player still
    // wears its model. One frame later the M has moved to the third.
    EXPECT_EQ(Looks(screen), (std::vector<std::string>{"SM", "LG", "TSP", "LG"}))
        << "the screen at once, the player still in the old model";
    StepFrames(1);
    EXPECT_EQ(Looks(screen), (std::vector<std::string>{"S", "LG", "TSPM", "LG"}));
    EXPECT_FALSE(screen.characterMesh[2].isLocked);
}

TEST_F(CharacterScreenTest, RewardForAnOwnedCharacterChangesNothingButTheTwoLogLines) {
    Store().SetInt("101", 1);
    selection_char& screen = Open();
    // Plays the part of a tap on the get button for character 1, which is already owned through
    // key "101".
    Store().SetInt("ID", 1);
    const std::vector<std::string> before = Looks(screen);
    engine::LogCapture log;
    screen.Get_Buttn();
    StepFrames(1);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "x  id 1  101");
    EXPECT_EQ(log.Lines()[1].text, " FGH    100");
    EXPECT_EQ(Looks(screen), before);
    // The default of -1 shows that "index" was not written, so an owned character is not selected
    // by a second reward.
    EXPECT_EQ(Store().GetInt("index", -1), -1);
}

TEST_F(CharacterScreenTest, ACharacterOwnedInAnEarlierRunIsSelectableFromTheStart) {
    Store().SetInt("103", 1);  // unlocked before the restart; the template says locked
    selection_char& screen = Open();
    // "S" alone is an owned character that is neither selected nor worn: the stored key outweighs
    // the template's lock.
    EXPECT_EQ(Looks(screen), (std::vector<std::string>{"TSPM", "LG", "LG", "S"}));
    engine::LogCapture log;
    Tap(screen.characterMesh[3], false);
    StepFrames(1);
    EXPECT_EQ(log.Count(LogLevel::Info, "index 889 3"), 1);
    EXPECT_EQ(Looks(screen), (std::vector<std::string>{"S", "LG", "LG", "TSPM"}));
}

// Ownership is stored after the screen has opened and the lock is set by hand, so the two
// disagree. Select_Buttn is called directly because the select button of a locked character is
// hidden. A refusal leaves no log line and no stored index.
TEST_F(CharacterScreenTest, ALockedCharacterIsRefusedEvenWhenOwned) {
    selection_char& screen = Open();
    Store().SetInt("101", 1);
    screen.characterMesh[1].isLocked = true;
    engine::LogCapture log;
    screen.Select_Buttn(1);
    StepFrames(1);
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(Store().GetInt("index", -1), -1);
    EXPECT_EQ(Looks(screen)[0], "TSPM");
}

TEST_F(CharacterScreenTest, TheIdIsStoredBeforeTheAdvertIsAskedForSoAFastRewardUnlocksIt) {
    selection_char& screen = Open();
    Store().SetInt("ID", 0);  // a request made earlier
    // The reward arrives inside the tap, before it returns. Were the id stored after the request,
    // Get_Buttn would read the old 0, find the first character already owned and leave "101"
    // unset.
    selection_char::SetRewardedAdRequest([&screen] { screen.Get_Buttn(); });
    Tap(screen.characterMesh[1], true);
    EXPECT_EQ(Store().GetInt("101", 0), 1);
    StepFrames(1);
    EXPECT_EQ(Looks(screen), (std::vector<std::string>{"S", "TSPM", "LG", "LG"}));
}

TEST_F(CharacterScreenTest, StoredValuesOutsideTheListFallBackToTheFirstCharacter) {
    struct Case {
        int index;
        int id;
    };
    // Valid values run from 0 to 3. The cases take an index far above, below and exactly one past
    // the end, and an id on either side of the range.
    for (const Case c : {Case{7, 0}, Case{-1, 0}, Case{0, 9}, Case{4, -3}}) {
        SCOPED_TRACE("index " + std::to_string(c.index) + ", ID " + std::to_string(c.id));
        Store().SetInt("index", c.index);
        Store().SetInt("ID", c.id);
        // Starts before Open so that warnings given while the screen starts are counted.
        engine::LogCapture log;
        selection_char& screen = Open();
        EXPECT_EQ(screen.Index(), 0);
        // Half a second of frames shows that a bad value is reported once by each reader and not
        // again on every frame.
        StepFrames(30);
        EXPECT_EQ(Looks(screen), (std::vector<std::string>{"TSPM", "LG", "LG", "LG"}));
        // With "ID" read as 0, the logged line names the ownership 1 and the key 100 of the first
        // character.
        screen.Get_Buttn();
        EXPECT_EQ(log.Count(LogLevel::Info, "x  id 1  100"), 1) << "read as the first";
        const int badIndex = c.index != 0 ? 1 : 0;
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "the stored \"index\" is"), 2 * badIndex)
            << "once by the screen, once by the player's models";
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "the stored \"ID\" is"), c.id != 0);
        // The old screen must be gone before the next pass opens its own, since a second screen
        // removes itself while another is live.
        engine::Destroy(screen.Owner());
        StepFrames(1);
    }
}

// Two restaurants in a row, each with its own screen: the second is the live one.
class CharacterScreenAcrossScenesTest : public testing_support::EngineFixture {
protected:
    // A screen of one character on the top-level object `name`.
    static std::string ScreenObject(const std::string& name) {
        // Prefixing each path with the object's name lets two screens share a scene without
        // referring to each other's children.
        const std::string at = name + "/";
        return R"({"name": ")" + name + R"(", "components": [
            {"type": "selection_char", "Chars": [")" +
               at + R"(Preview"],
             "characterMesh": [{"Lock": ")" +
               at + R"(Lock", "tic": ")" + at + R"(Tick",
               "select_Buttn": ")" +
               at + R"(Select", "unlock_Buttn": ")" + at + R"(Get",
               "Charid": 100}]}],
            "children": [{"name": "Preview"}, {"name": "Lock"}, {"name": "Tick"},
                         {"name": "Select"}, {"name": "Get"}]})";
    }
    void SetUp() override {
        EngineFixture::SetUp();
        // The order fixes the scene indices: 0 is "First" and 1 is "Second".
        UseContent({"First", "Second"});
        WriteContent("scenes/First.json", R"({"objects": [)" + ScreenObject("Screen") + "]}");
        WriteContent("scenes/Second.json", R"({"objects": [)" + ScreenObject("Screen") + "]}");
    }
};

TEST_F(CharacterScreenAcrossScenesTest, TheNextRestaurantsScreenIsLiveOnceTheLastOneIsGone) {
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    StepFrames(2);
    ASSERT_NE(selection_char::Instance(), nullptr);
    // Unlike LoadSceneNow, this leaves the change for the end of the frame, so the old screen is
    // still around when it is asked for. Two frames carry the change through.
    runtime->LoadScene(1);  // as the map does: at the end of a frame
    StepFrames(2);
    selection_char* live = selection_char::Instance();
    ASSERT_NE(live, nullptr) << "the new screen removed itself";
    EXPECT_EQ(Object("Screen").GetComponent<selection_char>(), live);
    // Both scenes name their object "Screen", so the owning scene is what tells the new screen
    // from the old one.
    EXPECT_EQ(live->Owner().OwnerScene(), &runtime->ActiveScene());
}

TEST_F(CharacterScreenAcrossScenesTest, ASecondScreenInOneSceneRemovesItselfAndTheFirstStays) {
    // Replaces the file written by SetUp before anything is loaded. A stands ahead of B in the
    // list and is the one expected to stay.
    WriteContent("scenes/First.json",
                 R"({"objects": [)" + ScreenObject("A") + ", " + ScreenObject("B") + "]}");
    engine::LogCapture log;
    ASSERT_TRUE(runtime->LoadSceneNow(0));
    StepFrames(1);
    ASSERT_NE(selection_char::Instance(), nullptr);
    EXPECT_EQ(selection_char::Instance()->Owner().Name(), "A");
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "another character screen is live"), 1);
    // The count shows that B's component is really gone, not merely passed over by Instance.
    EXPECT_EQ(engine::FindObjectsOfType<selection_char>().size(), 1u);
}

class CharacterContentTest : public testing_support::EngineFixture {};

TEST_F(CharacterContentTest, MisalignedOrIncompleteCharacterListsAreContentErrors) {
    // Each record is complete apart from the id under test, so a case yields no errors beyond
    // those it lists.
    auto mesh = [](int id) {
        return R"({"Lock": "Screen/L", "tic": "Screen/L", "select_Buttn": "Screen/Select",
            "unlock_Buttn": "Screen/L", "Charid": )" +
               std::to_string(id) + "}";
    };
    struct Case {
        std::string fields;                 // of the selection_char on "Screen"
        int buttonCharacter;                // of the CharacterButton on "Screen/Select"
        std::vector<std::string> expected;  // the errors, after "<file>: "
    };
    // Each row breaks one rule, and the others hold: in the second, two previews match two records
    // and just the repeated id is wrong. The empty list breaks two, because a button for character
    // 0 has nothing to point to when there are 0 characters.
    const Case cases[] = {
        {R"("Chars": ["Screen/L"], "characterMesh": [)" + mesh(100) + ", " + mesh(101) + "]",
         0,
         {"Screen: selection_char.Chars: lists 1 previews for 2 characterMesh records; give each "
          "character one preview, in the same order"}},
        {R"("Chars": ["Screen/L", "Screen/L"], "characterMesh": [)" + mesh(100) + ", " + mesh(100) +
             "]",
         0,
         {"Screen: selection_char.characterMesh[1].Charid: the id 100 is already used by an "
          "earlier character; each character needs its own id (its ownership key)"}},
        {R"("Chars": [], "characterMesh": [])",
         0,
         {"Screen: selection_char.characterMesh: empty: list one record per character; the "
          "first is always owned",
          "Screen/Select: CharacterButton.character: is 0, but the screen lists 0 characters; "
          "use an index of its characterMesh"}},
        {R"("Chars": ["Screen/L"], "characterMesh": [)" + mesh(100) + "]",
         1,
         {"Screen/Select: CharacterButton.character: is 1, but the screen lists 1 characters; "
          "use an index of its characterMesh"}},
    };
    for (const Case& c : cases) {
        UseContent({"Screen"});
        WriteContent(
            "scenes/Screen.json",
            R"({"objects": [{"name": "Screen", "components": [{"type": "selection_char", )" +
                c.fields + R"(}], "children": [{"name": "L"}, {"name": "Select",
                "components": [{"type": "UiRect"}, {"type": "UiButton"},
                               {"type": "CharacterButton", "action": "Get", "character": )" +
                std::to_string(c.buttonCharacter) + "}]}]}]}");
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.expected[0];
        std::vector<std::string> expected;
        for (const std::string& error : c.expected) {
            expected.push_back(contentDir.Path() + "/scenes/Screen.json: " + error);
        }
        // Compares the whole list, so an extra error, a missing one or a different order fails the
        // test.
        EXPECT_EQ(content->LastErrors(), expected);
    }
}

}  // namespace
