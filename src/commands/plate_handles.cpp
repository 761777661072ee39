#include "plate_handles.hpp"

#include <utility>

namespace veltrine::commands {

namespace {

std::string not_kept() {
    return "These plates are no longer kept. Render the page's separations again.";
}

} // namespace

// Plates let go are moved out of the lock first: a packed answer still being
// worked out is waited for as it goes, and nothing else should wait on that.
std::optional<std::string> PlateHandles::keep(SharedPlates plates, const PackAhead& pack_ahead) {
    const std::size_t bytes = plates->byte_size();
    if (bytes > budget_) {
        return std::nullopt;
    }
    PackedPlates packed = pack_ahead ? pack_ahead(plates) : PackedPlates{};
    Order let_go;
    const std::lock_guard guard(lock_);
    while (bytes_ + bytes > budget_ && !order_.empty()) {
        const auto oldest = std::prev(order_.end());
        bytes_ -= oldest->plates->byte_size();
        by_handle_.erase(oldest->handle);
        let_go.splice(let_go.end(), order_, oldest);
    }
    std::string handle = "plates-" + std::to_string(++last_handle_);
    order_.push_front({handle, std::move(plates), std::move(packed)});
    by_handle_.emplace(handle, order_.begin());
    bytes_ += bytes;
    return handle;
}

PlateHandles::Kept* PlateHandles::most_recent(const std::string& handle) {
    const auto found = by_handle_.find(handle);
    if (found == by_handle_.end()) {
        return nullptr;
    }
    order_.splice(order_.begin(), order_, found->second);
    return &*found->second;
}

std::expected<SharedPlates, std::string> PlateHandles::find(const std::string& handle) {
    const std::lock_guard guard(lock_);
    Kept* kept = most_recent(handle);
    if (kept == nullptr) {
        return std::unexpected(not_kept());
    }
    return kept->plates;
}

std::expected<KeptPlates, std::string> PlateHandles::take_packed(const std::string& handle) {
    const std::lock_guard guard(lock_);
    Kept* kept = most_recent(handle);
    if (kept == nullptr) {
        return std::unexpected(not_kept());
    }
    return KeptPlates{kept->plates, std::move(kept->packed)};
}

void PlateHandles::release(const std::string& handle) {
    Order let_go;
    const std::lock_guard guard(lock_);
    const auto found = by_handle_.find(handle);
    if (found == by_handle_.end()) {
        return;
    }
    bytes_ -= found->second->plates->byte_size();
    let_go.splice(let_go.end(), order_, found->second);
    by_handle_.erase(found);
}

} // namespace veltrine::commands
