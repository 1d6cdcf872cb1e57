// SDL2 backend of the window, its GLES 3.0 context, lifecycle events and pointer input.
#include "engine/platform/PlatformWindow.h"

#include <GLES3/gl3.h>  // required for the offscreen framebuffer and read-back
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/UrlOpener.h"

namespace engine {

namespace {

// The keys the game reads, by physical position (WASD stays WASD on other layouts).
bool ToKey(SDL_Scancode code, Key& key) {
    // A scancode that is not listed leaves `key` unset and returns false, so a caller may read
    // `key` only after true. A new game key needs a case here as well as in Key, or its presses
    // are dropped in PumpEvents.
    switch (code) {
        case SDL_SCANCODE_W:
            key = Key::W;
            return true;
        case SDL_SCANCODE_A:
            key = Key::A;
            return true;
        case SDL_SCANCODE_S:
            key = Key::S;
            return true;
        case SDL_SCANCODE_D:
            key = Key::D;
            return true;
        case SDL_SCANCODE_UP:
            key = Key::Up;
            return true;
        case SDL_SCANCODE_DOWN:
            key = Key::Down;
            return true;
        case SDL_SCANCODE_LEFT:
            key = Key::Left;
            return true;
        case SDL_SCANCODE_RIGHT:
            key = Key::Right;
            return true;
        case SDL_SCANCODE_M:
            key = Key::M;
            return true;
        case SDL_SCANCODE_ESCAPE:
            key = Key::Escape;
            return true;
        case SDL_SCANCODE_SPACE:
            key = Key::Space;
            return true;
        case SDL_SCANCODE_RETURN:
            key = Key::Enter;
            return true;
        case SDL_SCANCODE_F1:
            key = Key::F1;
            return true;
        case SDL_SCANCODE_F2:
            key = Key::F2;
            return true;
        case SDL_SCANCODE_F3:
            key = Key::F3;
            return true;
        default:
            return false;
    }
}

// One mask for both start and quit. SDL counts starts per subsystem, so the quit in ~Backend has
// to name the same systems that Open and OpenOffscreen started.
constexpr Uint32 VideoSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Sets what the next window and context will be created with. SDL reads these attributes inside
// SDL_CreateWindow and SDL_GL_CreateContext, so this has to run before both. `samples` 0 asks for
// no multisampling.
void AskForGles3(int samples) {
    // Attributes are global to SDL and outlive a failed or closed window; without the reset,
    // settings from an earlier attempt would leak into this one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

}  // namespace

// Owns the SDL window, the GL context and the offscreen targets. One exists only after
// SDL_InitSubSystem has succeeded, so its destructor can give that start back unconditionally. The
// open functions rely on this: they return nullptr at whatever step fails and leave the cleanup of
// a half-built backend to it.
struct PlatformWindow::Backend {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool offscreen = false;
    bool vSyncApplied = false;
    // False until the first ApplyVSync. Without it, a first request for "off" would equal the
    // initial vSyncApplied and be skipped, leaving the driver's own default interval in force.
    bool vSyncKnown = false;
    std::function<void(const PointerEvent&)> pointerHandler;
    std::function<void()> contextClosing;
    // Holds only fingers that are down now: HandleFinger adds an entry on down and removes it on
    // up.
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> our pointer id (1 and up)
    // Whether a mouse Down was sent without its Up yet. It gates moves and keeps Down and Up
    // strictly alternating for pointer 0.
    bool mouseHeld = false;

    // Offscreen only: the framebuffer drawn into, and the one read from when multisampled.
    int width = 0;
    // Both stay 0 for a real window, whose size is asked from SDL because the user can resize it.
    int height = 0;
    // 0 for a real window, which is also GL's name for the window's own framebuffer, so
    // BeginDrawing can bind this value in either mode.
    GLuint drawFramebuffer = 0;
    // Stays 0 when nothing has to be resolved; EndDrawing and ReadPixels use that as their test.
    GLuint resolveFramebuffer = 0;
    GLuint renderbuffers[3] = {0, 0, 0};  // colour, depth, resolved colour

