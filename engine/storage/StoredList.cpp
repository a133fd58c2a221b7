#include "engine/storage/StoredList.h"

#include <cstdint>
#include <limits>

namespace engine::detail {
namespace {

// A single pass over the text that builds no document. It takes only the plainest form of JSON
// (what Save writes, with white space allowed) and gives up on anything else: a fault, an escape
// it does not decode, a number with a fraction or an exponent, a member value of the wrong kind.
// Giving up is never an answer of its own: the careful reader then reads the text again and is
// the one that explains a fault, so both readers agree on every text.
class QuickReader {
public:
    QuickReader(std::string_view text, const TypeInfo& record, void* list, void* (*append)(void*))
        : text(text), record(record), list(list), append(append), ctx("json") {
        ctx.resolvesReferences = false;
    }

    bool ReadDocument() {
        SkipBlanks();
        if (!Take('{')) return false;
        bool sawList = false;
        SkipBlanks();
        if (!Take('}')) {
            do {
                SkipBlanks();
                std::string key;
                if (!ReadString(key) || !Colon()) return false;
                if (key == "list") {
                    if (sawList) return false;  // the careful reader keeps the last one
                    sawList = true;
                    if (!ReadList()) return false;
                } else if (!SkipValue(kDocumentDepth)) {
                    return false;
                }
                SkipBlanks();
            } while (Take(','));
            if (!Take('}')) return false;
        }
        SkipBlanks();
        return sawList && at == text.size();
    }

private:
    // Arrays and objects already open around a value: the document, the list, a record.
    static constexpr int kDocumentDepth = 1;
    static constexpr int kRecordDepth = 3;

    bool ReadList() {
        if (!Take('[')) return false;
        SkipBlanks();
        if (Take(']')) return true;
        do {
            SkipBlanks();
            if (!ReadRecord(append(list))) return false;
            SkipBlanks();
        } while (Take(','));
        return Take(']');
    }

    bool ReadRecord(void* out) {
        if (!Take('{')) return false;
        SkipBlanks();
        if (Take('}')) return true;
        size_t next = 0;  // members usually come in declaration order
        do {
            SkipBlanks();
            std::string key;
            if (!ReadString(key) || !Colon()) return false;
            const FieldInfo* field = nullptr;
            if (next < record.fields.size() && record.fields[next].name == key) field = &record.fields[next];
            else field = record.FindField(key);
            if (!field) {
                if (!SkipValue(kRecordDepth)) return false;  // unknown members are ignored
            } else {
                next = static_cast<size_t>(field - record.fields.data()) + 1;
                Json value;
                if (!ReadValue(value) || !field->read(out, value, ctx, kNoPath)) return false;
            }
            SkipBlanks();
        } while (Take(','));
        return Take('}');
    }

    // A member's value: scalars directly, arrays and objects through the document parser.
    bool ReadValue(Json& value) {
        if (at >= text.size()) return false;
        const char c = text[at];
        if (c == '"') {
            std::string s;
            if (!ReadString(s)) return false;
            value = std::move(s);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return ReadInteger(value);
        if (Word("true")) return value = true, true;
        if (Word("false")) return value = false, true;
        if (Word("null")) return value = nullptr, true;
        if (c == '[' || c == '{') return ParseNested(value, kRecordDepth);
        return false;
    }

    // A value nobody reads is only checked; a number of any form goes to the document parser.
    bool SkipValue(int depthAround) {
        Json ignored;
        if (at >= text.size()) return false;
        const char c = text[at];
        if (c == '[' || c == '{') return ParseNested(ignored, depthAround);
        if (c == '-' || (c >= '0' && c <= '9')) {
            const size_t start = at;
            while (at < text.size() && std::string_view("+-.0123456789eE").find(text[at]) != std::string_view::npos) ++at;
            std::string why;
            return ParseJson(text.substr(start, at - start), ignored, why);
        }
        return ReadValue(ignored);
    }

    // An array or object: its extent is found by its brackets, and the document parser checks it
    // whole (a wrong extent is a fault it finds).
    bool ParseNested(Json& value, int depthAround) {
        const size_t start = at;
        const size_t end = detail::WalkBrackets(text, start, std::numeric_limits<int>::max(), true).closedAt;
        if (end == std::string_view::npos) {
            at = text.size();
            return false;
        }
        at = end;
        std::string why;
        return ParseJson(text.substr(start, at - start), value, why, JsonRecord::kMaxDepth - depthAround);
    }

    bool ReadInteger(Json& value) {
        const bool negative = Take('-');
        const size_t first = at;
        std::uint64_t magnitude = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
            ++at;
        }
        const size_t digits = at - first;
        // No digits, a leading zero, more digits than always fit, or a fraction or exponent.
        if (digits == 0 || digits > 18 || (digits > 1 && text[first] == '0')) return false;
        if (at < text.size() && (text[at] == '.' || text[at] == 'e' || text[at] == 'E')) return false;
        // As the document parser keeps them: a number without a sign is unsigned.
        if (negative) value = -static_cast<std::int64_t>(magnitude);
        else value = magnitude;
        return true;
    }

    // A string without \u escapes, in well-formed UTF-8 and without control characters.
    bool ReadString(std::string& out) {
        if (!Take('"')) return false;
        while (at < text.size()) {
            const size_t runStart = at;
            while (at < text.size()) {
                const auto c = static_cast<unsigned char>(text[at]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++at;
            }
            out.append(text.data() + runStart, at - runStart);
            if (at >= text.size()) return false;
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '"') {
                ++at;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++at >= text.size()) return false;
                char decoded;
                switch (text[at]) {
                    case '"': decoded = '"'; break;
                    case '\\': decoded = '\\'; break;
                    case '/': decoded = '/'; break;
                    case 'b': decoded = '\b'; break;
                    case 'f': decoded = '\f'; break;
                    case 'n': decoded = '\n'; break;
                    case 'r': decoded = '\r'; break;
                    case 't': decoded = '\t'; break;
                    default: return false;
                }
                out += decoded;
                ++at;
                continue;
            }
            const size_t n = Utf8Sequence(at);
            if (n == 0) return false;
            out.append(text.data() + at, n);
            at += n;
        }
        return false;
    }

    // Length of the well-formed UTF-8 sequence at i (no overlong forms, no surrogates, nothing
    // above U+10FFFF), or 0.
    size_t Utf8Sequence(size_t i) const {
        auto byte = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
        auto tail = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
        const unsigned b0 = byte(0), b1 = byte(1);
        if (b0 >= 0xC2 && b0 <= 0xDF) return tail(b1) ? 2 : 0;
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
            return b1 >= lo && b1 <= hi && tail(byte(2)) ? 3 : 0;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
            return b1 >= lo && b1 <= hi && tail(byte(2)) && tail(byte(3)) ? 4 : 0;
        }
        return 0;
    }

    // What follows a word must be a separator, so "truex" is refused there.
    bool Word(std::string_view word) {
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }

    bool Colon() {
        SkipBlanks();
        if (!Take(':')) return false;
        SkipBlanks();
        return true;
    }

    bool Take(char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }

    void SkipBlanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
    }

    static inline const std::string kNoPath;  // a fault is explained by the careful reader

    std::string_view text;
    size_t at = 0;
    const TypeInfo& record;
    void* list;
    void* (*append)(void*);
    LoadContext ctx;
};

}  // namespace

bool ReadStoredListQuickly(std::string_view text, const TypeInfo& record, void* list, void* (*append)(void* list)) {
    return QuickReader(text, record, list, append).ReadDocument();
}

}  // namespace engine::detail
