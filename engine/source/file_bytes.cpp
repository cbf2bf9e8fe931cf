#include "source/file_bytes.h"

#include "fmodtypes.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

FileInfo inspectFile(const char *path) {
    if (path == nullptr || *path == '\0') return {FMOD_ERR_FILE_NOTFOUND, 0};
    struct stat status {};
    if (::stat(path, &status) != 0) return {FMOD_ERR_FILE_NOTFOUND, 0};
    if (!S_ISREG(status.st_mode)) return {FMOD_ERR_FILE_NOTFOUND, 0};
    if (::access(path, R_OK) != 0) return {FMOD_ERR_FILE_NOTFOUND, 0};
    return {0, static_cast<std::uint64_t>(status.st_size)};
}

FileBytes readFileBytes(const char *path, std::size_t limit) {
    FileBytes result;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) return {FMOD_ERR_FILE_NOTFOUND, {}};
    try {
        constexpr std::size_t chunk = 64 * 1024;
        while (result.bytes.size() < limit) {
            std::size_t want = std::min(chunk, limit - result.bytes.size());
            std::size_t old = result.bytes.size();
            result.bytes.resize(old + want);
            std::size_t got = std::fread(result.bytes.data() + old, 1, want, file.get());
            result.bytes.resize(old + got);
            if (got < want) break;
        }
    } catch (const std::bad_alloc &) {
        return {FMOD_ERR_MEMORY, {}};
    }
    if (std::ferror(file.get())) return {FMOD_ERR_FILE_BAD, {}};
    return result;
}

} // namespace engine
