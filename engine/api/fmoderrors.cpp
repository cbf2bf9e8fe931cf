/*
 * Turns an error code into its message text by position in a fixed table of 19 texts; any code
 * outside the table gets one shared fallback text.
 */
#include "fmoderrors.h"

namespace {

// Entry order is the code order: the text for code n sits at index n, so adding or removing an
// entry in the middle shifts the text of every later code.
constexpr const char *kErrorTexts[] = {
    "Nincs hiba !",
    "Ez a parancs nem hívható az FSOUND_Init után. Először FSOUND_Close !",
    "A parancs hibás, mert az FSOUND_Init nem volt meghíva !",
    "Hiba a kimeneti egység inicializálásánál !",
    "A kimeneti egység már le van foglalva !",
    "A játszott zene hibás !",
    "A hangkártya nem támogatja a 16 bites stereo kimenetet !",
    "Error setting cooperative level for hardware",
    "Hiba a buffer létrehozásánál !",
    "Nincs meg a file !",
    "Ismeretlen file formátum !",
    "Hiba a betöltött file-nál !",
    "Nem elég a memória vagy az erőforrás !",
    "Ez a verzió számú file formátum nincs támogatva !",
    "Invalid paraméter a választorr funkciónál !",
    "Tried to use an EAX command on a non EAX enabled channel or output",
    "Hiba az új csatorna lefoglalásánál !",
    "A felvétel nincs támogatva ezen a gépen !",
    "Az elvárt Mediaplayer codec nincs installálva !",
};
constexpr const char *kUnknownError = "Ismeretlen hiba !";

} // namespace

extern "C" const char *EngineErrorText(int code) {
    // Taken as unsigned, so negative codes fall through to the default text.
    const auto index = static_cast<unsigned>(code);
    // Example: code -1 becomes a huge unsigned index, which is not below 19, so kUnknownError is
    // returned.
    return index < sizeof kErrorTexts / sizeof *kErrorTexts ? kErrorTexts[index] : kUnknownError;
}
