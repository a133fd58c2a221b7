/*
 * Fills one mail-list button from its client message and passes clicks on to the message handler.
 * SetButtonName copies the name and plight into the texts and builds the initials with
 * GetFirstLetterOfEachWord, which cuts one UTF-8 sequence per word and upper-cases it through the
 * local helpers. clientMessage must be set before SetButtonName runs, as a later change to it
 * shows only after another call.
 */
#include "game/CrimeMailBtn.h"

#include <algorithm>
#include <locale>
#include <optional>

#include "game/ClientMessagesHandler.h"
#include "game/SoundManager.h"

namespace game {

namespace {

// Length of the UTF-8 sequence that starts with this byte; 1 for a stray continuation byte.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    // Leads F5 to FF fall through to here and count as one byte.
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// Joins the payload bits of one whole sequence: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
// Continuation bytes are masked, not checked.
char32_t Decode(const std::string& s) {
    auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (s.size()) {
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        default: return b(0);
    }
}

std::string Encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Upper case of one character (a whole UTF-8 sequence): by the C.UTF-8 locale's table when the
// system has it, else of the ASCII letters only.
std::string Upper(const std::string& character) {
    if (character.size() == 1) {
        char c = character[0];
        return std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    // Looked up once, on the first multi-byte character; the locale constructor throws when the
    // name is unknown, and the empty optional then leaves such characters unchanged.
    static const std::optional<std::locale> unicode = []() -> std::optional<std::locale> {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }();
    if (!unicode || !std::has_facet<std::ctype<wchar_t>>(*unicode)) return character;
    const char32_t c = Decode(character);
    const wchar_t upper = std::use_facet<std::ctype<wchar_t>>(*unicode).toupper(static_cast<wchar_t>(c));
    return upper == static_cast<wchar_t>(c) ? character : Encode(static_cast<char32_t>(upper));
}

}  // namespace

std::string CrimeMailBtn::GetFirstLetterOfEachWord(const std::string& input) {
    std::string result;
    std::size_t i = 0;
    while (i < input.size()) {
        if (input[i] == ' ') {
            ++i;
            continue;
        }
        // Clipped to the bytes left, so a lead byte that promises three with one remaining yields
        // a single byte.
        const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(input[i])), input.size() - i);
        result += Upper(input.substr(i, n));
        // In "ada  mae" the blank at 3 moves i to 4, a second blank that the branch above skips,
        // and the next letter is taken at 5. Without a further blank the last word is done.
        const std::size_t blank = input.find(' ', i);
        if (blank == std::string::npos) break;
        i = blank + 1;
    }
    return result;
}

void CrimeMailBtn::SetButtonName() {
    if (clientNameSmallTxt) clientNameSmallTxt->text = GetFirstLetterOfEachWord(clientMessage.clientName);
    if (clientMajbooriTxt) clientMajbooriTxt->text = clientMessage.clientMajboori;
    if (clientNameTxt) clientNameTxt->text = clientMessage.clientName;
    if (complete) complete->SetActive(clientMessage.isCompleted);
    if (incomplete) incomplete->SetActive(!clientMessage.isCompleted);
}

void CrimeMailBtn::ShowMessage() {
    SoundManager::Instance()->PlaySound(SoundName::ButtonClick);
    ClientMessagesHandler::Instance()->ShowUI(this);
}

}  // namespace game
