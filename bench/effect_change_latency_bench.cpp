// How long an effect change takes to be heard, end to end: from the setter call to the change on
// the default sink's monitor. A steady 1 kHz tone plays while the equaliser's 1 kHz band flips by
// 15 dB again and again at uneven intervals; a record stream on the monitor, its samples
// timestamped on the same clock as the calls, shows where each flip comes out (the tone's level
// crossing halfway between its two steady levels). Prints the median, the 95th percentile and the
// largest delay over the flips.
//
//   effect_change_latency_bench ours FILE [flips=100]
//   effect_change_latency_bench ours-relaxed FILE [flips=100]
//       the same, each flip coming while the output is relaxed (the first change after a quiet
//       spell in the player, with no sign of use before it)
//       plays FILE (the tone) through the engine with the player's ten-band equaliser on
//   effect_change_latency_bench command [flips=100] -- COMMAND_A... -- COMMAND_B...
//       records while another player plays the tone, running the two commands in turn to flip
//       its equaliser (the time is taken just before each command starts; the commands' own
//       running time is reported beside it)
#include "playback_realtime_common.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr size_t kChunk = 220; // 5 ms reads

double seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Records the default sink's monitor (mono) and notes, for each read, the clock time at which its
// last sample was heard: the time of the read less the stream's latency.
class MonitorRecorder {
  public:
    bool start() {
        pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = kChunk * sizeof(float);
        int error = 0;
        stream_ = pa_simple_new(nullptr, "effect change latency", PA_STREAM_RECORD,
                                "@DEFAULT_MONITOR@", "monitor", &format, nullptr, &attr, &error);
        if (!stream_) {
            std::fprintf(stderr, "cannot record the monitor: %s\n", pa_strerror(error));
            return false;
        }
        thread_ = std::thread([this] { run(); });
        return true;
    }
    void stop() {
        running_ = false;
        thread_.join();
        pa_simple_free(stream_);
    }
    const std::vector<float> &samples() const { return samples_; }
    // The clock time (seconds) at which sample `index` was heard: the median over all reads of
    // (read time - latency) less the samples before it, which evens out late wake-ups.
    double timeOf(size_t index) const { return origin_ + static_cast<double>(index) / kRate; }
    void settle() {
        std::vector<double> origins;
        for (const auto &[end, heard] : reads_)
            origins.push_back(heard - static_cast<double>(end) / kRate);
        std::nth_element(origins.begin(), origins.begin() + origins.size() / 2, origins.end());
        origin_ = origins[origins.size() / 2];
    }
    size_t indexOf(double time) const {
        return static_cast<size_t>(
            std::clamp((time - origin_) * kRate, 0.0, static_cast<double>(samples_.size())));
    }

  private:
    void run() {
        float chunk[kChunk];
        int error = 0;
        while (running_) {
            if (pa_simple_read(stream_, chunk, sizeof chunk, &error) < 0) break;
            const auto now = Clock::now();
            const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
            samples_.insert(samples_.end(), chunk, chunk + kChunk);
            reads_.emplace_back(samples_.size(), seconds(now) - latency / 1e6);
        }
    }
    pa_simple *stream_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{true};
    std::vector<float> samples_;
    std::vector<std::pair<size_t, double>> reads_; // samples so far, time the last one was heard
    double origin_ = 0;
};

// The tone's level in dB around each sample: RMS over a centred 2 ms window.
std::vector<double> levels(const std::vector<float> &x) {
    constexpr size_t kHalf = 44;
    std::vector<double> out(x.size(), -200.0);
    double sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += double(x[i]) * x[i];
        if (i >= 2 * kHalf) sum -= double(x[i - 2 * kHalf]) * x[i - 2 * kHalf];
        if (i >= 2 * kHalf) out[i - kHalf] = 10 * std::log10(std::max(sum / (2 * kHalf), 1e-20));
    }
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - 1)];
}

