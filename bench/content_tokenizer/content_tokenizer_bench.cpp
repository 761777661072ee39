// Measures the content tokenizer on the decoded page content of a PDF:
//
//   content_tokenizer_bench FILE.pdf [ROUNDS]
//
// With ROUNDS 0 it only loads the file and decodes its page content: timed
// as a whole process, that is the floor under any inspection of the file.
//
// Prints, as MB/s over all pages' assembled content (best of ROUNDS), memchr
// scanning of the same bytes for line feeds, the syntax check alone, the
// split into operations alone, and the reading a page scan does before its
// passes (split, check and the operations the passes follow held). The time to load the file and to
// decode its content is printed too: the floor under any inspection of the file.
#include "content/content_tokenizer.hpp"
#include "content/held_operations.hpp"
#include "page_content.hpp"
#include "pdf/pdf_document.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace veltrine::inspector;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Something each measured loop returns, so that no loop is optimised away.
std::size_t sink = 0;

std::size_t count_line_feeds(std::string_view content) {
    std::size_t count = 0;
    const char* at = content.data();
    const char* const end = at + content.size();
    while (at < end) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (found == nullptr) {
            break;
        }
        ++count;
        at = static_cast<const char*>(found) + 1;
    }
    return count;
}

std::size_t check_only(std::string_view content) {
    return check_content_syntax(content) ? 1 : 0;
}

std::size_t split_only(std::string_view content) {
    ContentTokenizer tokenizer(content);
    ContentOperation operation;
    std::size_t operands = 0;
    while (tokenizer.next(operation).value_or(false)) {
        operands += operation.operands.size();
    }
    return operands;
}

// What a page scan does before its passes see any operation: one reading
// that splits the content and holds what the passes follow, then for content
// too long to hold a check of the rest.
std::size_t check_and_split(std::string_view content) {
    static HeldOperations held;
    ContentTokenizer tokenizer(content);
    const auto read = held.read(tokenizer, content);
    if (read && *read == HeldOperations::Read::some) {
        return check_content_syntax(content, tokenizer.position()) ? 1 : 0;
    }
    return read ? 1 : 0;
}

template <typename Scan>
double best_megabytes_per_second(const std::vector<std::string>& pages, std::size_t bytes,
                                 int rounds, Scan scan) {
    double best = 0.0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        for (const std::string& page : pages) {
            sink += scan(page);
        }
        best = std::max(best, static_cast<double>(bytes) / 1e6 / seconds_since(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: content_tokenizer_bench FILE.pdf [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 5;

    const auto load_start = Clock::now();
    auto document = PdfDocument::load(argv[1]);
    if (!document) {
        std::fprintf(stderr, "%s\n", document.error().c_str());
        return 1;
    }
    const double load_seconds = seconds_since(load_start);

    const auto decode_start = Clock::now();
    std::vector<std::string> pages;
    std::size_t bytes = 0;
    for (const ObjectId page : document->page_ids()) {
        std::string content;
        if (assemble_page_content(*document, page, content) != PageContent::unreadable) {
            bytes += content.size();
            pages.push_back(std::move(content));
        }
    }
    const double decode_seconds = seconds_since(decode_start);

    std::printf("pages %zu, decoded page content %.1f MB\n", pages.size(),
                static_cast<double>(bytes) / 1e6);
    std::printf("load %.3f s, decode page content %.3f s\n", load_seconds, decode_seconds);
    if (rounds == 0) {
        return 0;
    }
    std::printf("memchr           %10.1f MB/s\n",
                best_megabytes_per_second(pages, bytes, rounds, count_line_feeds));
    std::printf("check            %10.1f MB/s\n",
                best_megabytes_per_second(pages, bytes, rounds, check_only));
    std::printf("split            %10.1f MB/s\n",
                best_megabytes_per_second(pages, bytes, rounds, split_only));
    std::printf("check and split  %10.1f MB/s\n",
                best_megabytes_per_second(pages, bytes, rounds, check_and_split));
    return sink == 0 ? 0 : 0;
}
