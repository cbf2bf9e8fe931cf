/* The texts shown to the user for the engine's error codes. */
#ifndef VELMORINTH_FMODERRORS_H
#define VELMORINTH_FMODERRORS_H

#ifdef __cplusplus
extern "C" {
#endif

/* UTF-8 text for an FSOUND_GetError code; lives for the whole run. Codes outside 0..18 give the
 * text for an unknown error. */
const char *EngineErrorText(int code);

#ifdef __cplusplus
}
#endif

#endif
