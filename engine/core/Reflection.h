#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/core/DirectField.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::ordered_json;  // members keep their order when written
class LoadContext;

// While a copy of an object tree is made: each original object and component to its copy. A
// reference to something outside the tree keeps its target. The originals are sorted once, where
// the copies' plan is made (see ObjectCopyPlan); each copy brings its own table of copies.
class CopyMap {
public:
    struct Entry {
        const Object* original;
        std::uint32_t slot;  // where its copy is in the table
    };
    CopyMap(const Entry* sorted, std::size_t count, Object* const* copies) : entries(sorted), size(count), table(copies) {}
    Object* Find(const Object* original) const {
        const Entry* lo = entries;
        std::size_t n = size;
        while (n > 0) {
            const std::size_t half = n / 2;
            if (lo[half].original < original) {
                lo += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return lo != entries + size && lo->original == original ? table[lo->slot] : nullptr;
    }

private:
    const Entry* entries;
    std::size_t size;
    Object* const* table;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

// One operation that scene bindings and delayed calls reach by name.
struct Operation {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OperationArg&)> call;
    void Call(Component& c, const OperationArg& a) const { call(c, a); }
};

// One serialised field: read from scene or record JSON, written back for records, and copied
// from one object to another (references into a copied tree follow the copy).
struct TypeInfo;
struct FieldInfo {
    // How a copy of the field is made, for plans that copy one object many times: the bytes (a
    // trivially copyable value with nothing to point into the copy), a text assigned, a nested
    // plain record field by field (through its own fields), or the copy handler.
    enum class CopyAs : std::uint8_t { Handler, Bytes, Text, Record };

    std::string name;
    std::function<bool(void* self, const Json& value, LoadContext& ctx, const std::string& path)> read;
    std::function<Json(const void* self)> write;
    std::function<void(const void* from, void* to, const CopyMap& map)> copy;
    DirectField direct;  // plain records' scalars and texts
    // Where the field is inside self; empty for a field whose place is not known.
    std::function<const void*(const void* self)> place;
    std::size_t size = 0;
    CopyAs copyAs = CopyAs::Handler;
    const TypeInfo& (*record)() = nullptr;  // the nested record's description, for CopyAs::Record
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for plain records
    std::vector<FieldInfo> fields;
    std::vector<Operation> operations;

    const FieldInfo* FindField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const Operation* FindOperation(std::string_view n) const {
        for (auto& o : operations)
            if (o.name == n) return &o;
        return nullptr;
    }
};

// Where a scene file, template or record is being read: names the file for error lines, maps
// ids to objects and collects references to resolve once every object exists.
class LoadContext {
public:
    explicit LoadContext(std::string fileName) : file(std::move(fileName)) {}
    std::string file;
    std::vector<std::string> errors;
    // A line already there is not added again: every instance of a broken template meets the
    // same fault, which is told once.
    void Error(const std::string& path, const std::string& message) {
        std::string line = file + ": " + (path.empty() ? std::string("(top)") : path) + ": " + message;
        if (reported.insert(line).second) errors.push_back(std::move(line));
    }
    bool Ok() const { return errors.empty(); }
    std::string FirstError() const { return errors.empty() ? std::string() : errors.front(); }

    // Ids are scoped: inside a template instance "door" is looked up as "<instance>/door" first.
    std::string scope;
    std::unordered_map<std::string, GameObject*> ids;
    void Defer(std::function<void(LoadContext&)> fixup) { fixups.push_back({scope, std::move(fixup)}); }
    GameObject* ResolveId(const std::string& id, const std::string& inScope) const;
    void RunFixups();
    bool resolvesReferences = true;  // false for plain records, where references are errors

private:
    struct Fixup {
        std::string scope;
        std::function<void(LoadContext&)> run;
    };
    std::vector<Fixup> fixups;
    std::unordered_set<std::string> reported;
};

// Names of an enum's values for scene files (a number is accepted as well).
template <class E>
struct EnumNames {
    static inline std::vector<std::pair<std::string, int>> values;
};
template <class E>
void RegisterEnum(std::vector<std::pair<std::string, int>> values) {
    EnumNames<E>::values = std::move(values);
}
// Sequential values from 0.
template <class E>
void RegisterEnumSequence(std::initializer_list<const char*> names) {
    std::vector<std::pair<std::string, int>> v;
    int i = 0;
    for (auto* n : names) v.emplace_back(n, i++);
    EnumNames<E>::values = std::move(v);
}

template <class T>
class TypeBuilder;

template <class T>
concept Reflectable = requires(TypeBuilder<T>& b) { T::Reflect(b); };

template <class T>
const TypeInfo& TypeOf();

// Reads and writes one field type. Specialised below for every kind that files carry.
template <class T, class Enable = void>
struct Codec;

namespace detail {
// A field's value copied; codecs of values that hold references (Ref, event lists, lists and
// records of them) define Copy, which points them into the copy.
template <class M>
void CopyValue(const M& from, M& to, const CopyMap& map) {
    if constexpr (requires { Codec<M>::Copy(from, to, map); }) Codec<M>::Copy(from, to, map);
    else to = from;
}
std::string TypeWord(const Json& v);
bool ReadVec(const Json& v, float* out, int n, int minN, LoadContext& ctx, const std::string& path);
GameObject* TargetFor(const std::string& id, LoadContext& ctx, const std::string& scope, const std::string& path);
std::string Demangle(const char* name);
}  // namespace detail

template <>
struct Codec<bool> {
    static bool Read(const Json& v, bool& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_boolean()) {
            ctx.Error(path, "expected true or false, found " + detail::TypeWord(v));
            return false;
        }
        out = v.get<bool>();
        return true;
    }
    static Json Write(const bool& v) { return v; }
};

namespace detail {
// A JSON number as a whole number in lo..hi: integers are compared before they are narrowed, and a
// number with a fraction part, an infinite one or one outside the range is an error.
bool WholeInRange(const Json& v, std::int64_t lo, std::uint64_t hi, std::int64_t& out, std::string& error);
// A JSON number that stays finite as a float (single) or a double; the error names the value.
bool FiniteNumber(const Json& v, bool single, double& out, std::string& error);
}  // namespace detail

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& v, T& out, LoadContext& ctx, const std::string& path) {
        std::int64_t whole = 0;
        std::string error;
        if (!detail::WholeInRange(v, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                  static_cast<std::uint64_t>(std::numeric_limits<T>::max()), whole, error)) {
            ctx.Error(path, error);
            return false;
        }
        // Unsigned 64-bit values above the signed range come back in the same bits.
        out = static_cast<T>(whole);
        return true;
    }
    static Json Write(const T& v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const Json& v, T& out, LoadContext& ctx, const std::string& path) {
        double d = 0;
        std::string error;
        if (!detail::FiniteNumber(v, sizeof(T) == sizeof(float), d, error)) {
            ctx.Error(path, error);
            return false;
        }
        out = static_cast<T>(d);
        return true;
    }
    static Json Write(const T& v) { return v; }
};

