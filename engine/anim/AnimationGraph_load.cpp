// Reading animation graph files. Format of content/animations/<Name>.json (one JSON object):
//
//   {
//     "parameters": {                          optional; names are case-sensitive
//       "IsMoving": {"type": "bool", "default": false},     "default" optional, false
//       "Sit": {"type": "trigger"}             set until a transition consumes it
//     },
//     "initialState": "Idle",                  where an animator starts, and restarts when its
//                                              object is deactivated
//     "states": {                              at least one; "Any" is reserved
//       "Idle": {"clip": {"name": "Idle", "length": 2.0}},
//       "Walk": {"clip": {"name": "Walk", "length": 0.8, "loop": true,
//                         "events": [{"name": "Footstep", "time": 0.25},
//                                    {"name": "Footstep", "time": 0.75}]}}
//     },
//     "transitions": [                         optional; tried in this order, the first that
//       {"from": "Idle", "to": "Walk",         matches is taken (one per step)
//        "conditions": [{"parameter": "IsMoving", "equals": true}], "blend": 0.15},
//       {"from": "Any", "to": "Sit", "conditions": [{"parameter": "Sit"}]}
//     ]
//   }
//
// A clip: "name" is the procedural motion the renderer poses the limbs with (default: the
// state's name); "length" seconds per cycle, > 0 (required); "loop" default true (a one-shot
// clip holds its last pose); "events" each a name and a normalised time in [0, 1].
// A transition: "from" a state or "Any" (any state except its own target), "to" a state;
// "conditions" all hold: a bool parameter needs "equals" true or false, a trigger takes no
// "equals" and is consumed when the transition is taken; "blend" the cross-fade in seconds,
// >= 0 (default 0.25); "exitTime" the cycles the source state must have played first (0.5: half
// a cycle). A transition needs a condition or an exit time. Unknown keys are errors; each error
// names the file and the key ("states.Walk.clip.length").
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/anim/AnimationGraph.h"

namespace engine {

using nlohmann::json;

namespace {

// ReadStates refuses this as a state name, so in a transition's "from" it can only mean
// AnimationTransition::AnyState.
constexpr std::string_view AnyStateName = "Any";
// Applied when a transition has no "blend"; it equals the initial value of
// AnimationTransition::blendSeconds, so change both together.
constexpr float DefaultBlendSeconds = 0.25f;
// Upper bound for every number that goes through ReadNumber, whatever its unit. It is compared as
// a double, before the value is narrowed to float.
constexpr double MaxNumber = 10000.0;

// Each name carries its article so that it fits straight after "got " in a message. The three
// number types share one wording, since the format makes no difference between 2 and 2.0.
std::string Kind(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "an unreadable value";
    }
}

// Collects errors for one file and reads the basic value types. It holds references to the
// caller's path and error list, so both must outlive it. Reading goes on after an error, which
// lets one pass report several mistakes; Parse decides at the end whether the graph is kept.
class GraphReader {
public:
    GraphReader(const std::string& path, std::vector<std::string>& errors)
        : path(path), errors(errors) {}

    void Error(const std::string& key, const std::string& what) {
        errors.push_back(path + ": " + key + ": " + what);
    }
    // Counts the whole list, including errors the caller had collected from earlier files. Compare
    // it with a count taken before the work, not with zero.
    size_t ErrorCount() const { return errors.size(); }

    // Reports every key of `object` not in `allowed`.
    void CheckKeys(const json& object, const std::string& key,
                   std::initializer_list<std::string_view> allowed) {
        // Callers make sure `object` is a JSON object first; for a list, items() would yield the
        // positions as keys.
        for (const auto& [name, value] : object.items()) {
            if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
                Error(Join(key, name), "unknown key '" + name + "'");
            }
        }
    }

    // The root has an empty key, so its children are reported as "states" and not ".states";
    // deeper ones become "states.Walk.clip".
    static std::string Join(const std::string& key, const std::string& child) {
        return key.empty() ? child : key + "." + child;
    }

