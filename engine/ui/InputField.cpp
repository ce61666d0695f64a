/*
 * Edits a line of text from the frame's keyboard events and works out where its caret and
 * composition are drawn. Focus is a single handle in UISystem, so giving it to one field takes it
 * from another. ProcessKeyboard first checks whether the focus should end, then applies the events
 * in order; ShowText copies the result to the label and placeholder. Caret positions count code
 * points, so edits decode the UTF-8 text, change it and encode it again. Event handlers run in the
 * middle of this and may change the text, the focus or the field itself.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/core/Utf8.h"

namespace Engine {

bool InputField::isFocused() const { return UISystem::Get().focusedField.Get() == this; }

void InputField::ActivateInputField() {
    if (isFocused() || !IsInteractable()) return;
    UISystem& ui = UISystem::Get();
    // The previous field gives up the focus first, so its onEndEdit runs before this field becomes
    // the focused one.
    if (InputField* other = ui.focusedField.Get()) other->DeactivateInputField();
    ui.focusedField = this;
    caretPosition = static_cast<int>(Utf8::CodePointCount(text));
    focusedAt = Time::realtimeSinceStartup;
    ShowText();
}

void InputField::DeactivateInputField() {
    if (!isFocused()) return;
    // The focus is cleared before the event, so a handler that calls this again stops at the check
    // above and onEndEdit is not raised twice.
    UISystem::Get().focusedField = Handle<InputField>();
    ShowText();
    onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(const PointerEventDataPtr&) {
    if (armed && IsInteractable()) ActivateInputField();
    // The click uses up `armed` even when the field cannot take input, so a stale value cannot
    // serve a later click.
    armed = false;
}

void InputField::ClampCaret() {
    // `text` is public and may have been shortened elsewhere. A caret past the end would make the
    // insert in Insert throw.
    caretPosition = std::clamp(caretPosition, 0, static_cast<int>(Utf8::CodePointCount(text)));
}

void InputField::Insert(const std::string& typed) {
    std::u32string now = Utf8::Decode(text);
    std::u32string add = Utf8::Decode(typed);
    if (characterLimit > 0) {
        // With a limit of 10 and 8 code points present, typing 5 keeps the first 2. Text already
        // over the limit leaves no room, rather than wrapping the unsigned subtraction, and is not
        // cut itself.
        const size_t room = now.size() >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - now.size();
        if (add.size() > room) add.resize(room);
    }
    if (add.empty()) return;
    // Relies on the caller having clamped the caret.
    now.insert(static_cast<size_t>(caretPosition), add);
    caretPosition += static_cast<int>(add.size());
    text = Utf8::Encode(now);
    // Text and caret are both up to date before handlers see the change.
    onValueChanged.Invoke(text);
}

void InputField::ProcessKeyboard() {
    if (!isFocused()) return;
    // onValueChanged and onEndEdit can run code that destroys this field, so the loop tests this
    // handle before touching members again.
    Handle<InputField> self(this);
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    // A press that went to anything but this field ends the editing.
    if (EventSystem* es = EventSystem::current()) {
        for (const Touch& t : Input::touches()) {
            if (t.phase != TouchPhase::Began) continue;
            PointerEventDataPtr rec = es->PointerRecord(t.fingerId);
            // A finger with no pointer record counts as a press elsewhere.
            if (!rec || rec->pointerPress.Get() != gameObject()) {
                DeactivateInputField();
                return;
            }
        }
    }
    // Whether the input method was composing when each key came, not at the end of the frame:
    // a Backspace typed just before a new composition began in the same frame is the field's.
    bool composing = UISystem::Get().composingBefore;
    for (const KeyboardEvent& e : Input::keyboardEvents()) {
        // The handle is tested first, as isFocused says nothing about whether the object still
        // exists.
        if (!self || !isFocused()) return;
        ClampCaret();
        if (e.kind == KeyboardEvent::Kind::Composition) {
            // For Backspace, composition "x", Backspace in one frame with no composing before it,
            // the first Backspace edits the text and the second is skipped.
            composing = !e.text.empty();
            continue;
        }
        if (e.kind == KeyboardEvent::Kind::Text) {
            Insert(e.text);
            focusedAt = Time::realtimeSinceStartup;
            continue;
        }
        if (composing) continue;
        // Decoded afresh for each key, since an earlier event's handler may have replaced the
        // text.
        std::u32string now = Utf8::Decode(text);
        const auto caret = static_cast<size_t>(caretPosition);
        switch (e.key) {
        case KeyCode::Backspace:
            // This break leaves only the switch, so a key that deletes nothing still restarts the
            // blink below.
            if (caret == 0) break;
            now.erase(caret - 1, 1);
            --caretPosition;
            text = Utf8::Encode(now);
            onValueChanged.Invoke(text);
            break;
        case KeyCode::Delete:
            if (caret >= now.size()) break;
            now.erase(caret, 1);
            text = Utf8::Encode(now);
            onValueChanged.Invoke(text);
            break;
        case KeyCode::LeftArrow: caretPosition = std::max(0, caretPosition - 1); break;
        case KeyCode::RightArrow: caretPosition = std::min(static_cast<int>(now.size()), caretPosition + 1); break;
        case KeyCode::Home: caretPosition = 0; break;
        case KeyCode::End: caretPosition = static_cast<int>(now.size()); break;
        // Enter ends the editing at once, and this field ignores the frame's remaining events.
        case KeyCode::Return: DeactivateInputField(); return;
        }
        focusedAt = Time::realtimeSinceStartup;
    }
    if (self) ShowText();
}

std::string InputField::DisplayedText() const {
    const std::string& composition = Input::compositionString();
    if (!isFocused() || composition.empty()) return text;
    std::u32string shown = Utf8::Decode(text);
    // Clamped locally because this const method can be called after `text` was changed and before
    // ClampCaret runs.
    const size_t at = std::min(static_cast<size_t>(std::max(caretPosition, 0)), shown.size());
    shown.insert(at, Utf8::Decode(composition));
    return Utf8::Encode(shown);
}

std::pair<int, int> InputField::CompositionRange() const {
    const std::string& composition = Input::compositionString();
    if (!isFocused() || composition.empty()) return {0, 0};
    const int at = std::clamp(caretPosition, 0, static_cast<int>(Utf8::CodePointCount(text)));
    // With text "abc", caret 1 and composition "xy", the shown text is "axybc" and the range is 1
    // to 3.
    return {at, at + static_cast<int>(Utf8::CodePointCount(composition))};
}

void InputField::ShowText() {
    const std::string shown = DisplayedText();
    if (Text* label = textComponent.Get()) label->text = shown;
    // The test is on the shown text, so a composition hides the placeholder before anything is
    // committed.
    if (Graphic* p = placeholder.Get()) p->enabled = shown.empty();
}

void InputField::OnLateUpdate() {
    Selectable::OnLateUpdate();
    // Repeated here for unfocused fields too, so text assigned by scripts reaches the label
    // without a keyboard event.
    ClampCaret();
    ShowText();
}

void InputField::OnDestroy() {
    // The focus is dropped without raising onEndEdit.
    if (isFocused()) UISystem::Get().focusedField = Handle<InputField>();
}

namespace {
// Where a caret before displayed code point `index` stands, canvas units: its bottom-left and
// the line's height.
std::optional<Rect> CaretAt(const Text& label, const std::string& shown, int index, float width) {
    RectTransform* rt = label.rectTransform();
    if (!rt) return std::nullopt;
    const TextLayout layout = label.Layout(shown);
    const Vector2 off = layout.CaretOffset(static_cast<size_t>(std::max(index, 0)), UISystem::Get().Measure(), label.fontSize);
    const Rect r = rt->CanvasRect();
    // Layout offsets run down from the top edge while canvas y runs up. With the top at 100, an
    // offset of 20 and a line height of 20, the caret's bottom is at 60.
    return Rect{r.x + off.x, r.yMax() - off.y - layout.lineHeight, width, layout.lineHeight};
}
}  // namespace

std::optional<Rect> InputField::CaretRect() const {
    const Text* label = textComponent.Get();
    if (!label || !isFocused()) return std::nullopt;
    // On for the first half of each blink, counted from the last edit, so typing shows it.
    const double blinks = (Time::realtimeSinceStartup - focusedAt) * caretBlinkRate;
    if (caretBlinkRate > 0 && blinks - std::floor(blinks) >= 0.5) return std::nullopt;
    const auto range = CompositionRange();
    // While composing, the caret stands at the composition's end; the cursor sent with the event
    // is not used.
    const int at = range.second > range.first ? range.second : std::clamp(caretPosition, 0, static_cast<int>(Utf8::CodePointCount(text)));
    return CaretAt(*label, DisplayedText(), at, caretWidth);
}

std::optional<Rect> InputField::CompositionUnderline() const {
    const Text* label = textComponent.Get();
    const auto range = CompositionRange();
    if (!label || range.second <= range.first) return std::nullopt;
    const std::string shown = DisplayedText();
    const auto from = CaretAt(*label, shown, range.first, 0);
    const auto to = CaretAt(*label, shown, range.second, 0);
    if (!from || !to) return std::nullopt;
    // A composition that wraps is underlined on its first line only.
    const float right = to->y == from->y ? to->x : label->rectTransform()->CanvasRect().xMax();
    const float thickness = std::max(1.0f, static_cast<float>(label->fontSize) / 16.0f);
    return Rect{from->x, from->y, std::max(0.0f, right - from->x), thickness};
}

std::optional<Rect> InputField::CompositionRect() const {
    const Text* label = textComponent.Get();
    if (!label || !isFocused()) return std::nullopt;
    auto [first, last] = CompositionRange();
    // With no composition both ends fall on the caret, giving a rectangle of zero width but full
    // line height.
    if (last <= first) first = last = std::clamp(caretPosition, 0, static_cast<int>(Utf8::CodePointCount(text)));
    const std::string shown = DisplayedText();
    const auto from = CaretAt(*label, shown, first, 0);
    const auto to = CaretAt(*label, shown, last, 0);
    if (!from || !to) return std::nullopt;
    // The label's RectTransform exists here, because CaretAt returns nothing without one.
    const float right = to->y == from->y ? to->x : label->rectTransform()->CanvasRect().xMax();
    return Rect{from->x, from->y, std::max(0.0f, right - from->x), from->height};
}

}  // namespace Engine
