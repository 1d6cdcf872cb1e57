/*
 * Keeps one process-wide separator: the first query fills it from the user's locale unless a
 * caller has already set it, and later queries reuse it. The returned reference points at that
 * slot, so a later set changes what it reads.
 */
#include "engine/platform/Locale.h"

#include <locale>
#include <optional>

namespace engine::Locale {

namespace {
std::optional<std::string>& Override() {
    static std::optional<std::string> separator;
    return separator;
}

std::string ReadUserSeparator() {
    try {
        std::locale user("");
        char point = std::use_facet<std::numpunct<char>>(user).decimal_point();
        return std::string(1, point);
    } catch (const std::exception&) {
        return ".";  // an unknown locale name in the environment
    }
}
}  // namespace

const std::string& DecimalSeparator() {
    if (!Override()) {
        Override() = ReadUserSeparator();
    }
    return *Override();
}

void SetDecimalSeparator(std::string separator) {
    Override() = std::move(separator);
}

}  // namespace engine::Locale
