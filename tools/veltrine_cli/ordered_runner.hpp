// Works on many files at once and hands their results back one at a time, in
// the order the files were named.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace veltrine::cli {

enum class FileStatus {
    done,       // read and reported
    flagged,    // read, and the report has something the command counts against it
    unreadable, // could not be read or inspected
};

// What one file gives: its text for standard output, or why it could not be
// read (a sentence, without the file's name).
struct FileOutput {
    std::string out;
    std::string error;
    FileStatus status = FileStatus::done;
};

// Works out one file's output on worker `worker` (0 to jobs - 1); each
// worker calls it for one file at a time. Anything it throws becomes the
// file's error.
using FileWork = std::function<FileOutput(unsigned worker, std::size_t index)>;
// Takes one file's output on the calling thread; false stops the run.
using FileDelivery = std::function<bool(std::size_t index, FileOutput& output)>;
// Called now and then on the calling thread while it waits for the next file.
using WaitTick = std::function<void()>;

// How much finished output, per job, may wait for the files before it: a
// costly file holds up the output of the cheap ones after it, and the other
// jobs go on with those until this much waits. Each waiting file counts its
// text and its bookkeeping, so the memory held stays bounded however many
// files there are.
inline constexpr std::size_t waiting_bytes_per_job = std::size_t{2} << 20;

// Runs work for files 0 to count - 1 on up to `jobs` threads and delivers
// each result as soon as it and every one before it are done. A worker starts
// a file only while less than jobs * waiting_bytes_per_job of finished output
// waits, so at most that much, plus one file in progress per job, is held at
// any time. Answers false when a delivery stopped the run.
bool run_in_order(std::size_t count, unsigned jobs, const FileWork& work,
                  const FileDelivery& deliver, const WaitTick& tick);

} // namespace veltrine::cli
