// The desktop window and the app lifecycle it reports: quit, going to the background
// (minimised, or the phone's home button) and coming back. The renderer draws into it.
#pragma once

#include <memory>
#include <string>

namespace engine {

struct PlatformEvents {
    bool quitRequested = false;
    bool wentToBackground = false;
    bool cameToForeground = false;
};

class PlatformWindow {
public:
    // nullptr (an error logged) when no window can be opened.
    static std::unique_ptr<PlatformWindow> Open(const std::string& title, int width, int height);
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    PlatformEvents PumpEvents();
    void Present();

    static double MonotonicSeconds();
    static void SleepSeconds(double seconds);

private:
    struct Backend;
    explicit PlatformWindow(std::unique_ptr<Backend> backend);
    std::unique_ptr<Backend> backend;
};

}  // namespace engine
