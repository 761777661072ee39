// One object of a loaded PDF as the rest of the engine holds it: a cheap,
// copyable handle whose object model only this layer knows. Code that reads
// the object includes pdf_values.hpp, which works on the object model's own
// handle; a PdfObject converts to and from it.
#pragma once

#include <cstddef>

class QPDFObjectHandle;

namespace veltrine::inspector {

class PdfObject {
public:
    // No object at all, as the object model's own default handle: only to
    // be assigned to.
    PdfObject();
    // Implicit both ways, so that the layer's readers take a PdfObject as
    // they take the object model's handle.
    PdfObject(const QPDFObjectHandle& handle); // NOLINT(google-explicit-constructor)
    // Copying shares the object, as the handle does; the handle has no move
    // of its own, so neither has a PdfObject.
    PdfObject(const PdfObject& other) noexcept;
    PdfObject& operator=(const PdfObject& other) noexcept;
    ~PdfObject();

    operator QPDFObjectHandle() const; // NOLINT(google-explicit-constructor)

    // The object model's handle, sharing the object: changes made through it
    // change the document.
    [[nodiscard]] QPDFObjectHandle handle() const;

private:
    [[nodiscard]] QPDFObjectHandle& stored();
    [[nodiscard]] const QPDFObjectHandle& stored() const;

    // The handle itself lives here, so that a PdfObject costs no allocation.
    alignas(void*) std::byte storage_[2 * sizeof(void*)]{};
};

} // namespace veltrine::inspector
