/* A program of another project's: built with nothing but the flags of
 * `pkg-config --cflags --libs velmorinth`, it plays the file it is given offline for one second
 * and prints the loudest sample of the final mix. */
#include "fmod.h"

#include <math.h>
#include <stdio.h>

int main(int argc, char **argv) {
    static float buffer[2 * 44100];
    float peak = 0;
    int i;
    if (argc != 2) return 2;
    FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME);
    if (!FSOUND_Init(44100, 32, FSOUND_INIT_ENABLESYSTEMCHANNELFX)) return 1;
    FSOUND_STREAM *stream = FSOUND_Stream_Open(argv[1], FSOUND_NORMAL, 0, 0);
    if (!stream || FSOUND_Stream_Play(FSOUND_FREE, stream) < 0) return 1;
    if (!FSOUND_RenderOffline(buffer, 44100)) return 1;
    for (i = 0; i < 2 * 44100; ++i)
        if (fabsf(buffer[i]) > peak) peak = fabsf(buffer[i]);
    printf("peak %.4f\n", peak);
    FSOUND_Stream_Close(stream);
    FSOUND_Close();
    return 0;
}
