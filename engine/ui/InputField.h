#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

// A one-line text field. A press on it starts editing; while editing, the characters typed each
// frame (Input::TypedText) are added, "backspace" removes the last character, and "return" or a
// press anywhere else ends editing with onEndEdit. The text never holds more than
// characterLimit characters (0: no limit).
class InputField final : public Selectable {
public:
    Ref<Text> textComponent;  // shows the text
    Ref<Graphic> placeholder; // shown while the text is empty
    int characterLimit = 0;   // characters (not bytes); 0 means no limit
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    static void Reflect(TypeBuilder<InputField>& t) {
        t.Inherit<Selectable>()
            .Field("text", &InputField::text)
            .Field("characterLimit", &InputField::characterLimit)
            .Field("textComponent", &InputField::textComponent)
            .Field("placeholder", &InputField::placeholder)
            .Field("onValueChanged", &InputField::onValueChanged)
            .Field("onEndEdit", &InputField::onEndEdit)
            .Op("SetText", &InputField::SetText)
            .Op("ActivateInputField", &InputField::ActivateInputField)
            .Op("DeactivateInputField", &InputField::DeactivateInputField);
    }

    const std::string& GetText() const { return text; }
    // Cut to characterLimit; onValueChanged fires when the text changed.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);

    bool IsFocused() const { return focused; }
    void ActivateInputField();
    // Ends editing; fires onEndEdit when it was editing.
    void DeactivateInputField();

    int PointerEvents() const override { return Down | Up; }
    void OnPointerDown(const PointerEventData& e) override;

    // One frame of typing while focused; the event system calls it.
    void ProcessTyping();

    void Awake() override;
    void OnDisable() override;

private:
    std::string Limited(const std::string& value) const;
    void Show();

    std::string text;
    bool focused = false;
};

}  // namespace engine