template <>
struct Codec<std::string> {
    static bool Read(const Json& v, std::string& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_string()) {
            ctx.Error(path, "expected a text, found " + detail::TypeWord(v));
            return false;
        }
        out = v.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

namespace detail {
// "one of A, B, C" for an enum's registered names.
std::string AcceptedNames(const std::vector<std::pair<std::string, int>>& values);
}  // namespace detail

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& v, E& out, LoadContext& ctx, const std::string& path) {
        if (v.is_number()) {
            std::int64_t whole = 0;
            std::string error;
            if (!detail::WholeInRange(v, std::numeric_limits<int>::min(),
                                      static_cast<std::uint64_t>(std::numeric_limits<int>::max()), whole, error)) {
                ctx.Error(path, error);
                return false;
            }
            out = static_cast<E>(whole);
            return true;
        }
        if (v.is_string()) {
            for (auto& [name, value] : EnumNames<E>::values)
                if (name == v.get<std::string>()) {
                    out = static_cast<E>(value);
                    return true;
                }
            ctx.Error(path, "unknown value '" + v.get<std::string>() + "' (" + detail::AcceptedNames(EnumNames<E>::values) + ")");
            return false;
        }
        ctx.Error(path, "expected an enum name or number, found " + detail::TypeWord(v));
        return false;
    }
    static Json Write(const E& v) { return static_cast<int>(v); }
};

