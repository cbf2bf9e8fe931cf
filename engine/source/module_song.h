// Tracker modules (MOD, S3M, XM, IT and every other format libopenmpt reads) rendered as songs.
#pragma once

#include "source/producer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

enum class ModuleProbe { Module, NotModule, Undecided };

// Asks libopenmpt whether a file starting with `head` (of `fileSize` bytes in all) is a module,
// without loading it.
ModuleProbe probeModule(const std::vector<std::uint8_t> &head, std::uint64_t fileSize);
std::size_t moduleProbeBytes();

// Loads the module held in `data`. `probe` tells how sure the probe was, which decides whether a
// failed load means a damaged module (Fault::DamagedFile) or not a module (Fault::UnknownFormat).
std::unique_ptr<Producer> openModuleSong(std::vector<std::uint8_t> data, int renderRate,
                                         ModuleProbe probe);

} // namespace engine
