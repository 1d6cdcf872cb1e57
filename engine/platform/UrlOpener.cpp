#include "engine/platform/UrlOpener.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

UrlOpenerFunction& Opener() {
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
}

UrlOpenerFunction SetUrlOpener(UrlOpenerFunction opener) {
    return std::exchange(Opener(), std::move(opener));
}

}  // namespace engine
