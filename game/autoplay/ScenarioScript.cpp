/*
 * Turns the text of a scenario script into a list of typed steps, or into messages saying what is
 * wrong with it. LoadScenario reads the file whole and hands it to ParseScenario, which strips
 * comments, splits each line into words and has ParseStep fill one step; `expect` and `wait until`
 * lines go on to ParseCondition. Those two report a malformed line by returning false with the
 * reason in `why`, and ParseScenario puts the file and line in front of it. Object paths and scene
 * names are kept as plain text without a lookup, while upgrade names are checked against
 * UpgradeNames.
 */
#include "game/autoplay/ScenarioScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "game/core/Upgrade.h"

namespace game {

namespace {

// Splits on runs of whitespace, so indentation, tabs and the '\r' of a Windows line ending all
// vanish. A blank line gives an empty vector.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream stream{std::string(line)};
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Joins the words in [from, to) with single spaces; an empty range gives "", which callers use to
// detect a missing argument. Since SplitWords dropped the original spacing, a path or log text
// written with two spaces in a row comes back with one.
std::string Join(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string joined;
    for (size_t index = from; index < to; ++index) {
        joined += (index > from ? " " : "") + words[index];
    }
    return joined;
}

// The whole word must be consumed, so "12x" and "1.5" fail, as does a number too large for
// int64_t. A minus sign is accepted, so callers that need 0 or more check that themselves.
bool ParseWhole(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out);
    return !text.empty() && error == std::errc() && at == end;
}

bool ParseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out);
    // from_chars also reads "inf" and "nan" as doubles, hence the finite check beside the range.
    return !text.empty() && error == std::errc() && at == end && std::isfinite(out) && out >= 0.0 &&
           out <= ScenarioScript::MaxSeconds;
}

std::optional<ScenarioCompare> ParseCompare(std::string_view word) {
    if (word == "==" || word == "=") {
        return ScenarioCompare::Equal;
    }
    if (word == "!=") {
        return ScenarioCompare::NotEqual;
    }
    if (word == "<") {
        return ScenarioCompare::Less;
    }
    if (word == "<=") {
        return ScenarioCompare::LessOrEqual;
    }
    if (word == ">") {
        return ScenarioCompare::Greater;
    }
    if (word == ">=") {
        return ScenarioCompare::GreaterOrEqual;
    }
    return std::nullopt;
}

// The inverse of ParseCompare, except that "=" comes back as "==".
const char* CompareText(ScenarioCompare compare) {
    switch (compare) {
        case ScenarioCompare::Equal:
            return "==";
        case ScenarioCompare::NotEqual:
            return "!=";
        case ScenarioCompare::Less:
            return "<";
        case ScenarioCompare::LessOrEqual:
            return "<=";
        case ScenarioCompare::Greater:
            return ">";
        case ScenarioCompare::GreaterOrEqual:
            return ">=";
    }
    return "==";
}

// Screen directions as a player reads them; degrees run clockwise from up.
bool ParseDirection(const std::string& word, engine::Vector2& out) {
    struct Named {
        const char* name;
        float degrees;
    };
    // Names match exactly and in lower case; any other word has to be a number of degrees.
    static constexpr Named Names[] = {
        {"up", 0.0f},     {"up-right", 45.0f},   {"right", 90.0f}, {"down-right", 135.0f},
        {"down", 180.0f}, {"down-left", 225.0f}, {"left", 270.0f}, {"up-left", 315.0f}};
    double degrees = 0.0;
    bool found = false;
    for (const Named& named : Names) {
        if (word == named.name) {
            degrees = named.degrees;
            found = true;
        }
    }
    if (!found) {
        const char* end = word.data() + word.size();
        auto [at, error] = std::from_chars(word.data(), end, degrees);
        if (word.empty() || error != std::errc() || at != end || !std::isfinite(degrees)) {
            return false;
        }
    }
    // The angle is reduced while still a double, so a large one keeps its precision when narrowed
    // to float. fmod keeps the sign, which does no harm: -90 and 270 both point left.
    const float radians = glm::radians(static_cast<float>(std::fmod(degrees, 360.0)));
    // Sine goes to x and cosine to y because the angle runs clockwise from up: 0 gives (0, 1), 90
    // gives (1, 0), and 45 gives about (0.71, 0.71). The result has length 1.
    out = engine::Vector2(std::sin(radians), std::cos(radians));
    return true;
}

