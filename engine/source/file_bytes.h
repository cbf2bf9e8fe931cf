// Reading a file the loaders are offered: the checks every loader makes first, and its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The size of the file at `path`, in bytes. Missing paths, directories and other non-files, and
// unreadable files throw Failure(FileMissing): in each case there is no file to play at that path.
std::uint64_t inspectFile(const char *path);

// Reads at most `limit` bytes from the start of the file. Throws Failure(FileMissing) when it
// cannot be opened, Failure(DamagedFile) when a read fails.
std::vector<unsigned char> readFileBytes(const char *path, std::size_t limit);

} // namespace engine
