/*
 * Finds and stores rendered plates under one mutex, in a list ordered by last use. A hit moves its
 * entry to the front and storing evicts from the back, so both must keep that order, and used_
 * must match the summed byte sizes of the listed plates.
 */
#include "engine/render_cache.hpp"

#include <algorithm>

namespace veltrine::separations {

std::shared_ptr<const SeparatedPage> RenderCache::find(const RenderKey& key) {
    const std::lock_guard lock(mutex_);
    const auto found =
        std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.key == key; });
    if (found == entries_.end()) {
        return nullptr;
    }
    // Relinks the node without copying it, so found stays valid for the return.
    entries_.splice(entries_.begin(), entries_, found);
    return found->plates;
}

void RenderCache::keep(const RenderKey& key, std::shared_ptr<const SeparatedPage> plates) {
    const std::size_t size = plates->byte_size();
    if (size > budget_) {
        return;
    }
    const std::lock_guard lock(mutex_);
    const auto same =
        std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.key == key; });
    // The old entry's bytes come off first, or the same key would count twice.
    if (same != entries_.end()) {
        used_ -= same->plates->byte_size();
        entries_.erase(same);
    }
    while (!entries_.empty() && used_ + size > budget_) {
        used_ -= entries_.back().plates->byte_size();
        entries_.pop_back();
    }
    entries_.push_front(Entry{key, std::move(plates)});
    used_ += size;
}

} // namespace veltrine::separations
