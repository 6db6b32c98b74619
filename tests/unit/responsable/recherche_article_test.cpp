/*
 * Checks that rechercheRefArticle hands back an article's position through its index argument, or
 * -1 with one message on standard error when the reference is not found.
 */
#include <gtest/gtest.h>

#include "core_logic/responsable/responsable.h"

namespace boutique {
namespace {

TEST(RechercheArticle, RechercheRefArticleSignaleUneFoisSurLErreur) {
    Colonne<std::int32_t> ref{};
    ref[0] = 5;
    ref[1] = 6;
    // 123 is neither expected result, so the 1 must come from the call.
    std::int32_t index = 123;
    ::testing::internal::CaptureStderr();
    rechercheRefArticle(ref, 6, index, 2);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ::testing::internal::CaptureStderr();
    rechercheRefArticle(ref, 7, index, -1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\t Article non trouvé.\n");
}

}  // namespace
}  // namespace boutique