template <int N>
struct VecCodec {
    template <class V>
    static bool Read(const Json& v, V& out, LoadContext& ctx, const std::string& path, int minN = N) {
        float tmp[4] = {0, 0, 0, 1};
        if (!detail::ReadVec(v, tmp, N, minN, ctx, path)) return false;
        for (int i = 0; i < N; ++i) out[i] = tmp[i];
        return true;
    }
    template <class V>
    static Json Write(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};
template <>
struct Codec<glm::vec2> {
    static bool Read(const Json& v, glm::vec2& o, LoadContext& c, const std::string& p) { return VecCodec<2>::Read(v, o, c, p); }
    static Json Write(const glm::vec2& v) { return VecCodec<2>::Write(v); }
};
template <>
struct Codec<glm::vec3> {
    static bool Read(const Json& v, glm::vec3& o, LoadContext& c, const std::string& p) { return VecCodec<3>::Read(v, o, c, p); }
    static Json Write(const glm::vec3& v) { return VecCodec<3>::Write(v); }
};
// Colours and 4-vectors; three numbers leave the fourth at 1 (opaque).
template <>
struct Codec<glm::vec4> {
    static bool Read(const Json& v, glm::vec4& o, LoadContext& c, const std::string& p) { return VecCodec<4>::Read(v, o, c, p, 3); }
    static Json Write(const glm::vec4& v) { return VecCodec<4>::Write(v); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<glm::quat> {
    static bool Read(const Json& v, glm::quat& o, LoadContext& c, const std::string& p) {
        glm::vec3 e;
        if (!VecCodec<3>::Read(v, e, c, p)) return false;
        o = Transform::EulerToQuat(e);
        return true;
    }
    static Json Write(const glm::quat& q) { return VecCodec<3>::Write(Transform::QuatToEuler(q)); }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool Read(const Json& v, std::vector<T>& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_array()) {
            ctx.Error(path, "expected a list, found " + detail::TypeWord(v));
            return false;
        }
        // Elements are default-constructed in place so that deferred references stay valid.
        out.clear();
        out.resize(v.size());
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i)
            ok = Codec<T>::Read(v[i], out[i], ctx, path + "[" + std::to_string(i) + "]") && ok;
        return ok;
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(Codec<T>::Write(e));
        return a;
    }
    static void Copy(const std::vector<T>& from, std::vector<T>& to, const CopyMap& map) {
        if constexpr (requires(const T& f, T& t) { Codec<T>::Copy(f, t, map); }) {
            to.resize(from.size());
            for (size_t i = 0; i < from.size(); ++i) Codec<T>::Copy(from[i], to[i], map);
        } else {
            to = from;
        }
    }
};

// References: the id of an object in the same file; a component reference takes the first
// component of that type on the object.
template <class T>
struct Codec<Ref<T>> {
    static bool Read(const Json& v, Ref<T>& out, LoadContext& ctx, const std::string& path) {
        if (v.is_null()) {
            out.Reset();
            return true;
        }
        if (!v.is_string()) {
            ctx.Error(path, "expected an object id or null, found " + detail::TypeWord(v));
            return false;
        }
        if (!ctx.resolvesReferences) {
            ctx.Error(path, "references are not allowed here");
            return false;
        }
        std::string id = v.get<std::string>();
        Ref<T>* slot = &out;
        ctx.Defer([slot, id, path](LoadContext& c) {
            GameObject* target = detail::TargetFor(id, c, c.scope, path);
            if (!target) return;
            if constexpr (std::is_same_v<T, GameObject>) {
                *slot = Ref<T>(target);
            } else if constexpr (std::is_same_v<T, Transform>) {
                *slot = Ref<T>(&target->GetTransform());
            } else {
                T* found = target->GetComponent<T>();
                if (!found) {
                    c.Error(path, "object '" + id + "' has no " + detail::Demangle(typeid(T).name()));
                    return;
                }
                *slot = Ref<T>(found);
            }
        });
        return true;
    }
    static Json Write(const Ref<T>&) { return nullptr; }
    static void Copy(const Ref<T>& from, Ref<T>& to, const CopyMap& map) {
        T* target = from.Get();
        Object* copy = nullptr;
        if (target) {
            if constexpr (std::is_base_of_v<Object, T>) copy = map.Find(target);
            else copy = map.Find(dynamic_cast<const Object*>(target));
        }
        if (!copy) {
            to = from;
            return;
        }
        // The copy is of the target's own type, so a cast that needs no look-up does.
        if constexpr (requires(Object* o) { static_cast<T*>(o); }) to = Ref<T>(static_cast<T*>(copy));
        else to = Ref<T>(dynamic_cast<T*>(copy));
    }
};

template <class T>
struct Codec<std::shared_ptr<T>> {
    static bool Read(const Json& v, std::shared_ptr<T>& out, LoadContext& ctx, const std::string& path);
    static Json Write(const std::shared_ptr<T>&) { return nullptr; }
};

// Event lists: an array of bindings {"target": id, "component"?: type, "op": name, "arg"?: value}.
// A binding with "dynamic": true passes the event's own argument.
namespace detail {
bool ReadBindings(const Json& v, std::vector<PersistentCall>& out, LoadContext& ctx, const std::string& path,
                  ArgKind dynamicKind);
void CopyBindings(const std::vector<PersistentCall>& from, std::vector<PersistentCall>& to, const CopyMap& map);
template <class... A>
constexpr ArgKind DynamicKindOf() {
    if constexpr (sizeof...(A) != 1) {
        return ArgKind::None;
    } else {
        using F = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
        if constexpr (std::is_same_v<F, bool>) return ArgKind::Bool;
        else if constexpr (std::is_integral_v<F> || std::is_enum_v<F>) return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<F>) return ArgKind::Float;
        else if constexpr (std::is_same_v<F, std::string>) return ArgKind::String;
        else return ArgKind::None;
    }
}
}  // namespace detail