// Takes a trailing "within SECONDS" off `words`; false (with `why`) when it is malformed.
bool TakeWithin(std::vector<std::string>& words, double& seconds, std::string& why) {
    const auto within = std::find(words.begin(), words.end(), "within");
    if (within == words.end()) {
        // `seconds` is left alone here, so the default the caller stored beforehand stays in
        // force.
        return true;
    }
    // The first "within" on the line must be the second last word. "walk Counter within 5" passes
    // and leaves "walk Counter"; an object path or log text that itself contains the separate word
    // "within" is rejected.
    if (within + 2 != words.end() || !ParseSeconds(*(within + 1), seconds)) {
        why = "'within' must end the line with a number of seconds, 0 to 86400";
        return false;
    }
    words.erase(within, words.end());
    return true;
}

// A condition from `words` (its first word is the subject). False with `why` when malformed.
bool ParseCondition(const std::vector<std::string>& words, ScenarioCondition& condition,
                    std::string& why) {
    if (words.empty()) {
        why =
            "a condition needs a subject: money, purchases, upgrade, served, customers, "
            "carrying, count, active, scene or log";
        return false;
    }
    const std::string& subject = words[0];
    // Log text is taken before the comparison parsing below, so words such as ">=" or a number in
    // it are plain text to look for.
    if (subject == "log") {
        condition.subject = ScenarioSubject::Log;
        condition.text = Join(words, 1, words.size());
        // One pair of surrounding quotes is optional and removed. The size check keeps a lone '"'
        // from counting as both the opening and the closing quote.
        if (condition.text.size() >= 2 && condition.text.front() == '"' &&
            condition.text.back() == '"') {
            condition.text = condition.text.substr(1, condition.text.size() - 2);
        }
        if (condition.text.empty()) {
            why = "'log' needs the text of the line to look for";
            return false;
        }
        return true;
    }
    // Subject, optional argument words, optional comparison, value.
    struct Kind {
        const char* name;
        ScenarioSubject subject;
        bool takesArgument;
    };
    static constexpr Kind Kinds[] = {{"money", ScenarioSubject::Money, false},
                                     {"purchases", ScenarioSubject::Purchases, false},
                                     {"upgrade", ScenarioSubject::Upgrade, true},
                                     {"served", ScenarioSubject::Served, false},
                                     {"customers", ScenarioSubject::Customers, false},
                                     {"carrying", ScenarioSubject::Carrying, false},
                                     {"count", ScenarioSubject::Count, true},
                                     {"active", ScenarioSubject::Active, true},
                                     {"scene", ScenarioSubject::Scene, false}};
    const Kind* kind = nullptr;
    for (const Kind& candidate : Kinds) {
        if (subject == candidate.name) {
            kind = &candidate;
        }
    }
    if (kind == nullptr) {
        why = "unknown subject '" + subject +
              "': use money, purchases, upgrade, served, customers, carrying, count, active, "
              "scene or log";
        return false;
    }
    condition.subject = kind->subject;
    if (words.size() < 2) {
        why = "'" + subject + "' needs a value to compare with";
        return false;
    }
    // The line is read from its end, because an argument may span several words: the last word is
    // the value and the one before it may be a comparison. "count My Pile >= 3" has valueAt 4 and
    // argumentEnd 3, so the argument is "My Pile"; "count My Pile 3" has both at 3 and the same
    // argument.
    size_t valueAt = words.size() - 1;
    size_t argumentEnd = valueAt;
    // Without a comparison word, condition.compare keeps the value it came in with. Index 1 is the
    // earliest place for one, as in "money >= 100"; with only two words the second is the value.
    if (valueAt >= 2) {
        if (std::optional<ScenarioCompare> compare = ParseCompare(words[valueAt - 1])) {
            condition.compare = *compare;
            argumentEnd = valueAt - 1;
        }
    }
    if (kind->takesArgument) {
        condition.argument = Join(words, 1, argumentEnd);
        // Reached by "count 3" and "count >= 3" alike, since argumentEnd is 1 in both.
        if (condition.argument.empty()) {
            why =
                "'" + subject + "' needs " +
                (kind->subject == ScenarioSubject::Upgrade ? "an upgrade name" : "an object path") +
                " before the value";
            return false;
        }
    } else if (argumentEnd != 1) {
        why = "'" + subject + "' takes a comparison and a value, e.g. '" + subject + " >= 1'";
        return false;
    }
    const std::string& value = words[valueAt];
    if (kind->subject == ScenarioSubject::Upgrade) {
        const auto& names = UpgradeNames();
        if (std::find(names.begin(), names.end(), condition.argument) == names.end()) {
            why = "unknown upgrade '" + condition.argument +
                  "': use PlayerSpeed, PlayerCapacity, Profit, EmployeeAmount, EmployeeSpeed or "
                  "EmployeeCapacity";
            return false;
        }
    }
    // A scene's operand stays in `text` even when it looks like a number; `value` is not set.
    if (kind->subject == ScenarioSubject::Scene) {
        if (condition.compare != ScenarioCompare::Equal &&
            condition.compare != ScenarioCompare::NotEqual) {
            why = "a scene compares only with == or !=";
            return false;
        }
        condition.text = value;
        return true;
    }
    // Truth words are stored as 1 or 0, so the result can be compared as a number like the other
    // subjects.
    if (kind->subject == ScenarioSubject::Active) {
        if (value == "true" || value == "yes" || value == "1") {
            condition.value = 1;
        } else if (value == "false" || value == "no" || value == "0") {
            condition.value = 0;
        } else {
            why = "'active' compares with true or false, not '" + value + "'";
            return false;
        }
        return true;
    }
    if (!ParseWhole(value, condition.value)) {
        why = "'" + value + "' is not a whole number";
        return false;
    }
    return true;
}

