// SDL2 backend of the window and lifecycle events.
#include "engine/platform/PlatformWindow.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// The keys the game reads, by physical position (WASD stays WASD on other layouts).
bool ToKey(SDL_Scancode code, Key& key) {
    switch (code) {
        case SDL_SCANCODE_W: key = Key::W; return true;
        case SDL_SCANCODE_A: key = Key::A; return true;
        case SDL_SCANCODE_S: key = Key::S; return true;
        case SDL_SCANCODE_D: key = Key::D; return true;
        case SDL_SCANCODE_UP: key = Key::Up; return true;
        case SDL_SCANCODE_DOWN: key = Key::Down; return true;
        case SDL_SCANCODE_LEFT: key = Key::Left; return true;
        case SDL_SCANCODE_RIGHT: key = Key::Right; return true;
        case SDL_SCANCODE_M: key = Key::M; return true;
        case SDL_SCANCODE_ESCAPE: key = Key::Escape; return true;
        case SDL_SCANCODE_SPACE: key = Key::Space; return true;
        case SDL_SCANCODE_RETURN: key = Key::Enter; return true;
        case SDL_SCANCODE_F1: key = Key::F1; return true;
        case SDL_SCANCODE_F2: key = Key::F2; return true;
        case SDL_SCANCODE_F3: key = Key::F3; return true;
        default: return false;
    }
}

}  // namespace

struct PlatformWindow::Backend {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

std::unique_ptr<PlatformWindow> PlatformWindow::Open(const std::string& title, int width,
                                                     int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Cannot start the video system: ") + SDL_GetError() +
                   ". Use --headless on a machine without a display.");
        return nullptr;
    }
    auto backend = std::make_unique<Backend>();
    backend->window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (backend->window == nullptr) {
        Log::Error(std::string("Cannot open the game window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    backend->renderer = SDL_CreateRenderer(backend->window, -1, 0);
    return std::unique_ptr<PlatformWindow>(new PlatformWindow(std::move(backend)));
}

PlatformWindow::PlatformWindow(std::unique_ptr<Backend> backend) : backend(std::move(backend)) {}

PlatformWindow::~PlatformWindow() {
    if (backend->renderer != nullptr) {
        SDL_DestroyRenderer(backend->renderer);
    }
    SDL_DestroyWindow(backend->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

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
                if (event.key.repeat == 0 && ToKey(event.key.keysym.scancode, key)) {
                    Input::SetKeyDown(key, event.type == SDL_KEYDOWN);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    events.wentToBackground = true;
                } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
                    events.cameToForeground = true;
                }
                break;
            default:
                break;
        }
    }
    return events;
}

void PlatformWindow::Present() {
    if (backend->renderer == nullptr) {
        return;
    }
    SDL_SetRenderDrawColor(backend->renderer, 250, 236, 214, 255);
    SDL_RenderClear(backend->renderer);
    SDL_RenderPresent(backend->renderer);
}

double PlatformWindow::MonotonicSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void PlatformWindow::SleepSeconds(double seconds) {
    if (seconds > 0.0) {
        SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
    }
}

}  // namespace engine