template <class... A>
struct Codec<Event<A...>> {
    static bool Read(const Json& v, Event<A...>& out, LoadContext& ctx, const std::string& path) {
        return detail::ReadBindings(v, out.persistent, ctx, path, detail::DynamicKindOf<A...>());
    }
    static Json Write(const Event<A...>&) { return Json::array(); }
    // The scene's bindings are copied; listeners added in code stay with the original.
    static void Copy(const Event<A...>& from, Event<A...>& to, const CopyMap& map) {
        detail::CopyBindings(from.persistent, to.persistent, map);
    }
};

// Nested plain records.
template <class T>
struct Codec<T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& v, T& out, LoadContext& ctx, const std::string& path);
    static Json Write(const T& v);
    static void Copy(const T& from, T& to, const CopyMap& map) {
        for (auto& f : TypeOf<T>().fields) f.copy(&from, &to, map);
    }
    static constexpr bool kFieldwiseCopy = true;  // Copy is exactly the copy of each field
};

namespace detail {
template <class P>
struct MemberTraits;
template <class C, class M>
struct MemberTraits<M C::*> {
    using Class = C;
    using Member = M;
};
// Only a value whose copy is its bytes is copied as bytes: one with a Copy of its own holds
// references that follow the copy.
template <class M>
constexpr FieldInfo::CopyAs CopyAsFor() {
    if constexpr (requires { Codec<M>::kFieldwiseCopy; }) return FieldInfo::CopyAs::Record;
    else if constexpr (requires(const M& f, M& t, const CopyMap& m) { Codec<M>::Copy(f, t, m); }) return FieldInfo::CopyAs::Handler;
    else if constexpr (std::is_trivially_copyable_v<M> && std::is_trivially_copy_assignable_v<M>) return FieldInfo::CopyAs::Bytes;
    else if constexpr (std::is_same_v<M, std::string>) return FieldInfo::CopyAs::Text;
    else return FieldInfo::CopyAs::Handler;
}
template <class F>
struct MethodTraits;
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...)> {
    using Class = C;
    static constexpr size_t arity = sizeof...(A);
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)> {};

template <class A>
constexpr ArgKind KindOf() {
    using F = std::decay_t<A>;
    if constexpr (std::is_same_v<F, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<F> || std::is_enum_v<F>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<F>) return ArgKind::Float;
    else if constexpr (std::is_same_v<F, std::string>) return ArgKind::String;
    else return ArgKind::Object;
}

