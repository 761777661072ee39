// A stdio stream closed when its owner goes.
#pragma once

#include <cstdio>
#include <memory>

namespace veltrine {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

} // namespace veltrine
