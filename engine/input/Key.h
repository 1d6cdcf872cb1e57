// The keyboard keys the game listens to, by our own names: the platform layer translates its
// key codes into these, so nothing above it sees SDL's.
#pragma once

namespace engine {

enum class Key {
    W,
    A,
    S,
    D,
    Up,
    Down,
    Left,
    Right,
    M,
    Escape,
    Space,
    Enter,
    F1,
    F2,
    F3,
};
inline constexpr int KeyCount = static_cast<int>(Key::F3) + 1;

}  // namespace engine
