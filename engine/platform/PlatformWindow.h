// The desktop window with its OpenGL ES 3.0 context, and the app lifecycle and pointer input it
// reports: quit, going to the background (minimised, or the phone's home button), coming back,
// mouse and touch. An offscreen window draws into a framebuffer of a fixed size, for
// screenshots, tests and benchmarks without a display. The renderer draws into either.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/PointerEvent.h"

namespace engine {

struct PlatformEvents {
    bool quitRequested = false;
    bool wentToBackground = false;
    bool cameToForeground = false;
};

class PlatformWindow {
public:
    // A resizable, high-DPI aware window (size in window pixels) with a GLES 3.0 context;
    // nullptr (an error logged) when no window or context can be made.
    static std::unique_ptr<PlatformWindow> Open(const std::string& title, int width, int height);
    // No display needed: SDL's offscreen video driver (an EGL pbuffer on Mesa) and a framebuffer
    // of exactly `width` x `height` pixels, whatever the window. `antialiasSamples` 0 draws
    // without multisampling (fastest on llvmpipe); 4 smooths the edges of screenshots.
    static std::unique_ptr<PlatformWindow> OpenOffscreen(int width, int height,
                                                         int antialiasSamples = 0);
    // Whether the current GL context draws on the CPU (llvmpipe and the like), where fill
    // and every instruction per pixel cost most.
    static bool SoftwareRasteriser();
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Lifecycle, keyboard (to Input) and pointers (to the pointer handler) since the last call.
    PlatformEvents PumpEvents();
    // Shows the drawn frame (window), or waits until it is complete (offscreen). Applies
    // Time::VSync() to the swap interval when it changed.
    void Present();

    // Mouse: pointer 0, left button only, moves reported while it is held. Fingers: 1 and up.
    void SetPointerHandler(std::function<void(const PointerEvent&)> handler);

    // Sizes. Window pixels are the space of pointer events, the interface and screen
    // projections; the drawable may be denser (high-DPI displays).
    bool IsOffscreen() const;
    Vector2 WindowSize() const;  // window pixels
    int DrawableWidth() const;   // pixels of the framebuffer drawn into
    int DrawableHeight() const;

    // For the renderer. Makes the context current and binds the framebuffer to draw into.
    bool BeginDrawing();
    // Resolves multisampling of an offscreen frame so it can be read.
    void EndDrawing();
    // The finished frame as RGBA rows, top row first; false (logged) when it cannot be read.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Called once, with the context still current, just before the context goes away.
    void SetContextClosingHandler(std::function<void()> handler);

    static double MonotonicSeconds();
    static void SleepSeconds(double seconds);

private:
    struct Backend;
    explicit PlatformWindow(std::unique_ptr<Backend> backend);
    std::unique_ptr<Backend> backend;
};

}  // namespace engine