    // The order matters: the closing handler needs live GL objects and a current context, GL
    // objects go before the context, the context before its window, and the video system last.
    // Another window's context may be current at this point, hence the switch first.
    ~Backend() {
        if (context != nullptr) {
            SDL_GL_MakeCurrent(window, context);
            if (contextClosing) {
                // Moved into a local that ends with this block, so whatever the handler has
                // captured is released while the context is still current.
                auto closing = std::move(contextClosing);
                closing();
            }
            if (drawFramebuffer != 0) {
                glDeleteFramebuffers(1, &drawFramebuffer);
            }
            if (resolveFramebuffer != 0) {
                glDeleteFramebuffers(1, &resolveFramebuffer);
            }
            // GL ignores zero names here, so this does nothing for a real window, which has no
            // renderbuffers.
            glDeleteRenderbuffers(3, renderbuffers);
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(VideoSystems);
    }

    // Expects `window` to be set and AskForGles3 to have run. On success the new context is
    // current, which the GL calls that follow in both open functions depend on. When only the
    // second step fails, the context stays stored for the destructor to delete.
    bool CreateContext() {
        context = SDL_GL_CreateContext(window);
        if (context == nullptr) {
            Log::Error(std::string("Cannot create an OpenGL ES 3.0 context: ") + SDL_GetError() +
                       ". Install Mesa's GLES and EGL drivers (tools/setup).");
            return false;
        }
        if (SDL_GL_MakeCurrent(window, context) != 0) {
            Log::Error(std::string("Cannot make the OpenGL ES context current: ") + SDL_GetError());
            return false;
        }
        return true;
    }

    // Builds the framebuffer the renderer draws into and, when multisampled, a second
    // single-sampled one to read from. Needs the context current and width and height set. Returns
    // with the draw framebuffer bound.
    bool CreateOffscreenTargets(int samples) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Asking for more than the driver's limit is a GL error that would leave the storage
        // unallocated. With a limit of 4, a request for 8 becomes 4 and a negative one becomes 0.
        samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
        glGenRenderbuffers(3, renderbuffers);
        glGenFramebuffers(1, &drawFramebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        // Zero samples gives ordinary single-sampled storage, so one call serves both cases.
        // Colour and depth must be given the same sample count, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                         height);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers[1]);
        if (!CheckFramebuffer("offscreen frame")) {
            return false;
        }
        if (samples > 0) {
            glGenFramebuffers(1, &resolveFramebuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[2]);
            // The same RGBA8 format and size as the drawn colour buffer: GLES 3.0 refuses to
            // resolve between differing formats. No depth is attached, as only colour is read
            // back.
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      renderbuffers[2]);
            if (!CheckFramebuffer("offscreen resolve")) {
                return false;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
        return true;
    }

    // Checks whichever framebuffer is bound to GL_FRAMEBUFFER, so the caller binds it and attaches
    // its buffers first. `what` only names it in the log.
    static bool CheckFramebuffer(const char* what) {
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(status));
            Log::Error(std::string("The ") + what + " framebuffer is incomplete (status " + code +
                       "); the GL driver lacks RGBA8 or 24-bit depth.");
            return false;
        }
        return true;
    }

    // Runs before every swap, so it calls SDL only when the wanted state differs from the last one
    // requested. The swap interval belongs to the current context, so one must be current. Before
    // a Runtime exists there is no setting to read, and vsync is taken as on.
    void ApplyVSync() {
        const bool wanted = Runtime::Exists() ? Time::VSync() : true;
        if (offscreen || (vSyncKnown && wanted == vSyncApplied)) {
            return;
        }
        vSyncKnown = true;
        // Recorded before the outcome is known: a display that refuses is then asked and warned
        // about once per change of the setting, not once per frame.
        vSyncApplied = wanted;
        if (SDL_GL_SetSwapInterval(wanted ? 1 : 0) != 0) {
            Log::Warning(std::string("The display refused to turn vsync ") +
                         (wanted ? "on" : "off") + ": " + SDL_GetError() +
                         "; the frame-rate cap still applies.");
        }
    }

    // The size in the units of mouse events, not of the drawable. On a display with twice the
    // density, an 800 x 600 window may have a 1600 x 1200 drawable, and pointers still range over
    // 800 x 600.
    Vector2 WindowPixels() const {
        if (offscreen) {
            return Vector2(static_cast<float>(width), static_cast<float>(height));
        }
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return Vector2(static_cast<float>(w), static_cast<float>(h));
    }

    // Calls the handler at once, inside PumpEvents. Events that arrive while no handler is set are
    // dropped, not queued.
    void SendPointer(PointerEvent::Kind kind, int pointerId, Vector2 position) {
        if (pointerHandler) {
            pointerHandler(PointerEvent{kind, pointerId, position});
        }
    }

