#include "rename/rename_in_object.hpp"

#include "pdf/pdf_values.hpp"

#include <exception>

namespace veltrine::inspector {

namespace {

// Colour spaces sit a few levels below a resource dictionary; anything far
// deeper is hostile nesting, not a colour space worth renaming.
constexpr std::size_t depth_limit = 256;

// The object model's form of a name whose written form holds exactly
// `bytes`. Some versions of the model write a "#" in a name as it is, which
// reads back as the start of an escape; for those the "#" is stored already
// escaped.
std::string name_key(const std::string& bytes) {
    std::string key = "/" + bytes;
    if (bytes.find('#') == std::string::npos || QPDFObjectHandle::newName("/#").unparse() != "/#") {
        return key;
    }
    key = "/";
    for (const char byte : bytes) {
        key += byte == '#' ? std::string("#23") : std::string(1, byte);
    }
    return key;
}

class Renamer {
public:
    Renamer(const std::string& old_name, const std::string& new_name)
        : old_key_("/" + old_name), new_key_("/" + new_name), written_key_(name_key(new_name)) {}

    void visit(QPDFObjectHandle object, std::size_t depth) {
        if (depth > depth_limit) {
            return;
        }
        if (object.isStream()) {
            visit_values(object.getDict(), depth);
        } else if (object.isDictionary()) {
            visit_values(object, depth);
        } else if (object.isArray()) {
            visit_array(object, depth);
        }
    }

    [[nodiscard]] std::size_t count() const { return count_; }

private:
    [[nodiscard]] bool is_old_name(QPDFObjectHandle object) const {
        return !object.isIndirect() && object.isName() && object.getName() == old_key_;
    }

    void visit_values(QPDFObjectHandle dictionary, std::size_t depth) {
        for (const auto& key : dictionary.getKeys()) {
            if (auto value = entry(dictionary, key)) {
                visit_direct(*value, depth + 1);
            }
        }
    }

    void visit_direct(QPDFObjectHandle object, std::size_t depth) {
        if (!object.isIndirect()) {
            visit(object, depth);
        }
    }

    void visit_array(QPDFObjectHandle array, std::size_t depth) {
        const int size = array.getArrayNItems();
        if (size >= 2) {
            QPDFObjectHandle family = array.getArrayItem(0);
            if (!family.isIndirect() && family.isName()) {
                if (family.getName() == "/Separation") {
                    rename_separation(array);
                } else if (family.getName() == "/DeviceN") {
                    rename_device_n(array, size);
                }
            }
        }
        for (int index = 0; index < size; ++index) {
            visit_direct(array.getArrayItem(index), depth + 1);
        }
    }

    void rename_separation(QPDFObjectHandle separation) {
        if (is_old_name(separation.getArrayItem(1))) {
            separation.setArrayItem(1, QPDFObjectHandle::newName(written_key_));
            ++count_;
        }
    }

    void rename_device_n(QPDFObjectHandle device_n, int size) {
        QPDFObjectHandle colorants = device_n.getArrayItem(1);
        if (!colorants.isIndirect() && colorants.isArray()) {
            const int count = colorants.getArrayNItems();
            for (int index = 0; index < count; ++index) {
                if (is_old_name(colorants.getArrayItem(index))) {
                    colorants.setArrayItem(index, QPDFObjectHandle::newName(written_key_));
                    ++count_;
                }
            }
        }
        if (size >= 5) {
            move_colorants_entry(device_n.getArrayItem(4));
        }
    }

    // The attributes' Colorants dictionary defines each spot colorant under
    // its own name; it follows the rename so that the saved file still finds
    // the definition. The Separation array inside is renamed on its own visit.
    void move_colorants_entry(QPDFObjectHandle attributes) {
        auto resolved = resolve(attributes);
        if (!resolved || !resolved->isDictionary()) {
            return;
        }
        auto colorants = dict_value(*resolved, "/Colorants");
        if (!colorants || has_entry(*colorants, new_key_)) {
            return;
        }
        auto definition = entry(*colorants, old_key_);
        if (!definition) {
            return;
        }
        colorants->removeKey(old_key_);
        colorants->replaceKey(written_key_, *definition);
    }

    std::string old_key_;
    std::string new_key_;
    std::string written_key_;
    std::size_t count_ = 0;
};

} // namespace

std::size_t rename_in_object(PdfObject object, const std::string& old_name,
                             const std::string& new_name) {
    Renamer renamer(old_name, new_name);
    try {
        renamer.visit(object, 0);
    } catch (const std::exception&) {
        // What was renamed before the failure stays renamed and counted.
    }
    return renamer.count();
}

} // namespace veltrine::inspector
