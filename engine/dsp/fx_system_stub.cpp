// Placeholder until the effects land: a chain that hands out ids and passes the mix through.
#include "dsp/fx_system.h"

namespace engine {
struct FxSystem::Impl {
    // Next id enable() hands out; only enable() changes it, so ids keep rising across disableAll()
    // and prepare().
    int nextId = 0;
};
FxSystem::FxSystem(Reclaimer &) : impl_(std::make_unique<Impl>()) {}
FxSystem::~FxSystem() = default;
void FxSystem::prepare(int, int) {}
// Accepts types 0 to 7 except 1 and 2, returning nextId and then raising it: on a fresh system,
// enable(0) gives 0, enable(1) gives -1 and enable(3) gives 1.
int FxSystem::enable(unsigned type) { return type <= 7 && type != 1 && type != 2 ? impl_->nextId++ : -1; }
void FxSystem::disableAll() {}
void FxSystem::publish() {}
bool FxSystem::setParamEQ(int, float, float, float) { return false; }
bool FxSystem::setChorus(int, float, float, float, float, int, float, int) { return false; }
bool FxSystem::setFlanger(int, float, float, float, float, int, float, int) { return false; }
bool FxSystem::setEcho(int, float, float, float, float, int) { return false; }
bool FxSystem::setGargle(int, int, int) { return false; }
bool FxSystem::setI3DL2Reverb(int, int, int, float, float, float, int, float, int, float, float,
                              float, float) {
    return false;
}
// Leaves the buffer as it came, so the mix passes through unchanged.
void FxSystem::process(float *, int) noexcept {}
} // namespace engine