    // Gives a finger the lowest free id on down and keeps it until up. With fingers 1 and 2 down,
    // lifting the first frees 1; the next finger becomes 1 while the other stays 2. A finger at x
    // 0.5 in an 800 wide window is reported at 400.
    void HandleFinger(const SDL_TouchFingerEvent& finger, Uint32 type) {
        // SDL reports fingers normalised to the window; the game works in window pixels.
        const Vector2 position = Vector2(finger.x, finger.y) * WindowPixels();
        if (type == SDL_FINGERDOWN) {
            int id = 1;
            while (std::any_of(fingers.begin(), fingers.end(),
                               [id](const auto& entry) { return entry.second == id; })) {
                ++id;
            }
            fingers[finger.fingerId] = id;
            SendPointer(PointerEvent::Kind::Down, id, position);
            return;
        }
        auto found = fingers.find(finger.fingerId);
        if (found == fingers.end()) {
            return;  // went down before the window saw it
        }
        // Copied out because the erase below invalidates `found`.
        const int id = found->second;
        if (type == SDL_FINGERUP) {
            fingers.erase(found);
            SendPointer(PointerEvent::Kind::Up, id, position);
        } else {
            SendPointer(PointerEvent::Kind::Move, id, position);
        }
    }
};

std::unique_ptr<PlatformWindow> PlatformWindow::Open(const std::string& title, int width,
                                                     int height) {
    // Tries up to three set-ups: with multisampling, without it if no such window could be made,
    // and without it again if the driver turns out to draw on the CPU. The context is current on
    // return.
    if (SDL_InitSubSystem(VideoSystems) != 0) {
        Log::Error(std::string("Cannot start the video system: ") + SDL_GetError() +
                   ". Use --headless on a machine without a display.");
        return nullptr;
    }
    auto backend = std::make_unique<Backend>();
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A window and its context with `samples` per pixel; false (reported) when either fails.
    auto open = [&](int samples, bool lastTry) {
        // The pixel format is fixed when the window is created, so changing the sample count means
        // a new window, not just a new context.
        AskForGles3(samples);
        backend->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (backend->window == nullptr) {
            // A first failure stays quiet because a second attempt follows; only the final one is
            // an error to the user.
            if (lastTry) {
                Log::Error(std::string("Cannot open the game window: ") + SDL_GetError());
            }
            // Leaves `window` null, which tells the caller below that another try makes sense. A
            // failed context leaves it set, and then there is no retry.
            return false;
        }
        return backend->CreateContext();
    };
    constexpr int PreferredSamples = 4;
    // Some displays have no multisampled configuration: ask again without it.
    if (!open(PreferredSamples, false) && (backend->window != nullptr || !open(0, true))) {
        return nullptr;
    }
    GLint samples = 0;
    // Reads what the driver granted, which can differ from what was requested.
    glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 0 && SoftwareRasteriser()) {
        // Four samples a pixel cost a software rasteriser four times the fill: start again
        // without them (the interface's edges are smoothed by its sprites either way).
        SDL_GL_DeleteContext(backend->context);
        backend->context = nullptr;
        SDL_DestroyWindow(backend->window);
        backend->window = nullptr;
        if (!open(0, true)) {
            return nullptr;
        }
    }
    backend->ApplyVSync();
    // While a real window is open, the store page and other addresses go to the desktop's
    // browser; offscreen and headless runs only log them.
    SetPlatformUrlOpener([](const std::string& address) {
        if (SDL_OpenURL(address.c_str()) != 0) {
            Log::Warning("Cannot open " + address + ": " + SDL_GetError() +
                         ". Open it in a browser yourself.");
        }
    });
    return std::unique_ptr<PlatformWindow>(new PlatformWindow(std::move(backend)));
}

// Goes by the driver's renderer string, so a context must be current. Without one GL gives no
// string, the name is empty and the answer is false.
bool PlatformWindow::SoftwareRasteriser() {
    const GLubyte* text = glGetString(GL_RENDERER);
    const std::string name = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    return name.find("llvmpipe") != std::string::npos ||
           name.find("softpipe") != std::string::npos ||
           name.find("SwiftShader") != std::string::npos;
}

std::unique_ptr<PlatformWindow> PlatformWindow::OpenOffscreen(int width, int height,
                                                              int antialiasSamples) {
    if (width <= 0 || height <= 0) {
        Log::Error("Cannot open an offscreen frame of " + std::to_string(width) + "x" +
                   std::to_string(height) + " pixels; both sides must be 1 or more.");
        return nullptr;
    }
    // Only when the video system is not up yet: a running display keeps its driver, and a
    // hidden window on it serves as well. The hint goes once the driver is chosen, so a later
    // real window gets the display again.
    const bool choosesDriver = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (choosesDriver) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    const int started = SDL_InitSubSystem(VideoSystems);
    if (choosesDriver) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (started != 0) {
        Log::Error(std::string("Cannot start the offscreen video system: ") + SDL_GetError() +
                   ". This SDL build may lack the offscreen driver.");
        return nullptr;
    }
    auto backend = std::make_unique<Backend>();
    backend->offscreen = true;
    backend->width = width;
    backend->height = height;
    // Still needed with 0, as it also selects the ES 3.0 profile for the context.
    AskForGles3(0);  // the framebuffer below carries the samples, not the pbuffer
    backend->window = SDL_CreateWindow("Stack & Serve (offscreen)", 0, 0, width, height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (backend->window == nullptr) {
        Log::Error(std::string("Cannot open an offscreen window: ") + SDL_GetError());
        return nullptr;
    }
    // Order matters: the targets are GL objects and need the context that the first call makes
    // current.
    if (!backend->CreateContext() || !backend->CreateOffscreenTargets(antialiasSamples)) {
        return nullptr;
    }
    return std::unique_ptr<PlatformWindow>(new PlatformWindow(std::move(backend)));
}

PlatformWindow::PlatformWindow(std::unique_ptr<Backend> backend) : backend(std::move(backend)) {}

// The opener is dropped first; `backend` is destroyed after this body and takes the context,
// window and video system with it. Offscreen windows never installed an opener, so they leave the
// current one alone.
PlatformWindow::~PlatformWindow() {
    if (!backend->offscreen) {
        SetPlatformUrlOpener(nullptr);
    }
}

// Drains SDL's queue. Keys and pointers are delivered while it runs, in queue order, but lifecycle
// changes are only gathered as flags: a minimise and a restore between two calls set both, without
// telling which came last.
PlatformEvents PlatformWindow::PumpEvents() {
    PlatformEvents events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                events.quitRequested = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                events.wentToBackground = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                events.cameToForeground = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key key;
                // Auto-repeat is skipped, so holding a key gives one press. ToKey fills `key` only
                // when it returns true, and the && keeps it unread otherwise.
                if (event.key.repeat == 0 && ToKey(event.key.keysym.scancode, key)) {
                    Input::SetKeyDown(key, event.type == SDL_KEYDOWN);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Touches arrive as finger events too; the mouse copies SDL makes are dropped.
                if (event.button.which == SDL_TOUCH_MOUSEID ||
                    event.button.button != SDL_BUTTON_LEFT) {
                    break;
                }
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                // Drops a release whose press was already ended by the focus loss below, or was
                // never seen, so the handler does not get a second Up.
                if (down == backend->mouseHeld) {
                    break;
                }
                backend->mouseHeld = down;
                backend->SendPointer(down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0,
                                     Vector2(static_cast<float>(event.button.x),
                                             static_cast<float>(event.button.y)));
                break;
            }
            case SDL_MOUSEMOTION:
                if (event.motion.which != SDL_TOUCH_MOUSEID && backend->mouseHeld) {
                    backend->SendPointer(PointerEvent::Kind::Move, 0,
                                         Vector2(static_cast<float>(event.motion.x),
                                                 static_cast<float>(event.motion.y)));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                backend->HandleFinger(event.tfinger, event.type);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    events.wentToBackground = true;
                } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
                    events.cameToForeground = true;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && backend->mouseHeld) {
                    // The button's release goes to another window: end the press here.
                    backend->mouseHeld = false;
                    int x = 0;
                    int y = 0;
                    SDL_GetMouseState(&x, &y);
                    backend->SendPointer(PointerEvent::Kind::Up, 0,
                                         Vector2(static_cast<float>(x), static_cast<float>(y)));
                }
                break;
            default:
                break;
        }
    }
    return events;
}

