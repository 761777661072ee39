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
constexpr std::string_view destination_not_granted_text = "Choose a destination in Veltrine first.";
constexpr std::string_view shown_alike_text =
    "Two chosen files have names that look the same here. Rename one of them and choose it again.";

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

void FileAccess::PathSet::insert(const std::string& path) {
    if (!paths.insert(path).second || is_valid_utf8(path)) {
        return;
    }
    shown_as[utf8_lossy(path)].push_back(path);
}

bool FileAccess::PathSet::erase(const std::string& path) {
    if (paths.erase(path) == 0) {
        return false;
    }
    if (!is_valid_utf8(path)) {
        const auto shown = shown_as.find(utf8_lossy(path));
        if (shown != shown_as.end()) {
            std::erase(shown->second, path);
            if (shown->second.empty()) {
                shown_as.erase(shown);
            }
        }
    }
    return true;
}

Result<std::optional<std::string>> FileAccess::PathSet::find_shown(const std::string& text) const {
    const auto shown = shown_as.find(text);
    if (shown == shown_as.end()) {
        return std::optional<std::string>();
    }
    // A held UTF-8 path shows as itself, so it competes for the same text.
    if (shown->second.size() > 1 || paths.contains(text)) {
        return std::unexpected(std::string(shown_alike_text));
    }
    return std::optional<std::string>(shown->second.front());
}

Result<std::string> FileAccess::granted_bytes(PathSet& set, const std::string& text) {
    auto shown =
        detail::with_locked_set(set, [&](const PathSet& held) { return held.find_shown(text); });
    if (!shown) {
        return std::unexpected(std::move(shown.error()));
    }
    if (!*shown) {
        return std::unexpected(std::move(shown->error()));
    }
    return shown->value().value_or(text);
}

Result<std::vector<std::string>> FileAccess::grant_files(const std::vector<std::string>& paths) {
    const auto inserted = detail::with_locked_set(files_, [&](PathSet& granted) {
        for (const std::string& path : paths) {
            granted.insert(path);
        }
    });
    if (!inserted) {
        return std::unexpected(inserted.error());
    }
    return as_text(paths);
}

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
        return grant_files(canonical);
    });
}

Result<std::vector<std::string>> pdfs_in_folder(const std::string& folder, std::size_t max_pdfs) {
    return detail::answer_without_throwing([&]() -> Result<std::vector<std::string>> {
        const auto canonical = detail::canonical_path(folder);
        if (!canonical) {
            return std::unexpected(system_error_text(canonical.error()));
        }
        const auto info = detail::stat_path(*canonical);
        if (!info || !S_ISDIR(info->st_mode)) {
            return std::unexpected(std::string(choose_folder_text));
        }
        return detail::find_folder_pdfs(*canonical, max_pdfs);
    });
}

Result<std::vector<std::string>> FileAccess::register_folder(const std::string& folder) {
    return detail::answer_without_throwing([&]() -> Result<std::vector<std::string>> {
        const auto found = pdfs_in_folder(folder);
        if (!found) {
            return std::unexpected(found.error());
        }
        // The walk answers canonical paths of regular files that it reached
        // without following a link; resolving them again could only follow
        // a link swapped in since.
        return grant_files(*found);
    });
}

Result<std::string> FileAccess::require_file(const std::string& path) {
    return detail::answer_without_throwing([&]() -> Result<std::string> {
        const auto bytes = granted_bytes(files_, path);
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        auto file = pdf_path(*bytes);
        if (!file) {
            return std::unexpected(std::move(file.error()));
        }
        const auto granted = detail::with_locked_set(
            files_, [&](const PathSet& held) { return held.paths.contains(*file); });
        if (!granted) {
            return std::unexpected(granted.error());
        }
        if (!*granted) {
            return std::unexpected(std::string(not_granted_text));
        }
        return *std::move(file);
    });
}

Result<std::string> FileAccess::register_destination(const std::string& path, OutputKind kind) {
    return detail::answer_without_throwing([&]() -> Result<std::string> {
        const auto output = destination_path(path, kind);
        if (!output) {
            return std::unexpected(output.error());
        }
        const auto inserted = detail::with_locked_set(
            destinations_, [&](PathSet& granted) { granted.insert(*output); });
        if (!inserted) {
            return std::unexpected(inserted.error());
        }
        return utf8_lossy(*output);
    });
}

Result<std::string> FileAccess::take_destination(const std::string& path, OutputKind kind) {
    return detail::answer_without_throwing([&]() -> Result<std::string> {
        const auto bytes = granted_bytes(destinations_, path);
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        auto output = destination_path(*bytes, kind);
        if (!output) {
            return std::unexpected(std::move(output.error()));
        }
        const auto taken = detail::with_locked_set(
            destinations_, [&](PathSet& granted) { return granted.erase(*output); });
        if (!taken) {
            return std::unexpected(taken.error());
        }
        if (!*taken) {
            return std::unexpected(std::string(destination_not_granted_text));
        }
        return *std::move(output);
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
