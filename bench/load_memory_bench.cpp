// Resident memory over many loads: each round does what the player's Load and Play do (stop and
// release the old file, offer the new one to the song loader, then to the stream opener, play
// it) and mixes a little. Reports the resident size after the first 100 loads and after all of
// them; the two should match when nothing leaks.
#include "fmod.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const char *folder : {"mod", "s3m", "xm", "it", "mid", "wav", "mp2", "mp3", "ogg", "wma"})
        for (const auto &entry :
             std::filesystem::directory_iterator(std::filesystem::path(VELMORINTH_CORPUS) / folder))
            files.push_back(entry.path().string());
    return files;
}

void BM_ThousandLoads(benchmark::State &state) {
    FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME);
    FSOUND_Init(44100, 128, FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX);
    const std::vector<std::string> files = corpusFiles();
    std::vector<float> mix(2 * 4096);
    const int loads = static_cast<int>(state.range(0));
    long after100 = 0, afterAll = 0;
    for (auto _ : state) {
        FMUSIC_MODULE *song = nullptr;
        FSOUND_STREAM *stream = nullptr;
        for (int i = 0; i < loads; ++i) {
            if (song) {
                FMUSIC_StopSong(song);
                FMUSIC_FreeSong(song);
            }
            if (stream) {
                FSOUND_Stream_Stop(stream);
                FSOUND_Stream_Close(stream);
            }
            const std::string &file = files[static_cast<size_t>(i) % files.size()];
            song = FMUSIC_LoadSong(file.c_str());
            stream = song ? nullptr : FSOUND_Stream_Open(file.c_str(), 306, 0, 0);
            if (song) FMUSIC_PlaySong(song);
            if (stream) FSOUND_Stream_Play(FSOUND_FREE, stream);
            FSOUND_RenderOffline(mix.data(), 4096);
            if (i + 1 == 100) after100 = residentKb();
        }
        if (song) FMUSIC_FreeSong(song);
        if (stream) FSOUND_Stream_Close(stream);
        afterAll = residentKb();
    }
    state.counters["rss_kb_after_100"] = static_cast<double>(after100);
    state.counters["rss_kb_after_all"] = static_cast<double>(afterAll);
    FSOUND_Close();
}
BENCHMARK(BM_ThousandLoads)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
