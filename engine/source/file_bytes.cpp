/*
 * Checks that a path names a regular file that can be read and reports its size, then reads up to
 * a byte limit from its start in 64 KiB steps. A failed check or read throws a Failure, and the
 * file is closed on every exit, throws included.
 */
#include "source/file_bytes.h"

#include "common/failure.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

std::uint64_t inspectFile(const char *path) {
    require(path != nullptr && *path != '\0', Fault::FileMissing);
    struct stat status {};
    require(::stat(path, &status) == 0, Fault::FileMissing);
    require(S_ISREG(status.st_mode), Fault::FileMissing);
    require(::access(path, R_OK) == 0, Fault::FileMissing);
    return static_cast<std::uint64_t>(status.st_size);
}

std::vector<unsigned char> readFileBytes(const char *path, std::size_t limit) {
    std::vector<unsigned char> bytes;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    require(file != nullptr, Fault::FileMissing);
    constexpr std::size_t chunk = 64 * 1024;
    while (bytes.size() < limit) {
        std::size_t want = std::min(chunk, limit - bytes.size());
        std::size_t old = bytes.size();
        // The vector grows one chunk at a time and is cut back to what fread gave, so a large
        // limit with a small file costs only the file's size. A short read ends the loop, and
        // ferror then tells a failed read from the end of the file.
        bytes.resize(old + want);
        std::size_t got = std::fread(bytes.data() + old, 1, want, file.get());
        bytes.resize(old + got);
        if (got < want) break;
    }
    require(!std::ferror(file.get()), Fault::DamagedFile);
    return bytes;
}

} // namespace engine
