/*
 * Appends one line per broken rule to the caller's error list; the set of fields that already
 * failed is only read here, so Require called twice for one missing field reports it twice.
 */
#include "engine/content/Validation.h"

namespace engine {

// The set and the error list are kept by reference, so both must outlive this context.
ValidationContext::ValidationContext(std::string file, std::string objectPath, std::string typeName,
                                     const std::set<std::string, std::less<>>& failedFields,
                                     std::vector<std::string>& errors)
    : file(std::move(file)),
      objectPath(std::move(objectPath)),
      typeName(std::move(typeName)),
      failedFields(failedFields),
      errors(errors) {}

void ValidationContext::Error(std::string_view field, std::string_view what) {
    errors.push_back(file + ": " + objectPath + ": " + typeName + "." + std::string(field) + ": " +
                     std::string(what));
    ++errorCount;
}

void ValidationContext::Require(std::string_view field, bool present, std::string_view what) {
    if (!present && !HasError(field)) {
        Error(field, what);
    }
}

bool ValidationContext::HasError(std::string_view field) const {
    // The match is exact: a failure recorded as "Type.list[2]" does not cover "list[2].field".
    return failedFields.contains(typeName + "." + std::string(field));
}

}  // namespace engine