void PlatformWindow::Present() {
    if (backend->offscreen) {
        // There is nothing to swap, so this blocks until the GPU is done; time measured around
        // Present then covers the drawing itself.
        glFinish();
        return;
    }
    backend->ApplyVSync();
    SDL_GL_SwapWindow(backend->window);
}

void PlatformWindow::SetPointerHandler(std::function<void(const PointerEvent&)> handler) {
    backend->pointerHandler = std::move(handler);
}

bool PlatformWindow::IsOffscreen() const {
    return backend->offscreen;
}

Vector2 PlatformWindow::WindowSize() const {
    return backend->WindowPixels();
}

// Asked anew on every call for a real window, since resizing or moving to another display can
// change it.
int PlatformWindow::DrawableWidth() const {
    if (backend->offscreen) {
        return backend->width;
    }
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(backend->window, &w, &h);
    return w;
}

int PlatformWindow::DrawableHeight() const {
    if (backend->offscreen) {
        return backend->height;
    }
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(backend->window, &w, &h);
    return h;
}

// Call before drawing each frame; on false nothing is bound and the frame should not be drawn. The
// switch is skipped when the context is already current.
bool PlatformWindow::BeginDrawing() {
    if (SDL_GL_GetCurrentContext() != backend->context &&
        SDL_GL_MakeCurrent(backend->window, backend->context) != 0) {
        Log::Error(std::string("Cannot make the window's GL context current: ") + SDL_GetError() +
                   "; the frame is skipped.");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, backend->drawFramebuffer);
    return true;
}

