/*
 * Fills values from JSON text and keeps the type descriptions that say how, in one registry behind
 * a single mutex. Text is checked for nesting and parsed, then the readers test each value before
 * narrowing it and turn a refusal into an error text. References and bindings take two steps:
 * reading checks their shape and defers a closure, and RunFixups later looks up the ids and writes
 * the result through a saved pointer, so the memory being filled must not move in between. A
 * resolved binding is then run by PersistentCall::Call or pointed into a copied tree by
 * CopyBindings.
 */
#include "engine/core/Reflection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>

namespace engine {
namespace {
// The mutex and both maps are function-local statics, so they are built on first use and can serve
// a registration that runs during static initialisation. Code that touches either map holds this
// mutex.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
// Owns the descriptions. They sit behind unique_ptr, so the references and pointers handed out
// stay valid as the map grows.
std::map<std::type_index, std::unique_ptr<TypeInfo>>& ByType() {
    static std::map<std::type_index, std::unique_ptr<TypeInfo>> m;
    return m;
}
// Points into ByType and owns nothing. std::less<> lets Find search with a string_view without
// building a string.
std::map<std::string, TypeInfo*, std::less<>>& ByName() {
    static std::map<std::string, TypeInfo*, std::less<>> m;
    return m;
}
}  // namespace

namespace detail {

// Sets fresh for the one call that creates the type's entry; that caller (TypeOf) must fill it in.
// The filling happens after the lock is released, because a Reflect may ask for its base's
// description through Inherit and this mutex is not recursive.
TypeInfo& InfoSlot(std::type_index type, bool& fresh) {
    std::lock_guard lock(RegistryMutex());
    auto& slot = ByType()[type];
    fresh = !slot;
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->type = type;
    }
    return *slot;
}

// Files the description under the name it has now, so the name must be set before this call. A
// second description with the same name takes over the entry.
void IndexName(TypeInfo& info) {
    std::lock_guard lock(RegistryMutex());
    ByName()[info.name] = &info;
}

std::string Demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && out) ? out : name;
    // __cxa_demangle allocates its result with malloc, so it is released with free; after a
    // failure out is null and free does nothing.
    std::free(out);
    // Drop namespaces: files and logs use the bare type name.
    auto pos = result.rfind("::");
    // A template name keeps its qualifiers: the last "::" may lie inside the arguments, and
    // "a::Box<a::Item>" would be cut to "Item>".
    if (pos != std::string::npos && result.find('<') == std::string::npos) result = result.substr(pos + 2);
    return result;
}

std::string TypeWord(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

namespace {
// The shortest text that reads back as the same number.
std::string NumberText(const Json& v) { return v.dump(); }
}  // namespace

// Takes whichever of the three number forms the JSON library stored and leaves out untouched on
// refusal. The unsigned test has to come first, since is_number_integer is also true for unsigned
// values. That branch compares with hi alone, so lo is expected to be zero or less.
bool WholeInRange(const Json& v, std::int64_t lo, std::uint64_t hi, std::int64_t& out, std::string& error) {
    // Only a refusal names the range: a long list of records reads many numbers.
    auto range = [&] { return " (" + std::to_string(lo) + ".." + std::to_string(hi) + ")"; };
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > hi) {
            error = NumberText(v) + " is out of range" + range();
            return false;
        }
        // A value above the signed range wraps here: 2^64 - 1 becomes -1, and a cast back to an
        // unsigned 64-bit type restores it.
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        // The sign is tested before the cast because hi is unsigned: -1 converted would read as
        // 2^64 - 1 and be refused even when lo allows it.
        if (i < lo || (i >= 0 && static_cast<std::uint64_t>(i) > hi)) {
            error = NumberText(v) + " is out of range" + range();
            return false;
        }
        out = i;
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 3.0 passes as a whole number and 3.5 does not. Infinity equals its own truncation, so it
        // needs the separate finite test.
        if (!std::isfinite(d) || d != std::trunc(d)) {
            error = "expected a whole number, found " + NumberText(v);
            return false;
        }
        // Compared as doubles before any conversion: 2^63 and above do not fit any integer type here.
        // hi + 1 rounds to the next power of two for 64-bit ranges, which is then out as it should be.
        if (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0) {
            error = NumberText(v) + " is out of range" + range();
            return false;
        }
        // Converting a double of 2^63 or more straight to a signed 64-bit integer is undefined, so
        // such values go through the unsigned type and keep its bits.
        out = d >= std::ldexp(1.0, 63) ? static_cast<std::int64_t>(static_cast<std::uint64_t>(d)) : static_cast<std::int64_t>(d);
        return true;
    }
    error = "expected a whole number, found " + TypeWord(v);
    return false;
}

