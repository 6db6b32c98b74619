/*
 * Compares the bytes that imprimer and Lot send to stdout with text snprintf builds from the same
 * values. Both tests run their printing through capturer and compare whole strings, so a lost,
 * repeated or misplaced byte fails.
 */
#include "core_logic/format/ligne.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace boutique {
namespace {

std::string capturer(void (*ecrire)()) {
    ::testing::internal::CaptureStdout();
    ecrire();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// Fixed text around, between and right after the fields, UTF-8 included.
TEST(Ligne, CommePrintfAvecLeMemeModele) {
    const std::string obtenu = capturer([] {
        imprimer<"Fin de la liste !\n">();
        imprimer<"%d">(-42);
        imprimer<"%.2f%.2f|">(0.125f, -0.0f);
        imprimer<"Référence : %d\nQuantité : %d\n">(7, 12);
        imprimer<"%d\t %d\t %.2f\t %.2f euros\n">(3, 0, 1.5f, 1e30f);
    });
    char attendu[256];
    // The last amount is widened from the float on purpose: 1e30 written as a double has other
    // digits than 1e30f, and "%.2f" prints all 31 of them before the point.
    std::snprintf(attendu, sizeof attendu,
                  "Fin de la liste !\n%d%.2f%.2f|Référence : %d\nQuantité : %d\n"
                  "%d\t %d\t %.2f\t %.2f euros\n",
                  -42, 0.125, -0.0, 7, 12, 3, 0, 1.5, static_cast<double>(1e30f));
    EXPECT_EQ(obtenu, attendu);
}

// A batch smaller than the listing hands it over in several copies, in order and whole.
TEST(Lot, PlusLongQueSonTamponGardeOrdreEtOctets) {
    const std::string obtenu = capturer([] {
        Lot<256> lot;
        lot.imprimer<"\t Liste\n">();
        for (std::int32_t i = 0; i < 500; ++i)
            lot.imprimer<"\t %d\t  %.2f\n">(i, static_cast<float>(i) * 0.25f);
        // What the batch still holds must go out before the direct print, or "fin" would overtake
        // the last lines.
        lot.vider();
        imprimer<"fin\n">();
    });
    std::string attendu = "\t Liste\n";
    char ligne[64];
    for (std::int32_t i = 0; i < 500; ++i) {
        // Quarters up to 124.75 are exact in float and in double, so both sides format the same
        // value.
        std::snprintf(ligne, sizeof ligne, "\t %d\t  %.2f\n", i, i * 0.25);
        attendu += ligne;
    }
    attendu += "fin\n";
    EXPECT_EQ(obtenu, attendu);
}

}  // namespace
}  // namespace boutique
