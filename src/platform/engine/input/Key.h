#pragma once

namespace engine {

// The keys that the game tells apart. Digits and letters run on from Digit0, CapitalA and A.
enum class Key : int {
    None = 0,
    Back = 6, // Escape on a desktop
    Backspace,
    Tab,
    Enter,
    KeypadEnter,
    Delete,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    KeypadUp,
    KeypadDown,
    Space,
    Comma,
    Minus,
    Period,
    Plus,  // also the equals key, which bears it
    Paste, // Ctrl+V
    Digit0 = 76,
    Digit9 = Digit0 + 9,
    CapitalA = 93,
    CapitalP = CapitalA + ('P' - 'A'),
    CapitalZ = CapitalA + 25,
    A = 124,
    P = A + ('p' - 'a'),
    R = A + ('r' - 'a'),
    Z = A + 25,
};

// The key that types an ASCII character, or None; and the character that a key types, or 0.
Key keyForCharacter(char character);
char characterOfKey(Key key);

} // namespace engine
