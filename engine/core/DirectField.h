#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <class E>
struct EnumNames;

// Where a plain record's member lies and what it holds, for a reader of stored records that
// writes scalars and texts straight into the record instead of through a Json value and the
// field's read. Such a reader takes the same values the field's codec takes and leaves anything
// else (kind None included) to that codec.
struct DirectField {
    enum class Kind : std::uint8_t { None, Bool, Integer, String, Enum };
    Kind kind = Kind::None;
    std::size_t offset = 0;  // of the member from the record's start
    // Integer and Enum: a whole number in lo..hi, stored by store (the member's own width).
    std::int64_t lo = 0;
    std::uint64_t hi = 0;
    void (*store)(void* member, std::int64_t value) = nullptr;
    const std::vector<std::pair<std::string, int>>* names = nullptr;  // Enum: by name, as registered

    void* In(void* record) const { return static_cast<char*>(record) + offset; }
};

namespace detail {
template <class T, class P>
DirectField DirectFieldOf(P member) {
    DirectField d;
    if constexpr (std::is_default_constructible_v<T>) {
        using M = std::remove_cvref_t<decltype(std::declval<T&>().*member)>;
        if constexpr (std::is_same_v<M, bool>) d.kind = DirectField::Kind::Bool;
        else if constexpr (std::is_same_v<M, std::string>) d.kind = DirectField::Kind::String;
        else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>) {
            using Range = std::conditional_t<std::is_enum_v<M>, int, M>;  // enums are read as int
            d.kind = std::is_enum_v<M> ? DirectField::Kind::Enum : DirectField::Kind::Integer;
            d.lo = static_cast<std::int64_t>(std::numeric_limits<Range>::min());
            d.hi = static_cast<std::uint64_t>(std::numeric_limits<Range>::max());
            d.store = [](void* m, std::int64_t v) { *static_cast<M*>(m) = static_cast<M>(v); };
            if constexpr (std::is_enum_v<M>) d.names = &EnumNames<M>::values;
        }
        if (d.kind != DirectField::Kind::None) {
            const T probe{};
            d.offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                                reinterpret_cast<const char*>(&probe));
        }
    }
    return d;
}
}  // namespace detail

}  // namespace engine