// With single set, the size is tested while the value is still a double, so the caller's later
// cast to float cannot overflow: 1e39 is refused for a float and accepted for a double.
bool FiniteNumber(const Json& v, bool single, double& out, std::string& error) {
    if (!v.is_number()) {
        error = "expected a number, found " + TypeWord(v);
        return false;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || (single && std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))) {
        error = "expected a finite number, found " + NumberText(v) + (single && std::isfinite(d) ? " (too large for a float)" : "");
        return false;
    }
    out = d;
    return true;
}

std::string AcceptedNames(const std::vector<std::pair<std::string, int>>& values) {
    std::string names = "one of";
    for (size_t i = 0; i < values.size(); ++i) names += (i ? ", " : " ") + values[i].first;
    return values.empty() ? "no names are registered" : names;
}

// Writes as many floats as the list holds and leaves the rest of out alone, which is how a caller
// supplies defaults: the vec4 codec presets the fourth to 1, so [0.5, 0, 0] reads as (0.5, 0, 0,
// 1). A bad element stops the read with the earlier ones already written, so callers that need all
// or nothing pass a temporary.
bool ReadVec(const Json& v, float* out, int n, int minN, LoadContext& ctx, const std::string& path) {
    if (!v.is_array() || static_cast<int>(v.size()) < minN || static_cast<int>(v.size()) > n) {
        ctx.Error(path, "expected a list of " + (minN == n ? std::to_string(n) : std::to_string(minN) + " or " +
                                                               std::to_string(n)) + " numbers");
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        double d = 0;
        std::string error;
        if (!FiniteNumber(v[i], true, d, error)) {
            ctx.Error(path + "[" + std::to_string(i) + "]", error);
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Reports the missing id itself, so a caller that gets null just returns. It is meant for deferred
// work, when objects later in the file have their ids too.
GameObject* TargetFor(const std::string& id, LoadContext& ctx, const std::string& scope, const std::string& path) {
    GameObject* g = ctx.ResolveId(id, scope);
    if (!g) ctx.Error(path, "no object with id '" + id + "'");
    return g;
}

namespace {
// On success out holds the variant alternative that belongs to kind, which ArgAs relies on when
// the operation runs. A break means the JSON type is wrong and leads to the shared message at the
// end; cases that return false have already reported a more exact error.
bool ArgFromJson(const Json& j, ArgKind kind, OperationArg& out, LoadContext& ctx, const std::string& path,
                 const std::string& scope) {
    switch (kind) {
        case ArgKind::None:
            if (!j.is_null()) {
                ctx.Error(path, "this operation takes no argument");
                return false;
            }
            out = std::monostate{};
            return true;
        case ArgKind::Bool:
            if (!j.is_boolean()) break;
            out = j.get<bool>();
            return true;
        case ArgKind::Int: {
            // Stricter than WholeInRange: 3.0 is stored as a float and is refused here, while 3 is
            // accepted.
            if (!j.is_number_integer()) break;
            std::int64_t whole = 0;
            std::string error;
            if (!WholeInRange(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), whole, error)) {
                ctx.Error(path, "argument: " + error);
                return false;
            }
            out = static_cast<int>(whole);
            return true;
        }
        case ArgKind::Float: {
            if (!j.is_number()) break;
            double d = 0;
            std::string error;
            if (!FiniteNumber(j, true, d, error)) {
                ctx.Error(path, "argument: " + error);
                return false;
            }
            out = static_cast<float>(d);
            return true;
        }
        case ArgKind::String:
            if (!j.is_string()) break;
            out = j.get<std::string>();
            return true;
        case ArgKind::Object: {
            // An omitted "arg" also arrives as null, so leaving it out passes an empty reference.
            if (j.is_null()) {
                out = Ref<GameObject>();
                return true;
            }
            if (!j.is_string()) break;
            GameObject* g = TargetFor(j.get<std::string>(), ctx, scope, path);
            if (!g) return false;
            out = Ref<GameObject>(g);
            return true;
        }
    }
    // Indexed by the ArgKind value, so the order must follow the enum.
    static const char* words[] = {"nothing", "true or false", "a whole number", "a number", "a text", "an object id"};
    ctx.Error(path, std::string("argument: expected ") + words[static_cast<int>(kind)] + ", found " + TypeWord(j));
    return false;
}
}  // namespace

// Returning true means only that the bindings have the right shape. Unknown objects, operations
// and argument mismatches surface when the fixups run, as errors in the context. dynamicKind is
// the kind of the event's own argument, None if it has none that can be passed.
bool ReadBindings(const Json& v, std::vector<PersistentCall>& out, LoadContext& ctx, const std::string& path,
                  ArgKind dynamicKind) {
    if (!v.is_array()) {
        ctx.Error(path, "expected a list of bindings, found " + TypeWord(v));
        return false;
    }
    if (!ctx.resolvesReferences) {
        ctx.Error(path, "bindings are not allowed here");
        return false;
    }
    out.clear();
    // The list gets its full size before pointers to its elements are taken, and must not be
    // resized until the fixups have run. A refused binding keeps its place as an unset call, so
    // indexes match those in the file.
    out.resize(v.size());
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        std::string p = path + "[" + std::to_string(i) + "]";
        const Json& b = v[i];
        if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("op") ||
            !b["op"].is_string()) {
            ctx.Error(p, "a binding needs \"target\" (an object id) and \"op\" (an operation name)");
            ok = false;
            // Going on to the next binding lets one load report the faults of the whole list.
            continue;
        }
        for (auto& [key, value] : b.items())
            if (key != "target" && key != "op" && key != "component" && key != "arg" && key != "dynamic") {
                ctx.Error(p + "." + key, "unknown binding member");
                ok = false;
            }
        std::string target = b["target"].get<std::string>();
        std::string op = b["op"].get<std::string>();
        std::string component = b.contains("component") && b["component"].is_string() ? b["component"].get<std::string>() : "";
        bool dynamic = b.contains("dynamic") && b["dynamic"].is_boolean() && b["dynamic"].get<bool>();
        Json arg = b.contains("arg") ? b["arg"] : Json();
        PersistentCall* slot = &out[i];
        // Captures by value, since the JSON and these locals may be gone when it runs; only slot
        // is a pointer, into out. RunFixups restores the scope of this moment, so c.scope is the
        // one the binding was read in.
        ctx.Defer([=](LoadContext& c) {
            GameObject* g = TargetFor(target, c, c.scope, p);
            if (!g) return;
            slot->description = g->Name() + "." + (component.empty() ? "" : component + ".") + op;
            // Activity belongs to the object and not to a component, so this name is handled
            // apart, but only if no component is named; otherwise the ordinary search below
            // applies.
            if (component.empty() && op == "SetActive") {
                OperationArg fixed;
                if (dynamic) {
                    if (dynamicKind != ArgKind::Bool) {
                        c.Error(p, "SetActive needs a true/false event argument");
                        return;
                    }
                } else if (!ArgFromJson(arg, ArgKind::Bool, fixed, c, p, c.scope)) {
                    return;
                }
                slot->activeTarget = Ref<GameObject>(g);
                slot->fixed = fixed;
                slot->dynamic = dynamic;
                return;
            }
            Component* found = nullptr;
            const Operation* opInfo = nullptr;
            // The first match in component order wins. Without a component name that is the first
            // component offering the operation; with one, the first of that type.
            for (auto& comp : g->Components()) {
                const TypeInfo* info = comp->Type();
                if (!info || (!component.empty() && info->name != component)) continue;
                if (auto* o = info->FindOperation(op)) {
                    found = comp.get();
                    opInfo = o;
                    break;
                }
            }
            if (!found) {
                c.Error(p, "object '" + target + "' has no operation " + (component.empty() ? op : component + "." + op));
                return;
            }
            OperationArg fixed;
            if (dynamic) {
                // Kinds must be equal, with no conversion: a Float event cannot feed an Int
                // operation. None is excluded separately, because two Nones would match with
                // nothing to pass.
                if (opInfo->arg != dynamicKind || dynamicKind == ArgKind::None) {
                    c.Error(p, "operation " + op + " cannot take this event's argument");
                    return;
                }
            } else if (!ArgFromJson(arg, opInfo->arg, fixed, c, p, c.scope)) {
                return;
            }
            slot->component = Ref<Component>(found);
            // Points into the type description's operations list, so that list must not change
            // while bindings refer to it. These members are set only after the checks pass, which
            // leaves a failed binding without anything to call.
            slot->operation = opInfo;
            slot->fixed = fixed;
            slot->dynamic = dynamic;
        });
    }
    return ok;
}