// One line's step; false with `why` when malformed.
bool ParseStep(std::vector<std::string> words, ScenarioStep& step, std::string& why) {
    // Needs at least one word; ParseScenario skips blank lines before calling. `words` is a copy
    // because TakeWithin shortens it.
    const std::string verb = words[0];
    // Captures `words` by reference, so it sees the list as it stands when called. The rest of the
    // line becomes the target, which lets object paths contain spaces.
    auto needsTarget = [&](const char* what) {
        if (words.size() < 2) {
            why = "'" + verb + "' needs " + what;
            return false;
        }
        step.target = Join(words, 1, words.size());
        return true;
    };
    if (verb == "walk") {
        step.kind = ScenarioStepKind::Walk;
        // The default goes in first and an optional "within" overwrites it. TakeWithin must run
        // before needsTarget, or "within 5" would become part of the path; "walk within 5" then
        // fails for lack of a target.
        step.seconds = ScenarioScript::DefaultWalkSeconds;
        return TakeWithin(words, step.seconds, why) && needsTarget("the path of an object");
    }
    if (verb == "tap") {
        step.kind = ScenarioStepKind::Tap;
        return needsTarget("the path of a button");
    }
    if (verb == "press") {
        step.kind = ScenarioStepKind::Press;
        if (words.size() != 2) {
            why = "'press' needs one button name, e.g. 'press DebugMoney'";
            return false;
        }
        step.target = words[1];
        return true;
    }
    if (verb == "hold") {
        step.kind = ScenarioStepKind::Hold;
        if (words.size() != 3 || !ParseDirection(words[1], step.direction) ||
            !ParseSeconds(words[2], step.seconds)) {
            why =
                "'hold' needs a direction (up, down, left, right, up-left ... or degrees "
                "clockwise from up) and seconds (0 to 86400), e.g. 'hold up-left 2'";
            return false;
        }
        return true;
    }
    if (verb == "wait") {
        if (words.size() >= 2 && words[1] == "until") {
            step.kind = ScenarioStepKind::WaitUntil;
            step.seconds = ScenarioScript::DefaultWaitSeconds;
            // The time limit comes off before the condition is parsed, because ParseCondition
            // takes the last word as the value: "wait until money >= 50 within 20" leaves "money
            // >= 50". A bare "wait until" reaches it with no words and gets the list of subjects
            // as its error.
            if (!TakeWithin(words, step.seconds, why)) {
                return false;
            }
            return ParseCondition({words.begin() + 2, words.end()}, step.condition, why);
        }
        step.kind = ScenarioStepKind::Wait;
        if (words.size() != 2 || !ParseSeconds(words[1], step.seconds)) {
            why = "'wait' needs seconds (0 to 86400) or 'until' and a condition";
            return false;
        }
        return true;
    }
    if (verb == "money") {
        step.kind = ScenarioStepKind::Money;
        if (words.size() != 2 || !ParseWhole(words[1], step.amount) || step.amount < 0) {
            why = "'money' needs the balance to set, a whole number 0 or more";
            return false;
        }
        return true;
    }
    if (verb == "load") {
        step.kind = ScenarioStepKind::Load;
        if (words.size() != 2) {
            why =
                "'load' needs a build index or a scene name, e.g. 'load 1' or 'load Restaurant02'";
            return false;
        }
        int64_t index = 0;
        // A word that is a number in full sets sceneIndex; anything else, such as "Restaurant02",
        // leaves sceneIndex at its default. The word is kept in `target` either way. The range
        // check comes before the cast, so the index always fits an int.
        if (ParseWhole(words[1], index)) {
            if (index < 0 || index > 1000) {
                why = "'load' needs a build index 0 or more";
                return false;
            }
            step.sceneIndex = static_cast<int>(index);
        }
        step.target = words[1];
        return true;
    }
    if (verb == "expect") {
        step.kind = ScenarioStepKind::Expect;
        return ParseCondition({words.begin() + 1, words.end()}, step.condition, why);
    }
    why = "unknown step '" + verb +
          "': use walk, hold, tap, press, wait, money, load or expect (# starts a comment)";
    return false;
}

}  // namespace

