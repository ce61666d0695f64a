#pragma once
// A one-line text input field. `text` is the committed text (UTF-8); the field shows it in
// textComponent, with the input method's composition inserted at the caret while it has the
// focus, and shows the placeholder graphic instead while both are empty.
//
// Focus: a click on the field (with it taking input) gives it the focus, the caret at the end;
// a press anywhere else, Enter, or the field ceasing to take input takes it away. At most one
// field has the focus. Losing the focus raises onEndEdit once with the text.
//
// Typing, with the focus (the frame's keyboard input, in order): committed text is inserted at
// the caret, cut to what characterLimit (code points, 0 for none) leaves room for; Backspace
// removes the code point before the caret, Delete the one after; Left, Right, Home and End move
// the caret by code points. Keys that come while a composition is shown (as of their place among
// the frame's events) belong to the input method and do nothing here; the composition's text
// becomes part of `text` only when committed.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Rect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class InputField : public Behaviour<InputField, Selectable>, public IPointerClickHandler {
public:
    std::string text;
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;
    int characterLimit = 0;   // code points; 0: no limit
    int caretPosition = 0;    // code points from the start of `text`
    float caretBlinkRate = 0.85f;  // blinks per second of real time
    float caretWidth = 2;          // canvas units
    Color caretColor{0.2f, 0.2f, 0.2f, 1};
    UIEvent<const std::string&> onEndEdit;
    UIEvent<const std::string&> onValueChanged;

    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();  // raises onEndEdit when it had the focus

    // What textComponent shows: `text` with the composition at the caret while focused.
    std::string DisplayedText() const;
    // The composition's span in DisplayedText, in code points; empty when none is shown.
    std::pair<int, int> CompositionRange() const;
    // The caret's rectangle and the composition's underline in canvas units, for the drawing;
    // nothing when not shown (unfocused, or the caret in the off half of its blink).
    std::optional<Rect> CaretRect() const;
    std::optional<Rect> CompositionUnderline() const;
    // Where the input method's candidates belong: along the composition, or at the caret when
    // none is shown, one line high, canvas units; nothing while unfocused. It does not blink.
    std::optional<Rect> CompositionRect() const;

    void OnPointerClick(const PointerEventDataPtr& eventData) override;

    // Called by the UI system in step 4b: presses elsewhere, then the frame's typing.
    void ProcessKeyboard();

protected:
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    void Insert(const std::string& typed);
    void ClampCaret();
    void ShowText();
    double focusedAt = 0;  // real seconds since start-up when the caret last moved
};

}  // namespace Engine
