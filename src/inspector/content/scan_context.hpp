// What one content level is scanned with.
#pragma once

#include "graphics/resources.hpp"
#include "inventory.hpp"
#include "pdf/pdf_document.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrine::inspector {

struct ScanContext {
    const PdfDocument& document;
    const ResourceChain& resources;
    PageNumber page;
    unsigned depth; // 0 for a page, one more for each form entered
    double user_unit;
    Inventory& inventory;
    // Form content the page may still scan, in bytes (content_scan.hpp).
    std::size_t& form_budget;

    // Adds "Page N" followed by `rest` to the limitation messages.
    void limitation(std::string_view rest) const {
        inventory.limitations.insert("Page " + std::to_string(page) + std::string(rest));
    }
};

} // namespace veltrine::inspector
