#include "pdf/pdf_object.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <new>
#include <utility>

namespace veltrine::inspector {

static_assert(sizeof(QPDFObjectHandle) <= sizeof(std::byte[2 * sizeof(void*)]),
              "The object model's handle must fit in a PdfObject.");
static_assert(alignof(QPDFObjectHandle) <= alignof(void*),
              "The object model's handle must be aligned like a pointer.");

PdfObject::PdfObject() {
    new (storage_) QPDFObjectHandle();
}

PdfObject::PdfObject(const QPDFObjectHandle& handle) {
    new (storage_) QPDFObjectHandle(handle);
}

PdfObject::PdfObject(const PdfObject& other) {
    new (storage_) QPDFObjectHandle(other.stored());
}

PdfObject::PdfObject(PdfObject&& other) noexcept {
    new (storage_) QPDFObjectHandle(std::move(other.stored()));
}

PdfObject& PdfObject::operator=(const PdfObject& other) {
    stored() = other.stored();
    return *this;
}

PdfObject& PdfObject::operator=(PdfObject&& other) noexcept {
    stored() = std::move(other.stored());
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
