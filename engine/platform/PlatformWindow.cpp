// SDL2 backend of the window and lifecycle events.
#include "engine/platform/PlatformWindow.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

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
    backend->window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
            case SDL_APP_TERMINATING: events.quitRequested = true; break;
            case SDL_APP_WILLENTERBACKGROUND: events.wentToBackground = true; break;
            case SDL_APP_DIDENTERFOREGROUND: events.cameToForeground = true; break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    events.wentToBackground = true;
                } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
                    events.cameToForeground = true;
                }
                break;
            default: break;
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
