/*
 * Routes an address to one of two process-wide function slots. A function set through SetUrlOpener
 * takes it first and skips the log line; otherwise the address is logged and goes to the
 * platform's function, if there is one.
 */
#include "engine/platform/UrlOpener.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

UrlOpenerFunction& Opener() {
    static UrlOpenerFunction opener;
    return opener;
}

UrlOpenerFunction& PlatformOpener() {
    static UrlOpenerFunction opener;
    return opener;
}

}  // namespace

void OpenUrl(const std::string& address) {
    if (Opener()) {
        Opener()(address);
        return;
    }
    Log::Info("Opening " + address);
    if (PlatformOpener()) {
        PlatformOpener()(address);
    }
}

UrlOpenerFunction SetUrlOpener(UrlOpenerFunction opener) {
    return std::exchange(Opener(), std::move(opener));
}

void SetPlatformUrlOpener(UrlOpenerFunction opener) {
    PlatformOpener() = std::move(opener);
}

}  // namespace engine