void CopyBindings(const std::vector<PersistentCall>& from, std::vector<PersistentCall>& to, const CopyMap& map) {
    // Copies everything first and then redirects the references in place. Source and destination
    // may be the same Ref because Copy reads the target before it assigns. A target outside the
    // copied tree stays as it was.
    to = from;
    for (PersistentCall& call : to) {
        Codec<Ref<GameObject>>::Copy(call.activeTarget, call.activeTarget, map);
        Codec<Ref<Component>>::Copy(call.component, call.component, map);
        // A fixed argument may itself be an object of the tree; left alone, the copy's binding
        // would pass the original's object.
        if (auto* arg = std::get_if<Ref<GameObject>>(&call.fixed)) Codec<Ref<GameObject>>::Copy(*arg, *arg, map);
    }
}

}  // namespace detail

void PersistentCall::Call(const OperationArg* dynamicArg) const {
    if (activeTarget) {
        const OperationArg& a = dynamicArg ? *dynamicArg : fixed;
        if (std::holds_alternative<bool>(a)) activeTarget->SetActive(std::get<bool>(a));
        return;
    }
    // The event's argument is used only if the binding asked for it and the event supplied one;
    // otherwise the fixed value goes in. A binding whose component is gone or was never resolved
    // does nothing.
    if (Component* c = component.Get(); c && operation) operation->Call(*c, dynamic && dynamicArg ? *dynamicArg : fixed);
}

