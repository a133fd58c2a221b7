#include "engine/storage/StoredList.h"

#include <bit>
#include <cstdint>
#include <cstring>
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
    QuickReader(std::string_view text, const TypeInfo& record, void* list, void* (*append)(void*),
                void (*reserve)(void*, std::size_t))
        : text(text), record(record), list(list), append(append), reserve(reserve), ctx("json") {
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
                std::string_view key;
                if (!ReadName(key) || !Colon()) return false;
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
        bool first = true;
        do {
            SkipBlanks();
            const size_t start = at;
            if (!ReadRecord(append(list))) return false;
            if (first && reserve) {
                // Records of one list are much alike: the first one's length tells about how
                // many follow, and the list is not moved again and again as it grows.
                const size_t length = at - start + 1;
                const size_t more = (text.size() - at) / length;
                reserve(list, 1 + more + more / 8);
            }
            first = false;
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
            std::string_view key;
            if (!ReadName(key) || !Colon()) return false;
            const FieldInfo* field = nullptr;
            if (next < record.fields.size() && Same(record.fields[next].name, key)) field = &record.fields[next];
            else field = record.FindField(key);
            if (!field) {
                if (!SkipValue(kRecordDepth)) return false;  // unknown members are ignored
            } else {
                next = static_cast<size_t>(field - record.fields.data()) + 1;
                if (!ReadField(*field, out)) return false;
            }
            SkipBlanks();
        } while (Take(','));
        return Take('}');
    }

    // Scalars and texts go straight into the record where the field says where it lies; they are
    // taken only where the field's codec takes the same value, anything else is a fault here.
    // Other members are read into a value that the field reads.
    bool ReadField(const FieldInfo& field, void* out) {
        const DirectField& direct = field.direct;
        switch (direct.kind) {
            case DirectField::Kind::String:
                return ReadText(*static_cast<std::string*>(direct.In(out)));
            case DirectField::Kind::Bool:
                if (Word("true")) return *static_cast<bool*>(direct.In(out)) = true, true;
                if (Word("false")) return *static_cast<bool*>(direct.In(out)) = false, true;
                return false;
            case DirectField::Kind::Integer:
                return ReadWhole(direct, out);
            case DirectField::Kind::Enum:
                if (at < text.size() && text[at] == '"') {
                    std::string_view name;
                    if (!ReadName(name)) return false;
                    for (auto& [known, value] : *direct.names)
                        if (known == name) {
                            direct.store(direct.In(out), value);
                            return true;
                        }
                    return false;
                }
                return ReadWhole(direct, out);
            case DirectField::Kind::None:
                break;
        }
        Json value;
        return ReadValue(value) && field.read(out, value, ctx, kNoPath);
    }

    // A member's value: scalars directly, arrays and objects through the document parser.
    bool ReadValue(Json& value) {
        if (at >= text.size()) return false;
        const char c = text[at];
        if (c == '"') {
            std::string s;
            if (!ReadText(s)) return false;
            value = std::move(s);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            bool negative = false;
            std::uint64_t magnitude = 0;
            if (!ReadInteger(negative, magnitude)) return false;
            // As the document parser keeps them: a number without a sign is unsigned.
            if (negative) value = -static_cast<std::int64_t>(magnitude);
            else value = magnitude;
            return true;
        }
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
        if (c == '"') {
            std::string_view raw;
            bool escaped = false;
            return ScanString(raw, escaped);
        }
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

    // An integer as JSON writes it: no leading zero, no fraction or exponent, and not more digits
    // than always fit.
    bool ReadInteger(bool& negative, std::uint64_t& magnitude) {
        negative = Take('-');
        const size_t first = at;
        magnitude = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
            ++at;
        }
        const size_t digits = at - first;
        if (digits == 0 || digits > 18 || (digits > 1 && text[first] == '0')) return false;
        return !(at < text.size() && (text[at] == '.' || text[at] == 'e' || text[at] == 'E'));
    }

    // An integer in the field's range, compared as the codec compares it before narrowing.
    bool ReadWhole(const DirectField& direct, void* out) {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (!ReadInteger(negative, magnitude)) return false;
        std::int64_t whole = static_cast<std::int64_t>(magnitude);
        if (negative) {
            whole = -whole;
            if (whole < direct.lo || (whole >= 0 && static_cast<std::uint64_t>(whole) > direct.hi)) return false;
        } else if (magnitude > direct.hi) {
            return false;
        }
        direct.store(direct.In(out), whole);
        return true;
    }

    // A text into out, made at its exact length as the document parser's copy is.
    bool ReadText(std::string& out) {
        std::string_view text;
        if (!ReadName(text)) return false;
        out = std::string(text);
        return true;
    }

    // A string (a member or enum name, or a text ReadText copies): the text itself where it holds
    // no escape, else decoded into scratch (valid until the next string is read).
    bool ReadName(std::string_view& name) {
        bool escaped = false;
        if (!ScanString(name, escaped)) return false;
        if (escaped) {
            scratch.clear();
            Unescape(name, scratch);
            name = scratch;
        }
        return true;
    }

    // A string without \u escapes, in well-formed UTF-8 and without control characters: raw is
    // what stands between its quotes, which holds an escape where escaped is set.
    bool ScanString(std::string_view& raw, bool& escaped) {
        if (!Take('"')) return false;
        const size_t start = at;
        escaped = false;
        while (true) {
            SkipPlainAscii();
            if (at >= text.size()) return false;
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '"') {
                raw = text.substr(start, at - start);
                ++at;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++at >= text.size() || Unescaped(text[at]) == 0) return false;
                escaped = true;
                ++at;
                continue;
            }
            const size_t n = Utf8Sequence(at);
            if (n == 0) return false;
            at += n;
        }
    }

    // The character an escape letter stands for; 0 for one this reader does not decode.
    static char Unescaped(char letter) {
        switch (letter) {
            case '"': return '"';
            case '\\': return '\\';
            case '/': return '/';
            case 'b': return '\b';
            case 'f': return '\f';
            case 'n': return '\n';
            case 'r': return '\r';
            case 't': return '\t';
            default: return 0;
        }
    }

    // raw as ScanString found it: each backslash is followed by a letter Unescaped decodes.
    static void Unescape(std::string_view raw, std::string& out) {
        size_t from = 0;
        for (size_t slash = raw.find('\\'); slash != std::string_view::npos; slash = raw.find('\\', from)) {
            out.append(raw.data() + from, slash - from);
            out += Unescaped(raw[slash + 1]);
            from = slash + 2;
        }
        out.append(raw.data() + from, raw.size() - from);
    }

    // Past printable ASCII other than a quote or a backslash, eight bytes at a time.
    void SkipPlainAscii() {
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        while (at + 8 <= text.size()) {
            std::uint64_t w = 0;
            std::memcpy(&w, text.data() + at, 8);
            const std::uint64_t quote = w ^ (ones * '"'), slash = w ^ (ones * '\\');
            // A byte's high bit is set for a zero byte of quote or slash, a byte below 0x20 or
            // one from 0x80: exactly for the first such byte, perhaps also for later ones.
            const std::uint64_t stops =
                (((quote - ones) & ~quote) | ((slash - ones) & ~slash) | ((w - ones * 0x20) & ~w) | w) & highs;
            if (stops == 0) {
                at += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                at += static_cast<size_t>(std::countr_zero(stops)) / 8;
                return;
            }
            break;
        }
        while (at < text.size()) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return;
            ++at;
        }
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

    // Names and words are short: compared here, eight bytes at a time, rather than by a library
    // call for every member.
    static bool Same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        size_t i = 0;
        for (; i + 8 <= a.size(); i += 8) {
            std::uint64_t x = 0, y = 0;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) return false;
        }
        for (; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    // What follows a word must be a separator, so "truex" is refused there.
    bool Word(std::string_view word) {
        if (!Same(text.substr(at, word.size()), word)) return false;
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
    void (*reserve)(void*, std::size_t);
    LoadContext ctx;
    std::string scratch;  // a name or text with escapes, decoded
};

}  // namespace

bool ReadStoredListQuickly(std::string_view text, const TypeInfo& record, void* list, void* (*append)(void* list),
                           void (*reserve)(void* list, std::size_t count)) {
    return QuickReader(text, record, list, append, reserve).ReadDocument();
}

}  // namespace engine::detail