// Runs a command to its end; returns false when it could not run or failed.
bool run(const std::vector<char *> &command) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, command[0], nullptr, nullptr, command.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The player's equaliser: ten units on the system channel, its start values; returns the 1 kHz
// band's id.
int playersEqualiser() {
    constexpr float kCentres[] = {80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
    FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 1);
    FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL);
    int ids[10];
    for (int &id : ids)
        id = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, 7);
    FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 0);
    for (int band = 0; band < 10; ++band)
        FSOUND_FX_SetParamEQ(ids[band], kCentres[band], 12.0f, 0.0f);
    return ids[4];
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s ours|ours-relaxed FILE [flips] | command [flips] -- A... -- B...\n",
                     argv[0]);
        return 2;
    }
    // "ours-relaxed": before each flip the output has relaxed (the player's state while nobody
    // touches it), and the flip comes without warning: the worst case of a change heard.
    const bool relaxedFirst = std::strcmp(argv[1], "ours-relaxed") == 0;
    const bool ours = relaxedFirst || std::strcmp(argv[1], "ours") == 0;
    int flips = 100;
    std::vector<char *> commands[2];
    std::function<bool(bool)> flip; // true: the band down
    int band = -1;
    if (ours) {
        if (argc > 3) flips = std::atoi(argv[3]);
        if (!playback_bench::startEngine(FSOUND_OUTPUT_DSOUND)) return 1;
        if (playback_bench::playLooping(argv[2]) < 0) return 1;
        band = playersEqualiser();
        flip = [&band](bool down) {
            FSOUND_SetOutputRelaxed(0);
            return FSOUND_FX_SetParamEQ(band, 1000.0f, 12.0f, down ? -15.0f : 0.0f) != 0;
        };
    } else {
        int i = 2;
        if (std::strcmp(argv[i], "--") != 0) flips = std::atoi(argv[i++]);
        for (int which = -1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--") == 0) {
                if (which >= 0) commands[which].push_back(nullptr);
                ++which;
                if (which > 1) break;
                continue;
            }
            if (which >= 0) commands[which].push_back(argv[i]);
        }
        commands[1].push_back(nullptr);
        if (commands[0].size() < 2 || commands[1].size() < 2) {
            std::fprintf(stderr, "two commands are needed, each after --\n");
            return 2;
        }
        flip = [&commands](bool down) { return run(commands[down ? 0 : 1]); };
    }

    MonitorRecorder recorder;
    if (!recorder.start()) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the stream settles
    std::mt19937 random(11);
    // Uneven gaps (ms), against any period; longer for another player, whose changes may wait
    // behind half a second of buffered audio.
    const int shortestGap = ours ? 400 : 900;
    std::uniform_int_distribution<int> gap(shortestGap, ours ? 700 : 1400);
    std::vector<double> calledAt;
    std::vector<double> commandTimes;
    bool down = false;
    flip(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < flips; ++i) {
        down = !down;
        const auto before = Clock::now();
        if (!flip(down)) std::fprintf(stderr, "flip %d failed\n", i);
        const auto after = Clock::now();
        calledAt.push_back(seconds(before));
        commandTimes.push_back(std::chrono::duration<double, std::milli>(after - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        if (relaxedFirst) {
            FSOUND_SetOutputRelaxed(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the long queue fills
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder.stop();
    if (ours) FSOUND_Close();
    recorder.settle();

    const std::vector<double> level = levels(recorder.samples());
    const auto steady = [&](double from, double to) {
        const size_t a = recorder.indexOf(from), b = recorder.indexOf(to);
        return median(std::vector<double>(level.begin() + a, level.begin() + std::max(a, b)));
    };
    std::vector<double> delays;
    int missed = 0;
    for (size_t k = 0; k < calledAt.size(); ++k) {
        const double t = calledAt[k];
        // The last flip is judged up to the shortest gap after it, which was recorded.
        const double next = k + 1 < calledAt.size() ? calledAt[k + 1] : t + shortestGap / 1000.0;
        const double before = steady(t - 0.1, t), after = steady(next - 0.1, next);
        if (!(std::abs(after - before) > 10)) {
            std::fprintf(stderr, "flip %zu of %zu: no change of level heard\n", k + 1,
                         calledAt.size());
            ++missed;
            continue;
        }
        const double half = 0.5 * (before + after);
        const bool falling = after < before;
        // The first point past halfway that stays past it for 5 ms.
        const size_t from = recorder.indexOf(t - 0.02), to = recorder.indexOf(next);
        size_t found = 0, run = 0;
        for (size_t i = from; i < to && !found; ++i) {
            const bool past = falling ? level[i] < half : level[i] > half;
            run = past ? run + 1 : 0;
            if (run == kRate / 200) found = i + 1 - run;
        }
        if (!found) {
            std::fprintf(stderr, "flip %zu of %zu: the level never settled past halfway\n", k + 1,
                         calledAt.size());
            ++missed;
            continue;
        }
        delays.push_back(1000.0 * (recorder.timeOf(found) - t));
    }
    if (delays.empty()) {
        std::printf("no flip was heard (%d missed)\n", missed);
        return 1;
    }
    std::printf(
        "%zu flips heard (%d missed): median %.1f ms, 95th percentile %.1f ms, most %.1f ms",
        delays.size(), missed, median(delays), percentile(delays, 0.95),
        *std::max_element(delays.begin(), delays.end()));
    if (!ours) std::printf("; the commands themselves took %.1f ms (median)", median(commandTimes));
    std::printf("\n");
    return 0;
}
