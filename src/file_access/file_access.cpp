#include <veltrine/file_access/file_access.hpp>

namespace veltrine::file_access {

bool has_pdf_name(const std::string& /*path*/) { return false; }
Result<std::string> pdf_path(const std::string& /*path*/) { return std::unexpected("todo"); }
Result<std::string> destination_path(const std::string& /*path*/) {
    return std::unexpected("todo");
}
Result<std::vector<std::string>> FileAccess::register_files(const std::vector<std::string>&) {
    return std::unexpected("todo");
}
Result<std::vector<std::string>> FileAccess::register_folder(const std::string&) {
    return std::unexpected("todo");
}
Result<std::string> FileAccess::require_file(const std::string&) { return std::unexpected("todo"); }
Result<std::string> FileAccess::register_destination(const std::string&) {
    return std::unexpected("todo");
}
Result<bool> FileAccess::take_destination(const std::string&) { return std::unexpected("todo"); }
Result<std::vector<std::string>> register_dropped_paths(FileAccess&,
                                                        const std::vector<std::string>&) {
    return std::unexpected("todo");
}

} // namespace veltrine::file_access
