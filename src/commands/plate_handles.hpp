// The plates of the pages the page had rendered, kept under handles for it to
// fetch, within a memory budget: the least recently used go first. Beside
// them, until it is taken, the answer that gives them all at once, as it is
// being packed.
#pragma once

#include <veltrine/separations/plate_raster.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace veltrine::commands {

// 256 MiB: the four process plates of about thirty A4 pages at 150 dpi, or of
// two at 600 dpi; the page shows one page's plates at a time and goes back to
// a few, and the separations engine keeps its own renders besides.
inline constexpr std::size_t plate_handles_budget = std::size_t{256} << 20;

using SharedPlates = std::shared_ptr<const separations::SeparatedPage>;

// The plates packed one after another, being worked out; not valid when none
// is. At most a little more than the plates themselves, and mostly a small
// part of them: it is not counted in the budget, and goes when taken.
using PackedPlates = std::future<std::string>;

struct KeptPlates {
    SharedPlates plates;
    PackedPlates packed;
};

// Begins packing plates that are kept (pack_plates_ahead).
using PackAhead = std::function<PackedPlates(const SharedPlates&)>;

// Safe to use from many threads at once.
class PlateHandles {
public:
    explicit PlateHandles(std::size_t budget_bytes = plate_handles_budget)
        : budget_(budget_bytes) {}

    // A new handle for the plates, as the most recently used, with their
    // packed answer begun by `pack_ahead` when given; older ones are let go
    // until they fit. Nothing, and nothing packed, when the plates alone pass
    // the budget.
    std::optional<std::string> keep(SharedPlates plates, const PackAhead& pack_ahead = {});

    // The plates of a handle, now the most recently used; the error, for a
    // handle let go or never given, tells the page to render again.
    std::expected<SharedPlates, std::string> find(const std::string& handle);

    // The same, with the packed answer kept for them, which is taken: asked
    // again, the plates come with none.
    std::expected<KeptPlates, std::string> take_packed(const std::string& handle);

    // Lets the plates of a handle go now; nothing for one let go already.
    void release(const std::string& handle);

private:
    struct Kept {
        std::string handle;
        SharedPlates plates;
        PackedPlates packed;
    };
    using Order = std::list<Kept>; // the most recently used first

    // The handle's plates, made the most recently used; null for none. The
    // lock is held.
    Kept* most_recent(const std::string& handle);

    std::mutex lock_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t last_handle_ = 0;
    Order order_;
    std::unordered_map<std::string, Order::iterator> by_handle_;
};

} // namespace veltrine::commands
