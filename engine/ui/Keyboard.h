#pragma once
// Keyboard input of a frame, as Input reports it: committed text, editing keys, and the input
// method's composition (text being composed, shown but not yet typed).
#include <string>

namespace Engine {

enum class KeyCode { Backspace, Return, LeftArrow, RightArrow, Delete, Home, End };

struct KeyboardEvent {
    enum class Kind { Text, Key } kind = Kind::Text;
    std::string text;  // Kind::Text: committed UTF-8, one or more code points
    KeyCode key = KeyCode::Return;  // Kind::Key
};

}  // namespace Engine
