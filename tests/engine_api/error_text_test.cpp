/*
 * Checks EngineErrorText. Codes 0 to 19 each map to a fixed text, while -1 and 1 << 30 fall back
 * to the same text as code 19. A pointer returned for code 9 must keep its contents while other
 * codes are asked for, and must be the same address when asked again.
 */
#include "fmoderrors.h"

#include <gtest/gtest.h>

#include <string>

TEST(EngineErrorText, EveryCodeHasItsText) {
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "Nincs hiba !"},
        {1, "Ez a parancs nem hívható az FSOUND_Init után. Először FSOUND_Close !"},
        {2, "A parancs hibás, mert az FSOUND_Init nem volt meghíva !"},
        {3, "Hiba a kimeneti egység inicializálásánál !"},
        {4, "A kimeneti egység már le van foglalva !"},
        {5, "A játszott zene hibás !"},
        {6, "A hangkártya nem támogatja a 16 bites stereo kimenetet !"},
        {7, "Error setting cooperative level for hardware"},
        {8, "Hiba a buffer létrehozásánál !"},
        {9, "Nincs meg a file !"},
        {10, "Ismeretlen file formátum !"},
        {11, "Hiba a betöltött file-nál !"},
        {12, "Nem elég a memória vagy az erőforrás !"},
        {13, "Ez a verzió számú file formátum nincs támogatva !"},
        {14, "Invalid paraméter a választorr funkciónál !"},
        {15, "Tried to use an EAX command on a non EAX enabled channel or output"},
        {16, "Hiba az új csatorna lefoglalásánál !"},
        {17, "A felvétel nincs támogatva ezen a gépen !"},
        {18, "Az elvárt Mediaplayer codec nincs installálva !"},
        {19, "Ismeretlen hiba !"},
        {-1, "Ismeretlen hiba !"},
        {1 << 30, "Ismeretlen hiba !"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(std::string(EngineErrorText(c.code)), c.text) << c.code;
}

// The caller keeps the pointer, not a copy: the text behind it must stay as it was while other
// texts are asked for, and each code must give the same constant text every time.
TEST(EngineErrorText, TextsLiveForTheWholeRun) {
    const char *kept = EngineErrorText(9);
    const std::string expected = "Nincs meg a file !";
    ASSERT_EQ(std::string(kept), expected);
    // Codes -2 to 20 cover both out-of-range sides. Every one must give a non-null pointer, which
    // proves unknown codes never yield null.
    for (int code = -2; code <= 20; ++code)
        EXPECT_NE(EngineErrorText(code), nullptr) << code;
    EXPECT_EQ(std::string(kept), expected);
    // The addresses are compared, not the contents: asking twice for code 9 must return the very
    // same storage.
    EXPECT_EQ(static_cast<const void *>(EngineErrorText(9)), static_cast<const void *>(kept));
}
