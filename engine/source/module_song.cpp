/*
 * Wraps libopenmpt: a probe on a file's first bytes says whether it is a module, and a load from
 * memory builds the module. A producer renders it as stereo float frames at a fixed rate. The
 * module's bytes are kept with it, so rewinding builds a new module from them. libopenmpt's
 * logging and error callbacks are silenced throughout.
 */
#include "source/module_song.h"

#include "common/failure.h"

#include <libopenmpt/libopenmpt.h>

#include <memory>

namespace engine {
namespace {

struct ModuleDestroyer {
    void operator()(openmpt_module *module) const { openmpt_module_destroy(module); }
};
using ModulePtr = std::unique_ptr<openmpt_module, ModuleDestroyer>;

struct CreateResult {
    ModulePtr module;
    int openmptError = OPENMPT_ERROR_OK;
};

// When the load fails the module is null and `error` holds libopenmpt's code, which lets
// openModuleSong tell lack of memory from bad data.
CreateResult createModule(const std::vector<std::uint8_t> &data) {
    int error = OPENMPT_ERROR_OK;
    openmpt_module *module = openmpt_module_create_from_memory2(
        data.data(), data.size(), &openmpt_log_func_silent, nullptr, &openmpt_error_func_ignore,
        nullptr, &error, nullptr, nullptr);
    return {ModulePtr(module), error};
}

class ModuleSong final : public Producer {
  public:
    ModuleSong(std::vector<std::uint8_t> data, ModulePtr module, int rate)
        : data_(std::move(data)), module_(std::move(module)), rate_(rate) {}

    int sampleRate() const override { return rate_; }

    // The call repeats until the request is met. A result of 0 means the module has ended, and the
    // short count is returned.
    size_t render(float *stereo, size_t frames) override {
        size_t written = 0;
        while (written < frames) {
            size_t got = openmpt_module_read_interleaved_float_stereo(
                module_.get(), rate_, frames - written, stereo + 2 * written);
            if (got == 0) break;
            written += got;
        }
        return written;
    }

    // A fresh module plays exactly as the first time; seeking would keep the mixer's state.
    bool rewind() override {
        CreateResult fresh = createModule(data_);
        if (!fresh.module) return false;
        module_ = std::move(fresh.module);
        return true;
    }

  private:
    // Kept for the producer's lifetime because rewind loads a new module from these bytes.
    std::vector<std::uint8_t> data_;
    ModulePtr module_;
    int rate_;
};

} // namespace

std::size_t moduleProbeBytes() {
    return openmpt_probe_file_header_get_recommended_size();
}

ModuleProbe probeModule(const std::vector<std::uint8_t> &head, std::uint64_t fileSize) {
    int result = openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, head.data(),
                                           head.size(), fileSize, &openmpt_log_func_silent, nullptr,
                                           &openmpt_error_func_ignore, nullptr, nullptr, nullptr);
    if (result == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS) return ModuleProbe::Module;
    // The head was too short to decide, and loadSong still tries to load such a file.
    if (result == OPENMPT_PROBE_FILE_HEADER_RESULT_WANTMOREDATA) return ModuleProbe::Undecided;
    return ModuleProbe::NotModule;
}

std::unique_ptr<Producer> openModuleSong(std::vector<std::uint8_t> data, int renderRate,
                                         ModuleProbe probe) {
    CreateResult created = createModule(data);
    if (!created.module) {
        // Lack of memory is reported as such whatever the probe said. Otherwise a file the probe
        // called a module is damaged, and an undecided one is not a module.
        require(created.openmptError != OPENMPT_ERROR_OUT_OF_MEMORY, Fault::OutOfMemory);
        throw Failure(probe == ModuleProbe::Module ? Fault::DamagedFile : Fault::UnknownFormat);
    }
    return std::make_unique<ModuleSong>(std::move(data), std::move(created.module), renderRate);
}

} // namespace engine
