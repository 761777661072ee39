// The name of an indirect PDF object: object number and generation.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace veltrine::inspector {

struct ObjectId {
    std::uint32_t number = 0;
    std::uint16_t generation = 0;

    friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

struct ObjectIdHash {
    std::size_t operator()(const ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{id.number} << 16U) | id.generation);
    }
};

} // namespace veltrine::inspector
