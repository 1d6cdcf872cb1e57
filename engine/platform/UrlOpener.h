// Opens an address in the platform's browser or store app. Headless runs only log it; the
// window hands it to the platform. Tests may install their own opener to see what was opened.
#pragma once

#include <functional>
#include <string>

namespace engine {

void OpenUrl(const std::string& address);
// Replaces how addresses are opened (nullptr: back to the platform's way); returns the previous.
using UrlOpenerFunction = std::function<void(const std::string&)>;
UrlOpenerFunction SetUrlOpener(UrlOpenerFunction opener);

}  // namespace engine