    // A finite number within [minimum, +inf); false (reported) otherwise.
    bool ReadNumber(const json& value, const std::string& key, float minimum, bool exclusive,
                    float& out) {
        if (!value.is_number()) {
            Error(key, "expected a number, got " + Kind(value));
            return false;
        }
        // Checked as a double so that the range test sees the value before rounding to float. With
        // minimum 0, `exclusive` rejects a length of 0, while a blend or exit time of 0 passes. On
        // failure `out` is left alone, so the caller's default stays in place.
        const double number = value.get<double>();
        // The upper bound keeps sums of clip times exact enough; no clip is near it.
        if (!std::isfinite(number) || number > MaxNumber ||
            (exclusive ? number <= minimum : number < minimum)) {
            // A stream prints the limits in short form, as "more than 0 and at most 10000";
            // std::to_string would add six decimals.
            std::ostringstream bounds;
            bounds << (exclusive ? "more than " : "at least ") << minimum << " and at most "
                   << MaxNumber;
            Error(key, "must be " + bounds.str() + ", got " + value.dump());
            return false;
        }
        out = static_cast<float>(number);
        return true;
    }

    bool ReadName(const json& value, const std::string& key, std::string& out) {
        // The type test must come first, because get<std::string>() throws on other types. A
        // rejected name leaves `out` unchanged, which ReadClip and ReadOne depend on.
        if (!value.is_string() || value.get<std::string>().empty()) {
            Error(key, "expected a non-empty name, got " + Kind(value));
            return false;
        }
        out = value.get<std::string>();
        return true;
    }

private:
    const std::string& path;
    std::vector<std::string>& errors;
};

void ReadParameters(GraphReader& reader, const json& list, std::vector<AnimatorParameter>& out) {
    if (!list.is_object()) {
        reader.Error("parameters", "expected an object of parameters by name, got " + Kind(list));
        return;
    }
    // The JSON library keeps object members sorted by key, so parameter indices follow name order
    // and not file order. An object holds one entry per key, so names in `out` are unique.
    for (const auto& [name, entry] : list.items()) {
        const std::string key = "parameters." + name;
        if (!entry.is_object()) {
            reader.Error(key, "expected an object with a \"type\", got " + Kind(entry));
            continue;
        }
        reader.CheckKeys(entry, key, {"type", "default"});
        AnimatorParameter parameter{.name = name};
        const auto type = entry.find("type");
        if (type == entry.end()) {
            reader.Error(key + ".type", "missing; use \"bool\" or \"trigger\"");
            // Without a valid type the parameter is not added, so conditions that name it will
            // also be reported as naming an unknown parameter.
            continue;
        }
        // Comparing a JSON value with a string is simply false for other types, so a "type" of 3
        // reaches the last branch without throwing, and dump() shows it as written.
        if (*type == "bool") {
            parameter.kind = AnimatorParameterKind::Bool;
        } else if (*type == "trigger") {
            parameter.kind = AnimatorParameterKind::Trigger;
        } else {
            reader.Error(key + ".type", "expected \"bool\" or \"trigger\", got " + type->dump());
            continue;
        }
        if (const auto value = entry.find("default"); value != entry.end()) {
            if (parameter.kind == AnimatorParameterKind::Trigger) {
                reader.Error(key + ".default", "a trigger has no default: it starts unset");
            } else if (!value->is_boolean()) {
                reader.Error(key + ".default", "expected true or false, got " + Kind(*value));
            } else {
                parameter.defaultValue = value->get<bool>();
            }
        }
        // A parameter with a bad default is still added. The error already rejects the graph, and
        // keeping the entry prevents follow-on errors from conditions that use it.
        out.push_back(std::move(parameter));
    }
}