// Writes the condition back in script form, for example "count My Pile >= 3". Log and scene keep
// their operand in `text` and active prints its number as true or false, so these are handled
// apart from the numeric subjects.
std::string ScenarioCondition::Describe() const {
    switch (subject) {
        case ScenarioSubject::Log:
            return "log \"" + text + "\"";
        case ScenarioSubject::Scene:
            return std::string("scene ") + CompareText(compare) + " " + text;
        case ScenarioSubject::Active:
            return "active " + argument + " " + CompareText(compare) + " " +
                   (value != 0 ? "true" : "false");
        default:
            break;
    }
    // Indexed by the enumerator's number, so the order here must follow ScenarioSubject. Log has
    // no entry and must keep returning from the switch above.
    static constexpr const char* Names[] = {"money",  "purchases", "upgrade",
                                            "served", "customers", "carrying",
                                            "count",  "active",    "scene"};
    std::string described = Names[static_cast<int>(subject)];
    if (!argument.empty()) {
        described += " " + argument;
    }
    return described + " " + CompareText(compare) + " " + std::to_string(value);
}

ScenarioParse ParseScenario(std::string_view text, const std::string& file) {
    ScenarioScript script;
    script.file = file;
    std::string errors;
    std::istringstream stream{std::string(text)};
    int lineNumber = 0;
    for (std::string line; std::getline(stream, line);) {
        // Counts blank and comment lines too, so the numbers in messages match what an editor
        // shows.
        ++lineNumber;
        // Cuts at the first '#' wherever it stands, even between quotes, so log text cannot
        // contain one.
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::vector<std::string> words = SplitWords(line);
        if (words.empty()) {
            continue;
        }
        ScenarioStep step;
        step.line = lineNumber;
        std::string why;
        if (!ParseStep(words, step, why)) {
            errors += file + ":" + std::to_string(lineNumber) + ": " + why + ".\n";
            // Parsing goes on after a bad line, so one run reports every malformed line. The steps
            // gathered meanwhile are discarded at the end if there was any error.
            continue;
        }
        // Marks scripts that depend on the debug cheats, so the runner can turn them on before the
        // first frame. A new step that uses a cheat has to be added here.
        if (step.kind == ScenarioStepKind::Money ||
            (step.kind == ScenarioStepKind::Press && step.target == "DebugMoney")) {
            script.usesDebug = true;
        }
        script.steps.push_back(std::move(step));
    }
    // A file of blank lines and comments counts as an error, since a run without steps would check
    // nothing. Where lines were malformed, their own messages are enough.
    if (errors.empty() && script.steps.empty()) {
        errors = file + ": the script has no steps: write one per line (see docs/scenarios.md).\n";
    }
    if (!errors.empty()) {
        // Each message ends in a newline; dropping the last one leaves one message per line with
        // no blank line after them.
        errors.pop_back();
        return {std::nullopt, errors};
    }
    return {std::move(script), ""};
}

ScenarioParse LoadScenario(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {std::nullopt, path + ": the scenario script cannot be read: check the path."};
    }
    std::ostringstream text;
    // Copying from an empty file sets the fail state on `text`, not on `in`, so an empty script
    // passes the check below and gets ParseScenario's message about having no steps.
    text << in.rdbuf();
    if (in.bad()) {
        return {std::nullopt, path + ": the scenario script cannot be read: check the file."};
    }
    // The path as given becomes the FILE part of each message.
    return ParseScenario(text.str(), path);
}

}  // namespace game
