#include "engine/core/Reflection.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace engine {
namespace {
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::type_index, std::unique_ptr<TypeInfo>>& ByType() {
    static std::map<std::type_index, std::unique_ptr<TypeInfo>> m;
    return m;
}
std::map<std::string, TypeInfo*, std::less<>>& ByName() {
    static std::map<std::string, TypeInfo*, std::less<>> m;
    return m;
}
}  // namespace

namespace detail {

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

void IndexName(TypeInfo& info) {
    std::lock_guard lock(RegistryMutex());
    ByName()[info.name] = &info;
}

std::string Demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && out) ? out : name;
    std::free(out);
    // Drop namespaces: files and logs use the bare type name.
    auto pos = result.rfind("::");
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

bool ReadVec(const Json& v, float* out, int n, int minN, LoadContext& ctx, const std::string& path) {
    if (!v.is_array() || static_cast<int>(v.size()) < minN || static_cast<int>(v.size()) > n) {
        ctx.Error(path, "expected a list of " + (minN == n ? std::to_string(n) : std::to_string(minN) + " or " +
                                                               std::to_string(n)) + " numbers");
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            ctx.Error(path + "[" + std::to_string(i) + "]", "expected a number, found " + TypeWord(v[i]));
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

GameObject* TargetFor(const std::string& id, LoadContext& ctx, const std::string& scope, const std::string& path) {
    GameObject* g = ctx.ResolveId(id, scope);
    if (!g) ctx.Error(path, "no object with id '" + id + "'");
    return g;
}

namespace {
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
        case ArgKind::Int:
            if (!j.is_number_integer()) break;
            out = j.get<int>();
            return true;
        case ArgKind::Float:
            if (!j.is_number()) break;
            out = j.get<float>();
            return true;
        case ArgKind::String:
            if (!j.is_string()) break;
            out = j.get<std::string>();
            return true;
        case ArgKind::Object: {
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
    static const char* words[] = {"nothing", "true or false", "a whole number", "a number", "a text", "an object id"};
    ctx.Error(path, std::string("argument: expected ") + words[static_cast<int>(kind)] + ", found " + TypeWord(j));
    return false;
}
}  // namespace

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
    out.resize(v.size());
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        std::string p = path + "[" + std::to_string(i) + "]";
        const Json& b = v[i];
        if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("op") ||
            !b["op"].is_string()) {
            ctx.Error(p, "a binding needs \"target\" (an object id) and \"op\" (an operation name)");
            ok = false;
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
        ctx.Defer([=](LoadContext& c) {
            GameObject* g = TargetFor(target, c, c.scope, p);
            if (!g) return;
            slot->description = g->Name() + "." + (component.empty() ? "" : component + ".") + op;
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
                Ref<GameObject> ref(g);
                slot->call = [ref, fixed](const OperationArg* d) {
                    const OperationArg& a = d ? *d : fixed;
                    if (GameObject* o = ref.Get(); o && std::holds_alternative<bool>(a)) o->SetActive(std::get<bool>(a));
                };
                return;
            }
            Component* found = nullptr;
            const Operation* opInfo = nullptr;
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
                if (opInfo->arg != dynamicKind || dynamicKind == ArgKind::None) {
                    c.Error(p, "operation " + op + " cannot take this event's argument");
                    return;
                }
            } else if (!ArgFromJson(arg, opInfo->arg, fixed, c, p, c.scope)) {
                return;
            }
            Ref<Component> ref(found);
            Operation callOp = *opInfo;
            slot->call = [ref, callOp, fixed, dynamic](const OperationArg* d) {
                if (Component* comp = ref.Get()) callOp.Call(*comp, dynamic && d ? *d : fixed);
            };
        });
    }
    return ok;
}

}  // namespace detail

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

void LoadContext::RunFixups() {
    std::string saved = scope;
    for (size_t i = 0; i < fixups.size(); ++i) {
        scope = fixups[i].scope;
        fixups[i].run(*this);
    }
    fixups.clear();
    scope = saved;
}

const TypeInfo* Registry::Find(std::string_view name) {
    std::lock_guard lock(RegistryMutex());
    auto it = ByName().find(name);
    return it == ByName().end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
    std::lock_guard lock(RegistryMutex());
    auto it = ByType().find(type);
    return it == ByType().end() ? nullptr : it->second.get();
}

}  // namespace engine
