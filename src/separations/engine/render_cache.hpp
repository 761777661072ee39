// Rendered plates kept for the next request within a memory budget, the
// least recently used going first.
#pragma once

#include <veltrine/separations/plate_raster.hpp>
#include <veltrine/separations/separations_document.hpp>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace veltrine::separations {

struct RenderKey {
    FileIdentity file;
    std::size_t page = 0;
    unsigned dpi = 0;
    std::string profile;

    friend bool operator==(const RenderKey&, const RenderKey&) = default;
};

class RenderCache {
public:
    explicit RenderCache(std::size_t budget_bytes) : budget_(budget_bytes) {}

    std::shared_ptr<const SeparatedPage> find(const RenderKey& key);
    // Keeps the plates unless they alone pass the budget; older entries go
    // until the rest fits.
    void keep(const RenderKey& key, std::shared_ptr<const SeparatedPage> plates);

private:
    struct Entry {
        RenderKey key;
        std::shared_ptr<const SeparatedPage> plates;
    };
    std::mutex mutex_;
    std::list<Entry> entries_; // most recently used first
    std::size_t budget_;
    std::size_t used_ = 0;
};

} // namespace veltrine::separations