template <class A>
std::decay_t<A> ArgAs(const OperationArg& a) {
    using F = std::decay_t<A>;
    if constexpr (std::is_same_v<F, bool>) {
        return std::holds_alternative<bool>(a) ? std::get<bool>(a) : false;
    } else if constexpr (std::is_enum_v<F>) {
        return static_cast<F>(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    } else if constexpr (std::is_integral_v<F>) {
        return static_cast<F>(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    } else if constexpr (std::is_floating_point_v<F>) {
        if (std::holds_alternative<float>(a)) return static_cast<F>(std::get<float>(a));
        if (std::holds_alternative<int>(a)) return static_cast<F>(std::get<int>(a));
        return F{};
    } else if constexpr (std::is_same_v<F, std::string>) {
        return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
    } else if constexpr (std::is_pointer_v<F>) {
        using P = std::remove_pointer_t<F>;
        if (std::holds_alternative<Ref<GameObject>>(a)) {
            GameObject* g = std::get<Ref<GameObject>>(a).Get();
            if constexpr (std::is_same_v<P, GameObject>) return g;
            else return g ? g->GetComponent<P>() : nullptr;
        }
        return nullptr;
    } else {
        static_assert(sizeof(F) == 0, "unsupported operation argument");
    }
}
}  // namespace detail

// Declares a type's fields and operations; each type does it once, in its static Reflect.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& i) : info(i) {}

    template <class P>
    TypeBuilder& Field(const char* name, P member) {
        using M = typename detail::MemberTraits<P>::Member;
        FieldInfo f;
        f.name = name;
        f.read = [member](void* self, const Json& v, LoadContext& ctx, const std::string& path) {
            return Codec<M>::Read(v, static_cast<T*>(self)->*member, ctx, path);
        };
        f.write = [member](const void* self) { return Codec<M>::Write(static_cast<const T*>(self)->*member); };
        f.copy = [member](const void* from, void* to, const CopyMap& map) {
            detail::CopyValue(static_cast<const T*>(from)->*member, static_cast<T*>(to)->*member, map);
        };
        if constexpr (!std::is_base_of_v<Component, T>) f.direct = detail::DirectFieldOf<T>(member);
        f.place = [member](const void* self) -> const void* { return &(static_cast<const T*>(self)->*member); };
        f.size = sizeof(M);
        f.copyAs = detail::CopyAsFor<M>();
        if constexpr (requires { Codec<M>::kFieldwiseCopy; }) f.record = &TypeOf<M>;
        Replace(info.fields, std::move(f));
        return *this;
    }

    template <class F>
    TypeBuilder& Op(const char* name, F method) {
        using Tr = detail::MethodTraits<F>;
        static_assert(Tr::arity <= 1, "bindable operations take at most one argument");
        Operation op;
        op.name = name;
        if constexpr (Tr::arity == 0) {
            op.arg = ArgKind::None;
            op.call = [method](Component& c, const OperationArg&) { (dynamic_cast<T&>(c).*method)(); };
        } else {
            using A = std::tuple_element_t<0, typename Tr::Args>;
            op.arg = detail::KindOf<A>();
            op.call = [method](Component& c, const OperationArg& a) {
                (dynamic_cast<T&>(c).*method)(detail::ArgAs<A>(a));
            };
        }
        Replace(info.operations, std::move(op));
        return *this;
    }

    // Takes over the fields and operations a base type declared.
    template <class B>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& base = TypeOf<B>();
        for (const FieldInfo& bf : base.fields) {
            FieldInfo f = bf;
            f.direct = {};  // the offset was the base's
            auto read = bf.read;
            auto write = bf.write;
            auto copy = bf.copy;
            auto place = bf.place;
            f.read = [read](void* self, const Json& v, LoadContext& ctx, const std::string& path) {
                return read(static_cast<B*>(static_cast<T*>(self)), v, ctx, path);
            };
            f.write = [write](const void* self) { return write(static_cast<const B*>(static_cast<const T*>(self))); };
            f.copy = [copy](const void* from, void* to, const CopyMap& map) {
                copy(static_cast<const B*>(static_cast<const T*>(from)), static_cast<B*>(static_cast<T*>(to)), map);
            };
            if (place)
                f.place = [place](const void* self) { return place(static_cast<const B*>(static_cast<const T*>(self))); };
            Replace(info.fields, std::move(f));
        }
        for (const Operation& op : base.operations) Replace(info.operations, Operation(op));
        return *this;
    }

private:
    template <class V>
    static void Replace(std::vector<V>& list, V item) {
        for (auto& e : list)
            if (e.name == item.name) {
                e = std::move(item);
                return;
            }
        list.push_back(std::move(item));
    }
    TypeInfo& info;
};

namespace detail {
TypeInfo& InfoSlot(std::type_index type, bool& fresh);
void IndexName(TypeInfo& info);
}  // namespace detail

