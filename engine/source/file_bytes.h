// Reading a file the loaders are offered: the checks every loader makes first, and its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct FileInfo {
    int error = 0;          // an FMOD_ERR_* code when the path cannot be read as a file
    std::uint64_t size = 0; // in bytes
};

// Missing paths, directories and other non-files, and unreadable files give FMOD_ERR_FILE_NOTFOUND:
// in each case there is no file to play at that path.
FileInfo inspectFile(const char *path);

struct FileBytes {
    int error = 0;
    std::vector<unsigned char> bytes;
};

// Reads at most `limit` bytes from the start of the file.
FileBytes readFileBytes(const char *path, std::size_t limit);

} // namespace engine
