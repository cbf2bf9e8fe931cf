// What is loaded and playing: written only by the transport handlers of the player window.
#pragma once

#include "fmodtypes.h"

// At most one of the two handles is set after a choice in the file dialog; both are null before
// the first choice and after a failed load.
extern FMUSIC_MODULE *SongHandle;
extern FSOUND_STREAM *StreamHandle;
// The channel the last stream play returned; negative after a failed one.
extern int StreamChannel;
// A song or stream was started and not stopped since; the end of the file does not clear it.
extern bool IsPlaying;
// The channel frequency read at the end of the last Play (Hz); the frequency Reset goes back to it.
extern int BaseFrequency;
