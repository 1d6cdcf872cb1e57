// Content rules that one field alone cannot state (two effects with one id, a queue with too
// few points, a seat outside its table): a behaviour checks them in Behaviour::Validate, once
// its object tree is built and its references are set, and reports each problem here. Errors
// read like every other content error: "<file>: <object path>: <Type>.<field>: what".
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ValidationContext {
public:
    // `failedFields` are the fields loading already found wrong, as "Type.field" or
    // "Type.list[2].field"; `errors` receives one line per problem.
    ValidationContext(std::string file, std::string objectPath, std::string typeName,
                      const std::set<std::string, std::less<>>& failedFields,
                      std::vector<std::string>& errors);

    // One problem with `field` of the behaviour being checked: a field name ("fadeDuration")
    // or a path into a list of records ("pools[2].size"). `what` says what is wrong and what
    // the designer should do.
    void Error(std::string_view field, std::string_view what);
    // Whether loading already reported `field` (a template name that does not resolve, an
    // object path to nothing): a rule on it would only repeat that fault in other words.
    bool HasError(std::string_view field) const;
    // An error on `field` saying `what` when `present` is false, unless loading already
    // reported that field: the usual rule for a reference the behaviour cannot do without.
    void Require(std::string_view field, bool present, std::string_view what);

    // Where the values came from: the file that set the fields last (a scene overriding a
    // template's values is named, not the template), the object's path, the behaviour's type.
    const std::string& File() const { return file; }
    const std::string& ObjectPath() const { return objectPath; }
    const std::string& TypeName() const { return typeName; }
    int ErrorCount() const { return errorCount; }

private:
    std::string file;
    std::string objectPath;
    std::string typeName;
    const std::set<std::string, std::less<>>& failedFields;
    std::vector<std::string>& errors;
    int errorCount = 0;
};

}  // namespace engine
