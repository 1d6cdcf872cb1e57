// Scenario scripts: every step and condition form parses to what the runner needs, and a bad
// line is refused with the file and line named, every bad line at once.
#include <gtest/gtest.h>

#include <string>

#include "game/autoplay/ScenarioScript.h"

namespace {

using game::ScenarioCompare;
using game::ScenarioStepKind;
using game::ScenarioSubject;

// One script holds every step form, so each form is checked by its index in the parsed list, and a
// form added in the middle shifts all the checks after it.
TEST(ScenarioScriptTest, ParsesEveryStepWithCommentsAndBlankLinesSkipped) {
    // The second walk puts a space inside its path and the first puts spaces and a comment after
    // it, so a path can be cut neither at its first space nor at the line's end.
    const game::ScenarioParse parsed = game::ParseScenario(
        "# a comment\n"
        "\n"
        "walk CounterArea/PayPoint   # trailing comment\n"
        "walk Main Camera within 5\n"
        "hold up-left 2.5\n"
        "hold 90 1\n"
        "tap Canvas/UpgradeButton\n"
        "press Submit\n"
        "wait 3\n"
        "wait until purchases >= 2 within 20\n"
        "money 250\n"
        "load Restaurant02\n"
        "load 1\n"
        "expect money 925\n",
        "a.scn");
    ASSERT_TRUE(parsed.script) << parsed.error;
    const auto& steps = parsed.script->steps;
    // Fourteen lines go in and twelve steps come out: the comment and the blank line leave no
    // empty step behind.
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].target, "CounterArea/PayPoint");
    // A walk without `within` takes the default limit; the next one replaces it with its own 5
    // seconds. Both end up in `seconds`, the field that gives a hold its length.
    EXPECT_EQ(steps[0].seconds, game::ScenarioScript::DefaultWalkSeconds);
    EXPECT_EQ(steps[1].target, "Main Camera");
    EXPECT_EQ(steps[1].seconds, 5.0);
    EXPECT_EQ(steps[2].kind, ScenarioStepKind::Hold);
    // Directions are unit vectors with x to the right and y up, so a diagonal has 0.7071 (1 / √2)
    // on each axis rather than 1, and up-left has a negative x.
    EXPECT_NEAR(steps[2].direction.x, -0.7071f, 1e-3f);
    EXPECT_NEAR(steps[2].direction.y, 0.7071f, 1e-3f);
    EXPECT_EQ(steps[2].seconds, 2.5);
    EXPECT_NEAR(steps[3].direction.x, 1.0f, 1e-5f);  // degrees run clockwise from up
    EXPECT_NEAR(steps[3].direction.y, 0.0f, 1e-5f);
    EXPECT_EQ(steps[4].kind, ScenarioStepKind::Tap);
    EXPECT_EQ(steps[5].kind, ScenarioStepKind::Press);
    EXPECT_EQ(steps[6].kind, ScenarioStepKind::Wait);
    EXPECT_EQ(steps[7].kind, ScenarioStepKind::WaitUntil);
    EXPECT_EQ(steps[7].condition.compare, ScenarioCompare::GreaterOrEqual);
    EXPECT_EQ(steps[7].condition.value, 2);
    EXPECT_EQ(steps[7].seconds, 20.0);
    EXPECT_EQ(steps[8].amount, 250);
    // A scene given by name keeps -1 as its index and carries the name in `target`; the `load 1`
    // after it fills the index instead. The -1 tells the two forms apart, as 0 could be a build
    // index.
    EXPECT_EQ(steps[9].sceneIndex, -1);
    EXPECT_EQ(steps[9].target, "Restaurant02");
    EXPECT_EQ(steps[10].sceneIndex, 1);
    // No comparison was written before 925, and a missing one means equal.
    EXPECT_EQ(steps[11].condition.compare, ScenarioCompare::Equal);
    EXPECT_TRUE(parsed.script->usesDebug);  // the money line
}

