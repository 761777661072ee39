#include "pdf/pdf_object.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <new>
#include <type_traits>

namespace veltrine::inspector {

static_assert(sizeof(QPDFObjectHandle) <= sizeof(std::byte[2 * sizeof(void*)]),
              "The object model's handle must fit in a PdfObject.");
static_assert(alignof(QPDFObjectHandle) <= alignof(void*),
              "The object model's handle must be aligned like a pointer.");
static_assert(std::is_nothrow_copy_constructible_v<QPDFObjectHandle> &&
                  std::is_nothrow_copy_assignable_v<QPDFObjectHandle>,
              "Copying the object model's handle must not throw.");

PdfObject::PdfObject() {
    new (storage_) QPDFObjectHandle();
}

PdfObject::PdfObject(const QPDFObjectHandle& handle) {
    new (storage_) QPDFObjectHandle(handle);
}

PdfObject::PdfObject(const PdfObject& other) noexcept {
    new (storage_) QPDFObjectHandle(other.stored());
}

PdfObject& PdfObject::operator=(const PdfObject& other) noexcept {
    if (this != &other) {
        stored() = other.stored();
    }
    return *this;
}

PdfObject::~PdfObject() {
    std::destroy_at(&stored());
}

PdfObject::operator QPDFObjectHandle() const {
    return stored();
}

QPDFObjectHandle PdfObject::handle() const {
    return stored();
}

QPDFObjectHandle& PdfObject::stored() {
    return *std::launder(reinterpret_cast<QPDFObjectHandle*>(storage_));
}

const QPDFObjectHandle& PdfObject::stored() const {
    return *std::launder(reinterpret_cast<const QPDFObjectHandle*>(storage_));
}

} // namespace veltrine::inspector