// The type's description, built from its Reflect on first use.
template <class T>
const TypeInfo& TypeOf() {
    bool fresh = false;
    TypeInfo& info = detail::InfoSlot(typeid(T), fresh);
    if (fresh) {
        info.name = detail::Demangle(typeid(T).name());
        if constexpr (Reflectable<T>) {
            TypeBuilder<T> b(info);
            T::Reflect(b);
        }
        if constexpr (std::is_base_of_v<Component, T>) detail::AttachInfo(detail::KindNumberOf<T>(), &info);
    }
    return info;
}

// The component registry: type names to factories, fields and operations.
class Registry {
public:
    template <class T>
    static const TypeInfo& Register(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto& info = const_cast<TypeInfo&>(TypeOf<T>());
        info.name = name;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = [] {
                auto c = std::unique_ptr<Component>(new T());
                c->kind = detail::KindNumberOf<T>();
                return c;
            };
        detail::IndexName(info);
        return info;
    }
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
};

// Parses JSON text; on a syntax error, or nesting deeper than maxDepth arrays and objects, false
// with the reason and where it is ("line 3, column 14: ...") in error.
bool ParseJson(std::string_view text, Json& out, std::string& error, int maxDepth = 256);

namespace detail {
// The arrays and objects of JSON text from `from` on, brackets inside strings not counted: just
// past the bracket that closes the first one opened (closedAt), and where the first one deeper
// than maxDepth opens (tooDeep). The walk ends at a bracket too deep, and with stopWhenClosed also
// at closedAt. npos for what was not reached.
struct BracketWalk {
    std::size_t tooDeep = std::string_view::npos;
    std::size_t closedAt = std::string_view::npos;
};
BracketWalk WalkBrackets(std::string_view text, std::size_t from, int maxDepth, bool stopWhenClosed);
}  // namespace detail

// Plain records to and from JSON text: missing members keep their defaults, unknown members are
// ignored, malformed text, nesting deeper than kMaxDepth or a member of the wrong type is an error.
struct JsonRecord {
    static constexpr int kMaxDepth = 64;

    template <class T>
    static bool FromJson(const std::string& text, T& out, std::string* error = nullptr) {
        Json doc;
        std::string why;
        if (!ParseJson(text, doc, why, kMaxDepth)) {
            if (error) *error = "malformed JSON: " + why;
            return false;
        }
        return FromValue(doc, out, error);
    }
    // The same from a parsed document; out is changed only when the whole document fits.
    template <class T>
    static bool FromValue(const Json& doc, T& out, std::string* error = nullptr) {
        LoadContext ctx("json");
        ctx.resolvesReferences = false;
        T tmp = out;
        if (!Codec<T>::Read(doc, tmp, ctx, "")) {
            if (error) *error = ctx.FirstError();
            return false;
        }
        out = std::move(tmp);
        return true;
    }
    template <class T>
    static std::string ToJson(const T& value) {
        return Codec<T>::Write(value).dump();
    }
};

template <class T>
bool Codec<T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Component, T>>>::Read(
    const Json& v, T& out, LoadContext& ctx, const std::string& path) {
    if (!v.is_object()) {
        ctx.Error(path, "expected an object, found " + detail::TypeWord(v));
        return false;
    }
    const TypeInfo& info = TypeOf<T>();
    bool ok = true;
    for (auto& f : info.fields) {
        auto it = v.find(f.name);
        if (it == v.end()) continue;
        ok = f.read(&out, *it, ctx, path.empty() ? f.name : path + "." + f.name) && ok;
    }
    return ok;
}

template <class T>
Json Codec<T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Component, T>>>::Write(const T& v) {
    Json o = Json::object();
    for (auto& f : TypeOf<T>().fields) o[f.name] = f.write(&v);
    return o;
}

}  // namespace engine

#include "engine/core/Resources.h"

template <class T>
bool engine::Codec<std::shared_ptr<T>>::Read(const Json& v, std::shared_ptr<T>& out, LoadContext& ctx,
                                             const std::string& path) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) {
        ctx.Error(path, "expected a resource name or null, found " + detail::TypeWord(v));
        return false;
    }
    out = Resources::Load<T>(v.get<std::string>());
    if (!out) {
        ctx.Error(path, "no resource named '" + v.get<std::string>() + "'");
        return false;
    }
    return true;
}