TEST(ScenarioScriptTest, ConditionsReadTheirSubjectArgumentComparisonAndValue) {
    // A condition compares either a number or a text: scene and log fill `text` and leave `value`
    // at 0, the others do the reverse. `argument` is filled just for the subjects that need to say
    // which upgrade or object they mean.
    struct Case {
        const char* line;
        ScenarioSubject subject;
        const char* argument;
        ScenarioCompare compare;
        int64_t value;
        const char* text;
    };
    // True and yes become 1, false becomes 0. The path with "Table 1" in it shows that a number
    // inside a path is not taken for the value: the path runs on to the comparison. Log text is
    // the rest of the line, with or without quotes, and loses the quotes.
    const Case cases[] = {
        {"expect money < 10", ScenarioSubject::Money, "", ScenarioCompare::Less, 10, ""},
        {"expect upgrade PlayerSpeed 1", ScenarioSubject::Upgrade, "PlayerSpeed",
         ScenarioCompare::Equal, 1, ""},
        {"expect count Dining/Table 1/TrashPile != 0", ScenarioSubject::Count,
         "Dining/Table 1/TrashPile", ScenarioCompare::NotEqual, 0, ""},
        {"expect active CounterArea/Counter false", ScenarioSubject::Active, "CounterArea/Counter",
         ScenarioCompare::Equal, 0, ""},
        {"expect active CounterArea/Counter == yes", ScenarioSubject::Active, "CounterArea/Counter",
         ScenarioCompare::Equal, 1, ""},
        {"expect served > 1", ScenarioSubject::Served, "", ScenarioCompare::Greater, 1, ""},
        {"expect carrying <= 5", ScenarioSubject::Carrying, "", ScenarioCompare::LessOrEqual, 5,
         ""},
        {"expect scene != Loading", ScenarioSubject::Scene, "", ScenarioCompare::NotEqual, 0,
         "Loading"},
        {"expect log \"Autoplay: gave up\"", ScenarioSubject::Log, "", ScenarioCompare::Equal, 0,
         "Autoplay: gave up"},
        {"expect log Saved Restaurant01", ScenarioSubject::Log, "", ScenarioCompare::Equal, 0,
         "Saved Restaurant01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const game::ScenarioParse parsed = game::ParseScenario(c.line, "c.scn");
        // The script is dereferenced below, so a line that fails to parse must end the test here;
        // the trace above names the line.
        ASSERT_TRUE(parsed.script) << parsed.error;
        const game::ScenarioCondition& condition = parsed.script->steps[0].condition;
        EXPECT_EQ(condition.subject, c.subject);
        EXPECT_EQ(condition.argument, c.argument);
        EXPECT_EQ(condition.compare, c.compare);
        EXPECT_EQ(condition.value, c.value);
        EXPECT_EQ(condition.text, c.text);
    }
}

TEST(ScenarioScriptTest, MalformedLinesAreRefusedNamingFileAndEveryBadLine) {
    struct Case {
        const char* line;
        const char* why;  // a fragment of the message
    };
    // Some lines fail for a less obvious reason: in `expect count 3` the 3 is read as the value,
    // which leaves no path, and a negative `within` gets the same message as one with no number.
    const Case cases[] = {
        {"jump 3", "unknown step 'jump'"},
        {"walk", "'walk' needs the path"},
        {"walk Kitchen/TrashBin within", "'within' must end the line"},
        {"walk Kitchen/TrashBin within -1", "'within' must end the line"},
        {"hold sideways 2", "'hold' needs a direction"},
        {"hold up", "'hold' needs a direction"},
        {"wait soon", "'wait' needs seconds"},
        {"wait 1e9", "'wait' needs seconds"},
        {"wait until", "a condition needs a subject"},
        {"money -5", "'money' needs the balance"},
        {"money lots", "'money' needs the balance"},
        {"load", "'load' needs a build index"},
        {"expect wealth 5", "unknown subject 'wealth'"},
        {"expect money", "needs a value"},
        {"expect money 12.5", "'12.5' is not a whole number"},
        {"expect money >= 1 2", "takes a comparison and a value"},
        {"expect upgrade Speed 1", "unknown upgrade 'Speed'"},
        {"expect count 3", "needs an object path"},
        {"expect active Counter maybe", "compares with true or false"},
        {"expect scene > Restaurant01", "compares only with == or !="},
        {"expect log", "'log' needs the text"},
        {"press", "'press' needs one button name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("wait 1\n") + c.line + "\n";
        const game::ScenarioParse parsed = game::ParseScenario(text, "bad.scn");
        EXPECT_FALSE(parsed.script);
        EXPECT_NE(parsed.error.find("bad.scn:2: "), std::string::npos) << parsed.error;
        EXPECT_NE(parsed.error.find(c.why), std::string::npos) << parsed.error;
    }
    // Bad lines on both sides of a good one: parsing has to go on after the first error and gather
    // both messages into the one error text.
    const game::ScenarioParse several = game::ParseScenario("jump\nwait 1\nfly\n", "two.scn");
    EXPECT_NE(several.error.find("two.scn:1: "), std::string::npos);
    EXPECT_NE(several.error.find("two.scn:3: "), std::string::npos);
}

TEST(ScenarioScriptTest, AScriptWithoutStepsOrAFileThatCannotBeReadIsRefused) {
    // No line here is wrong in itself; the script is refused because nothing is left to run.
    EXPECT_NE(game::ParseScenario("# only a comment\n\n", "empty.scn").error.find("no steps"),
              std::string::npos);
    // A file that cannot be read comes back as the same result type as a bad script, so a caller
    // has one error path for both.
    const game::ScenarioParse missing = game::LoadScenario("/nonexistent/none.scn");
    EXPECT_FALSE(missing.script);
    EXPECT_NE(missing.error.find("/nonexistent/none.scn: the scenario script cannot be read"),
              std::string::npos);
}

TEST(ScenarioScriptTest, OnlyTheDebugCheatTurnsDebugOn) {
    // An ordinary button leaves the flag off, so it is the button's name and not the press step
    // that turns it on.
    EXPECT_FALSE(game::ParseScenario("press Submit\n", "s.scn").script->usesDebug);
    EXPECT_TRUE(game::ParseScenario("press DebugMoney\n", "s.scn").script->usesDebug);
}

}  // namespace
