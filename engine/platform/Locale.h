// The device's number formatting: the decimal separator of the user's locale.
#pragma once

#include <string>

namespace engine::Locale {

// The separator of the user's locale (LC_NUMERIC / LANG), "." when it cannot be read.
const std::string& DecimalSeparator();
// Replaces the separator for the rest of the run (tests, or a setting).
void SetDecimalSeparator(std::string separator);

}  // namespace engine::Locale