// Searches from the innermost scope outwards, so an inner id hides an outer one. For "door" in
// "a/b/" it tries "a/b/door", "a/door" and then "door". A scope is either empty or ends in a
// slash, which the trimming depends on.
GameObject* LoadContext::ResolveId(const std::string& id, const std::string& inScope) const {
    std::string s = inScope;
    while (true) {
        if (auto it = ids.find(s + id); it != ids.end()) return it->second;
        if (s.empty()) return nullptr;
        // Drop the innermost scope: "a/b/" -> "a/".
        s.pop_back();
        auto pos = s.rfind('/');
        s = pos == std::string::npos ? std::string() : s.substr(0, pos + 1);
    }
}

// Runs the deferred work in the order it was added, each piece under the scope it was deferred in,
// then puts the caller's scope back. Call it once ids is complete; the list is emptied, so nothing
// is resolved twice.
void LoadContext::RunFixups() {
    std::string saved = scope;
    for (size_t i = 0; i < fixups.size(); ++i) {
        scope = fixups[i].scope;
        fixups[i].run(*this);
    }
    fixups.clear();
    scope = saved;
}

namespace {
// "line L, column C" of the byte at offset (0-based) in text; columns count bytes from 1.
std::string LineColumn(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

}  // namespace

namespace detail {
// One loop without recursion, so deep input costs no stack. Square and curly brackets share one
// counter and are not matched with each other; that is left to the parser. In "x [1, {}] y" the
// depth goes 1, 2, 1, 0 and closedAt is 9.
BracketWalk WalkBrackets(std::string_view text, std::size_t from, int maxDepth, bool stopWhenClosed) {
    BracketWalk walk;
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth equal to maxDepth is still allowed: with a limit of 2, "[[[" is too deep at
            // offset 2.
            if (++depth > maxDepth) {
                walk.tooDeep = i;
                break;
            }
        } else if ((c == ']' || c == '}') && --depth == 0 && walk.closedAt == std::string_view::npos) {
            walk.closedAt = i + 1;
            if (stopWhenClosed) break;
        }
    }
    return walk;
}
}  // namespace detail

bool ParseJson(std::string_view text, Json& out, std::string& error, int maxDepth) {
    // The depth is checked first so that no deep document is ever built (or torn down).
    if (size_t at = detail::WalkBrackets(text, 0, maxDepth, false).tooDeep; at != std::string_view::npos) {
        error = LineColumn(text, at) + ": nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    try {
        // Assigned only after the whole text has parsed, so out keeps its old value on a syntax
        // error.
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 2: <reason>".
        std::string reason = e.what();
        if (size_t colon = reason.find(": ", reason.find("parse error")); colon != std::string::npos)
            reason = reason.substr(colon + 2);
        // The library counts bytes from 1 and uses 0 for an unknown place, while LineColumn takes
        // an offset from 0: byte 5 becomes offset 4.
        error = LineColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + reason;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double: "[json.exception.out_of_range.406] number overflow ...".
        std::string reason = e.what();
        if (size_t end = reason.find("] "); reason.starts_with("[json.exception") && end != std::string::npos)
            reason = reason.substr(end + 2);
        error = reason;
    }
    return false;
}

// Knows only names filed by IndexName; a type described by TypeOf but not registered is found by
// its type_index alone.
const TypeInfo* Registry::Find(std::string_view name) {
    std::lock_guard lock(RegistryMutex());
    auto it = ByName().find(name);
    return it == ByName().end() ? nullptr : it->second;
}

// Unlike InfoSlot, this does not create an entry: a type that has not been described yet gives
// null.
const TypeInfo* Registry::Find(std::type_index type) {
    std::lock_guard lock(RegistryMutex());
    auto it = ByType().find(type);
    return it == ByType().end() ? nullptr : it->second.get();
}

}  // namespace engine