void PlatformWindow::EndDrawing() {
    // A real window resolves its own samples when it swaps, and an offscreen frame without
    // multisampling can be read directly.
    if (backend->resolveFramebuffer == 0) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backend->drawFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backend->resolveFramebuffer);
    // A multisampled source must be copied with identical rectangles, without scaling. Only colour
    // is copied, as the target has no depth.
    glBlitFramebuffer(0, 0, backend->width, backend->height, 0, 0, backend->width, backend->height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Puts the draw framebuffer back on both the read and draw targets, so later drawing does not
    // land in the resolved copy.
    glBindFramebuffer(GL_FRAMEBUFFER, backend->drawFramebuffer);
}

// Call after EndDrawing, or a multisampled frame yields the previous resolve, and before Present
// for a real window, whose back buffer is undefined after the swap. On failure `rgba` is left as
// it was, though `width` and `height` may already be set.
bool PlatformWindow::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!BeginDrawing()) {
        return false;
    }
    width = DrawableWidth();
    height = DrawableHeight();
    // glReadPixels refuses a multisampled framebuffer, so the resolved copy is read when there is
    // one.
    const GLuint source =
        backend->resolveFramebuffer != 0 ? backend->resolveFramebuffer : backend->drawFramebuffer;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    while (glGetError() != GL_NO_ERROR) {
        // Errors of earlier drawing are the renderer's to report, not this read's.
    }
    // Rows must be tightly packed to match rowBytes; a larger alignment left by other code could
    // pad them and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, backend->drawFramebuffer);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("Reading the frame back failed (GL error " + std::to_string(error) + ").");
        return false;
    }
    // GL's rows start at the bottom; images start at the top.
    rgba.resize(bottomUp.size());
    // With 3 rows of 2 pixels, rowBytes is 8: output row 0 takes bytes 16 to 23, row 1 takes 8 to
    // 15 and row 2 takes 0 to 7.
    for (int row = 0; row < height; ++row) {
        std::copy_n(bottomUp.begin() + static_cast<ptrdiff_t>(rowBytes) * (height - 1 - row),
                    rowBytes, rgba.begin() + static_cast<ptrdiff_t>(rowBytes) * row);
    }
    return true;
}

// Holds a single handler: setting another replaces it. ~Backend calls it, and only if a context
// was made.
void PlatformWindow::SetContextClosingHandler(std::function<void()> handler) {
    backend->contextClosing = std::move(handler);
}

double PlatformWindow::MonotonicSeconds() {
    // Counts from an arbitrary start, so only differences between two readings mean anything.
    // Changes to the system clock do not affect it.
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void PlatformWindow::SleepSeconds(double seconds) {
    if (seconds <= 0.0) {
        return;
    }
    // SDL_Delay takes whole milliseconds and may wake late, so it sleeps short of the end and
    // the last millisecond or two is waited out: a 60 fps frame then lasts 16.7 ms, not 16.
    const double end = MonotonicSeconds() + seconds;
    constexpr double SpinSeconds = 0.002;
    if (seconds > SpinSeconds) {
        // The cast rounds down, which also errs on the early side. For 16.7 ms the request is
        // 14.7, so SDL sleeps 14 and the loop below covers the remaining 2.7. Waits of 2 ms or
        // less skip the sleep and are spent wholly in the loop.
        SDL_Delay(static_cast<Uint32>((seconds - SpinSeconds) * 1000.0));
    }
    while (MonotonicSeconds() < end) {
        // Lets other threads run while waiting, though this thread still keeps a core busy, which
        // is why SpinSeconds is kept small.
        std::this_thread::yield();
    }
}

}  // namespace engine
