#include "folder_walk.hpp"
#include "locked_set.hpp"
#include "paths.hpp"

#include <veltrine/file_access/file_access.hpp>
#include <veltrine/support/system_error_text.hpp>
#include <veltrine/support/utf8.hpp>

#include <algorithm>
#include <iterator>
#include <utility>

namespace veltrine::file_access {
namespace {

constexpr std::string_view choose_folder_text = "Choose a folder.";
constexpr std::string_view not_granted_text = "Choose this PDF in Veltrine first.";

// The sets keep raw bytes; callers get text.
std::vector<std::string> as_text(const std::vector<std::string>& paths) {
    std::vector<std::string> texts;
    texts.reserve(paths.size());
    for (const std::string& path : paths) {
        texts.push_back(utf8_lossy(path));
    }
    return texts;
}

} // namespace

Result<std::vector<std::string>> FileAccess::register_files(const std::vector<std::string>& paths) {
    return detail::answer_without_throwing([&]() -> Result<std::vector<std::string>> {
        std::vector<std::string> canonical;
        canonical.reserve(paths.size());
        for (const std::string& path : paths) {
            auto file = pdf_path(path);
            if (!file) {
                return std::unexpected(std::move(file.error()));
            }
            canonical.push_back(*std::move(file));
        }
        const auto inserted = detail::with_locked_set(
            files_, [&](auto& granted) { granted.insert(canonical.begin(), canonical.end()); });
        if (!inserted) {
            return std::unexpected(inserted.error());
        }
        return as_text(canonical);
    });
}

Result<std::vector<std::string>> FileAccess::register_folder(const std::string& folder) {
    return detail::answer_without_throwing([&]() -> Result<std::vector<std::string>> {
        const auto canonical = detail::canonical_path(folder);
        if (!canonical) {
            return std::unexpected(system_error_text(canonical.error()));
        }
        const auto info = detail::stat_path(*canonical);
        if (!info || !S_ISDIR(info->st_mode)) {
            return std::unexpected(std::string(choose_folder_text));
        }
        const auto found = detail::find_folder_pdfs(*canonical);
        if (!found) {
            return std::unexpected(found.error());
        }
        return register_files(*found);
    });
}

Result<std::string> FileAccess::require_file(const std::string& path) {
    return detail::answer_without_throwing([&]() -> Result<std::string> {
        const auto file = pdf_path(path);
        if (!file) {
            return std::unexpected(file.error());
        }
        const auto granted = detail::with_locked_set(
            files_, [&](const auto& granted_files) { return granted_files.contains(*file); });
        if (!granted) {
            return std::unexpected(granted.error());
        }
        if (!*granted) {
            return std::unexpected(std::string(not_granted_text));
        }
        return utf8_lossy(*file);
    });
}

Result<std::string> FileAccess::register_destination(const std::string& path) {
    return detail::answer_without_throwing([&]() -> Result<std::string> {
        const auto output = destination_path(path);
        if (!output) {
            return std::unexpected(output.error());
        }
        const auto inserted =
            detail::with_locked_set(destinations_, [&](auto& granted) { granted.insert(*output); });
        if (!inserted) {
            return std::unexpected(inserted.error());
        }
        return utf8_lossy(*output);
    });
}

Result<bool> FileAccess::take_destination(const std::string& output_path) {
    return detail::answer_without_throwing([&] {
        return detail::with_locked_set(
            destinations_, [&](auto& granted) { return granted.erase(output_path) > 0; });
    });
}

Result<std::vector<std::string>> register_dropped_paths(FileAccess& access,
                                                        const std::vector<std::string>& paths) {
    return detail::answer_without_throwing([&]() -> Result<std::vector<std::string>> {
        std::vector<std::string> granted;
        for (const std::string& path : paths) {
            Result<std::vector<std::string>> registered;
            if (const auto info = detail::stat_path(path); info && S_ISDIR(info->st_mode)) {
                registered = access.register_folder(path);
            } else if (has_pdf_name(path)) {
                registered = access.register_files({path});
            } else {
                continue;
            }
            if (!registered) {
                return std::unexpected(std::move(registered.error()));
            }
            granted.insert(granted.end(), std::make_move_iterator(registered->begin()),
                           std::make_move_iterator(registered->end()));
        }
        std::sort(granted.begin(), granted.end());
        granted.erase(std::unique(granted.begin(), granted.end()), granted.end());
        return granted;
    });
}

} // namespace veltrine::file_access
