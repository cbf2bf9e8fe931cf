// Checking the engine's failures below the C interface: which Fault a call ends with, printed by
// name in test messages.
#pragma once

#include "common/failure.h"
#include "source/producer.h"

#include <memory>
#include <optional>
#include <ostream>

namespace engine {
inline void PrintTo(Fault fault, std::ostream *out) {
    *out << Failure::describe(fault);
}
} // namespace engine

namespace testing_support {

// The Fault `call` throws, or nothing when it returns.
template <typename Call> std::optional<engine::Fault> faultOf(Call &&call) {
    try {
        call();
    } catch (const engine::Failure &failure) {
        return failure.fault();
    }
    return std::nullopt;
}

} // namespace testing_support

namespace testing_support {

// What opening a song or stream gave: the producer, or the fault it was refused with.
struct Opened {
    std::unique_ptr<engine::Producer> producer;
    std::optional<engine::Fault> fault;
};

template <typename Open> Opened attempt(Open &&open) {
    try {
        return {open(), std::nullopt};
    } catch (const engine::Failure &failure) {
        return {nullptr, failure.fault()};
    }
}

// For test messages: the fault's name, or "none".
inline const char *faultText(const std::optional<engine::Fault> &fault) {
    return fault ? engine::Failure::describe(*fault) : "none";
}

} // namespace testing_support