// Fills `out` in place over defaults the caller has set: ReadStates puts the state's name in
// `out.name`, and it survives when "name" is absent. Fields that fail to read keep their defaults,
// and the reported errors make Parse drop the graph.
void ReadClip(GraphReader& reader, const json& clip, const std::string& key, AnimationClip& out) {
    if (!clip.is_object()) {
        reader.Error(key, "expected an object with the clip's \"length\", got " + Kind(clip));
        return;
    }
    reader.CheckKeys(clip, key, {"name", "length", "loop", "events"});
    if (const auto name = clip.find("name"); name != clip.end()) {
        reader.ReadName(*name, key + ".name", out.name);
    }
    if (const auto length = clip.find("length"); length != clip.end()) {
        reader.ReadNumber(*length, key + ".length", 0.0f, true, out.length);
    } else {
        reader.Error(key + ".length", "missing; give the cycle length in seconds");
    }
    if (const auto loop = clip.find("loop"); loop != clip.end()) {
        // Error returns void, so the assignment is cast to void to give both branches of the
        // conditional the same type.
        loop->is_boolean()
            ? void(out.loop = loop->get<bool>())
            : reader.Error(key + ".loop", "expected true or false, got " + Kind(*loop));
    }
    const auto events = clip.find("events");
    if (events == clip.end()) {
        return;
    }
    if (!events->is_array()) {
        reader.Error(key + ".events", "expected a list, got " + Kind(*events));
        return;
    }
    for (size_t index = 0; index < events->size(); ++index) {
        const json& entry = (*events)[index];
        const std::string eventKey = key + ".events[" + std::to_string(index) + "]";
        if (!entry.is_object()) {
            reader.Error(eventKey, "expected {\"name\", \"time\"}, got " + Kind(entry));
            continue;
        }
        reader.CheckKeys(entry, eventKey, {"name", "time"});
        AnimationEvent event;
        // `entry` is const, and operator[] on a const object needs the key to exist, so contains()
        // has to be tested first. The same holds for the other lookups by key in these readers.
        bool good = entry.contains("name") &&
                    reader.ReadName(entry["name"], eventKey + ".name", event.name);
        if (!entry.contains("name")) {
            reader.Error(eventKey + ".name", "missing");
        }
        if (!entry.contains("time")) {
            reader.Error(eventKey + ".time", "missing; give a normalised time in [0, 1]");
            good = false;
        } else if (reader.ReadNumber(entry["time"], eventKey + ".time", 0.0f, false, event.time)) {
            // ReadNumber checks only the lower limit that matters here; its own upper limit is far
            // larger. A time of 1.5 passes there and is refused by this test.
            if (event.time > 1.0f) {
                reader.Error(eventKey + ".time",
                             "must be a normalised time in [0, 1], got " + entry["time"].dump());
                good = false;
            }
        } else {
            good = false;
        }
        if (good) {
            out.events.push_back(std::move(event));
        }
    }
    // Files may list events in any order, but AnimationClip promises them sorted by time. The
    // stable sort keeps file order for equal times: A at 0.75, B at 0.25, C at 0.25 become B, C,
    // A.
    std::stable_sort(
        out.events.begin(), out.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// Each state's position in `out` becomes its index in transitions and in the initial state.
// Members arrive sorted by name, so "Walk" listed before "Idle" in the file still gives Idle 0 and
// Walk 1.
void ReadStates(GraphReader& reader, const json& list, std::vector<AnimationState>& out) {
    if (!list.is_object()) {
        reader.Error("states", "expected an object of states by name, got " + Kind(list));
        return;
    }
    if (list.empty()) {
        reader.Error("states", "a graph needs at least one state; none is listed");
        return;
    }
    for (const auto& [name, entry] : list.items()) {
        const std::string key = "states." + name;
        if (name == AnyStateName || name.empty()) {
            reader.Error(key, "'" + name +
                                  "' cannot name a state (\"Any\" is reserved for "
                                  "transitions)");
            continue;
        }
        if (!entry.is_object()) {
            reader.Error(key, "expected an object with a \"clip\", got " + Kind(entry));
            continue;
        }
        reader.CheckKeys(entry, key, {"clip"});
        AnimationState state;
        state.name = name;
        // Set before ReadClip, which overwrites it only when the clip gives a valid name of its
        // own.
        state.clip.name = name;
        if (!entry.contains("clip")) {
            reader.Error(key + ".clip", "missing; every state plays a clip");
        } else {
            ReadClip(reader, entry["clip"], key + ".clip", state.clip);
        }
        // Added even when its clip is missing or broken, so that transitions to this state don't
        // raise a second, misleading "no state named" error.
        out.push_back(std::move(state));
    }
}

// Turns the names in transitions into indices. The graph's parameters and states must be complete
// before Read is called, since lookups go through FindParameter and FindState. Read may append to
// the same graph's transitions, because these lookups don't touch that vector.
class TransitionReader {
public:
    TransitionReader(GraphReader& reader, const AnimationGraph& graph)
        : reader(reader), graph(graph) {}

    void Read(const json& list, std::vector<AnimationTransition>& out) {
        if (!list.is_array()) {
            reader.Error("transitions", "expected a list, got " + Kind(list));
            return;
        }
        // Appending in list order matters, because transitions are tried in that order. The index
        // in the key is the position in the file, counted from 0.
        for (size_t index = 0; index < list.size(); ++index) {
            AnimationTransition transition;
            if (ReadOne(list[index], "transitions[" + std::to_string(index) + "]", transition)) {
                out.push_back(std::move(transition));
            }
        }
    }

private:
    // Checks all fields instead of stopping at the first mistake, then succeeds only if no error
    // was added along the way. `out` may be half filled on failure, and Read then discards it.
    bool ReadOne(const json& entry, const std::string& key, AnimationTransition& out) {
        if (!entry.is_object()) {
            reader.Error(key, "expected an object with \"from\" and \"to\", got " + Kind(entry));
            return false;
        }
        const size_t errorsBefore = reader.ErrorCount();
        reader.CheckKeys(entry, key, {"from", "to", "conditions", "blend", "exitTime"});
        std::string fromName;
        std::string toName;
        if (!entry.contains("from")) {
            reader.Error(key + ".from", "missing; name a state or \"Any\"");
        } else if (reader.ReadName(entry["from"], key + ".from", fromName)) {
            // StateIndex returns -1 for an unknown name, which is also the value of AnyState. The
            // error it reports makes ReadOne fail, so a misspelt source isn't kept as a transition
            // from any state.
            out.from = fromName == AnyStateName ? AnimationTransition::AnyState
                                                : StateIndex(fromName, key + ".from");
        }
        if (!entry.contains("to")) {
            reader.Error(key + ".to", "missing; name the target state");
        } else if (reader.ReadName(entry["to"], key + ".to", toName)) {
            out.to = StateIndex(toName, key + ".to");
        }
        // Names are compared, not indices, since two unknown states would both be -1. A name that
        // could not be read is empty, and the first test keeps two such names from counting as
        // equal.
        if (!fromName.empty() && fromName == toName) {
            reader.Error(key + ".to", "a state cannot transition to itself");
        }
        if (const auto blend = entry.find("blend"); blend != entry.end()) {
            reader.ReadNumber(*blend, key + ".blend", 0.0f, false, out.blendSeconds);
        } else {
            out.blendSeconds = DefaultBlendSeconds;
        }
        // The optional stays empty unless a valid number was read. An exit time of 0 is accepted
        // and is distinct from having none.
        if (const auto exit = entry.find("exitTime"); exit != entry.end()) {
            float cycles = 0.0f;
            if (reader.ReadNumber(*exit, key + ".exitTime", 0.0f, false, cycles)) {
                out.exitTime = cycles;
            }
        }
        if (const auto conditions = entry.find("conditions"); conditions != entry.end()) {
            ReadConditions(*conditions, key + ".conditions", out.conditions);
        }
        // Looks at the JSON and not at `out.conditions`, which can be empty because its entries
        // were faulty. A list holding one misspelt parameter gives just that error; an empty list
        // without "exitTime" gives this one.
        const bool hasConditions = entry.contains("conditions") && entry["conditions"].is_array() &&
                                   !entry["conditions"].empty();
        if (!hasConditions && !entry.contains("exitTime")) {
            reader.Error(key,
                         "needs at least one condition or an exitTime, or it would fire "
                         "every step");
        }
        return reader.ErrorCount() == errorsBefore;
    }

    // Appends one condition for each entry whose parameter is known. Entries that are skipped have
    // reported an error, so the shorter list doesn't end up in a graph.
    void ReadConditions(const json& list, const std::string& key,
                        std::vector<TransitionCondition>& out) {
        if (!list.is_array()) {
            reader.Error(key, "expected a list, got " + Kind(list));
            return;
        }
        for (size_t index = 0; index < list.size(); ++index) {
            const json& entry = list[index];
            const std::string conditionKey = key + "[" + std::to_string(index) + "]";
            if (!entry.is_object()) {
                reader.Error(conditionKey,
                             "expected {\"parameter\", \"equals\"}, got " + Kind(entry));
                continue;
            }
            reader.CheckKeys(entry, conditionKey, {"parameter", "equals"});
            std::string parameterName;
            if (!entry.contains("parameter")) {
                reader.Error(conditionKey + ".parameter", "missing");
                continue;
            }
            if (!reader.ReadName(entry["parameter"], conditionKey + ".parameter", parameterName)) {
                continue;
            }
            const int parameter = graph.FindParameter(parameterName);
            if (parameter < 0) {
                reader.Error(conditionKey + ".parameter",
                             "no parameter named '" + parameterName + "' in \"parameters\"");
                continue;
            }
            // Starts as true, the value a trigger condition keeps; a bool parameter replaces it
            // with its "equals" below.
            TransitionCondition condition{.parameter = parameter, .value = true};
            const bool isTrigger = graph.Parameters()[static_cast<size_t>(parameter)].kind ==
                                   AnimatorParameterKind::Trigger;
            const auto equals = entry.find("equals");
            // The order of these tests guards the iterator: a bool without "equals" is caught by
            // the second, so the third dereferences a real entry. For a trigger without "equals",
            // `!isTrigger` fails first, no branch runs and the value stays true.
            if (isTrigger && equals != entry.end()) {
                reader.Error(conditionKey + ".equals", "'" + parameterName +
                                                           "' is a trigger: it takes no "
                                                           "\"equals\" and holds while set");
            } else if (!isTrigger && equals == entry.end()) {
                reader.Error(conditionKey + ".equals",
                             "missing; '" + parameterName + "' is a bool: give true or false");
            } else if (!isTrigger && !equals->is_boolean()) {
                reader.Error(conditionKey + ".equals",
                             "expected true or false, got " + Kind(*equals));
            } else if (!isTrigger) {
                condition.value = equals->get<bool>();
            }
            out.push_back(condition);
        }
    }

    // Looks up a state and reports a missing one under `key`. The -1 is still returned, so callers
    // depend on the error count to reject the transition.
    int StateIndex(const std::string& stateName, const std::string& key) {
        const int index = graph.FindState(stateName);
        if (index < 0) {
            reader.Error(key, "no state named '" + stateName + "' in \"states\"");
        }
        return index;
    }

    GraphReader& reader;
    const AnimationGraph& graph;
};

}  // namespace

// Builds a graph from text in memory; `path` is used only in messages. The order is fixed:
// parameters and states come first, because the initial state and the transitions refer to them by
// index. Any error added during the call makes the result nullptr, so callers get a whole graph or
// none.
std::unique_ptr<AnimationGraph> AnimationGraph::Parse(const std::string& name,
                                                      const std::string& path,
                                                      std::string_view text,
                                                      std::vector<std::string>& errors) {
    // The list may already hold errors from other files, as in CheckAll. With 3 errors from an
    // earlier file, a good file still ends at 3 and is returned.
    const size_t errorsBefore = errors.size();
    GraphReader reader(path, errors);
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& error) {
        // parse_error, and out_of_range for numbers too large to hold
        errors.push_back(path + ": not valid JSON: " + error.what());
        // With no usable root there is nothing further to check, so this and the next test return
        // early; later problems are gathered instead.
        return nullptr;
    }
    if (!root.is_object()) {
        errors.push_back(path + ": expected a JSON object with \"states\"");
        return nullptr;
    }
    auto graph = std::make_unique<AnimationGraph>();
    graph->name = name;
    reader.CheckKeys(root, "", {"parameters", "initialState", "states", "transitions"});
    // `root` is not const, so operator[] would insert a null member for an absent key; each
    // section is tested with contains() first.
    if (root.contains("parameters")) {
        ReadParameters(reader, root["parameters"], graph->parameters);
    }
    if (!root.contains("states")) {
        reader.Error("states", "missing; a graph needs at least one state");
    } else {
        ReadStates(reader, root["states"], graph->states);
    }
    if (!root.contains("initialState")) {
        reader.Error("initialState", "missing; name the state animators start in");
    } else if (std::string initial;
               reader.ReadName(root["initialState"], "initialState", initial)) {
        // Holds -1 when the name is unknown, but the error reported below keeps such a graph from
        // being returned. A state that ReadStates refused isn't found either, and then gives two
        // errors.
        graph->initialState = graph->FindState(initial);
        if (graph->initialState < 0) {
            reader.Error("initialState", "no state named '" + initial + "' in \"states\"");
        }
    }
    // Must stay after the parameter and state sections; run earlier, each name in a condition,
    // "from" or "to" would be reported as unknown.
    if (root.contains("transitions")) {
        TransitionReader(reader, *graph).Read(root["transitions"], graph->transitions);
    }
    if (errors.size() != errorsBefore) {
        return nullptr;
    }
    return graph;
}

std::unique_ptr<AnimationGraph> AnimationGraph::LoadFile(const std::string& name,
                                                         const std::string& path,
                                                         std::vector<std::string>& errors) {
    // Binary mode passes the bytes on without newline translation; the JSON parser treats carriage
    // returns between tokens as whitespace.
    std::ifstream input(path, std::ios::binary);
    if (!input) {
        errors.push_back(path + ": cannot be opened (does the file exist?)");
        return nullptr;
    }
    std::stringstream text;
    text << input.rdbuf();
    if (input.bad()) {
        errors.push_back(path + ": cannot be read");
        return nullptr;
    }
    // Parse takes a view of this temporary string, which lives until the call returns; the graph
    // keeps its own copies of the names. An empty file arrives as empty text and is reported as
    // invalid JSON.
    return Parse(name, path, text.str(), errors);
}

}  // namespace engine
