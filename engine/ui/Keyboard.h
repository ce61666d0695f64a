#pragma once
// Keyboard input of a frame, as Input reports it: committed text, editing keys, and the input
// method's composition (text being composed, shown but not yet typed), in the order they came.
#include <string>

namespace Engine {

enum class KeyCode { Backspace, Return, LeftArrow, RightArrow, Delete, Home, End };

struct KeyboardEvent {
    enum class Kind { Text, Key, Composition } kind = Kind::Text;
    // Kind::Text: committed UTF-8, one or more code points; Kind::Composition: the whole text
    // being composed from then on, "" when the composing ended.
    std::string text;
    KeyCode key = KeyCode::Return;  // Kind::Key
    int cursor = -1;  // Kind::Composition: the composer's cursor in code points; -1 at the end
};

}  // namespace Engine
