// The decode-ahead thread: keeps the ring of every playing voice topped up so the audio thread only
// ever reads decoded frames.
#pragma once

#include "core/voice.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class DecodeWorker {
  public:
    DecodeWorker();
    ~DecodeWorker();
    DecodeWorker(const DecodeWorker &) = delete;
    DecodeWorker &operator=(const DecodeWorker &) = delete;

    // Control thread. After remove() returns the thread no longer touches the voice except through
    // a reference it already held, which keeps the voice alive until it lets go.
    void add(std::shared_ptr<Voice> voice);
    void remove(const Voice *voice);
    // A voice's frequency changed: the thread plans its next pass again. Its sleep was planned at
    // the old rate, and a faster voice would empty its ring before it.
    void replan();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Voice>> voices_;
    bool stop_ = false;
    // Set under the mutex with every notify, so that one sent while a pass runs is not lost: the
    // next sleep then ends at once.
    bool woken_ = false;
    std::thread thread_;
};

} // namespace engine
