// Opens an address in the platform's browser or store app. Every address is logged
// ("Opening <address>"); a window run then hands it to the platform (SDL), headless runs stop
// there. Tests may install their own opener to see what was opened.
#pragma once

#include <functional>
#include <string>

namespace engine {

void OpenUrl(const std::string& address);
// Replaces how addresses are opened (nullptr: back to the platform's way); returns the previous.
using UrlOpenerFunction = std::function<void(const std::string&)>;
UrlOpenerFunction SetUrlOpener(UrlOpenerFunction opener);
// The platform's way, after the log line: the window backend installs it while a window is
// open and removes it (nullptr) when the window closes. None: the address is only logged.
void SetPlatformUrlOpener(UrlOpenerFunction opener);

}  // namespace engine
