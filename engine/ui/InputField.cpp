/*
 * Edits a line of UTF-8 text. Pointer presses give the field focus through UiEventSystem,
 * ProcessTyping turns a frame's input into a new text, and SetText limits, shows and announces it.
 * Losing focus goes through DeactivateInputField, which reports the final text.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiEventSystem.h"

namespace engine {
namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Cuts a UTF-8 text after `limit` characters.
std::string FirstCharacters(const std::string& s, int limit) {
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(s[i]))) continue;
        // Cuts only where a character starts: with limit 2, "aéb" (4 bytes) is cut at byte 3,
        // giving "aé".
        if (count == limit) return s.substr(0, i);
        ++count;
    }
    return s;
}

// Removes the trailing continuation bytes and then the lead byte, so no partial character stays
// behind.
void DropLastCharacter(std::string& s) {
    while (!s.empty() && IsContinuation(static_cast<unsigned char>(s.back()))) s.pop_back();
    if (!s.empty()) s.pop_back();
}
}  // namespace

std::string InputField::Limited(const std::string& value) const {
    return characterLimit > 0 ? FirstCharacters(value, characterLimit) : value;
}

void InputField::Show() {
    if (Text* t = textComponent.Get()) t->text = text;
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text.empty());
}

void InputField::SetText(const std::string& value) {
    std::string next = Limited(value);
    if (next == text) return;
    text = std::move(next);
    Show();
    onValueChanged.Invoke(text);
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    text = Limited(value);
    Show();
}

void InputField::ActivateInputField() {
    if (focused || !IsActiveAndEnabled() || !IsInteractable()) return;
    focused = true;
    Runtime::Current().System<UiEventSystem>().SetFocus(this);
}

void InputField::DeactivateInputField() {
    if (!focused) return;
    // Cleared before SetFocus and onEndEdit run, so a call back into this method returns at once
    // and the event is not repeated.
    focused = false;
    if (Runtime::HasCurrent())
        if (auto* system = Runtime::Current().FindSystem<UiEventSystem>(); system && system->FocusedField() == this)
            system->SetFocus(nullptr);
    onEndEdit.Invoke(text);
}

void InputField::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    ActivateInputField();
}

void InputField::ProcessTyping() {
    if (!focused) return;
    // A field disabled or made non-interactable while editing ends here, and this frame's typing
    // is dropped.
    if (!IsActiveAndEnabled() || !IsInteractable()) {
        DeactivateInputField();
        return;
    }
    std::string next = text;
    bool end = false;
    for (char c : Input::TypedText()) {
        if (c == '\n' || c == '\r') {
            end = true;
            // Characters typed after the line break in the same frame are discarded.
            break;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;  // control characters
        next.push_back(c);
    }
    if (Input::GetKeyDown("backspace")) DropLastCharacter(next);
    // Set before editing ends, so onEndEdit receives this frame's characters too.
    SetText(next);
    if (end || Input::GetKeyDown("return") || Input::GetKeyDown("enter")) DeactivateInputField();
}

void InputField::Awake() {
    Selectable::Awake();
    // Cuts an initial text that exceeds the limit, without firing onValueChanged.
    text = Limited(text);
    Show();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

}  // namespace engine
