#include <gtest/gtest.h>

#include "QVFonts.h"

// The embedded font files must make the typefaces the shell draws with; a font that failed to load
// would silently fall back to the system's sans-serif.
TEST(Fonts, EmbeddedInterTypefacesLoadWithTheirStyles)
{
    const struct
    {
        juce::Typeface::Ptr typeface;
        const char* style;
    } cases[] = {
        {QVFonts::interLight(), "Light"}, {QVFonts::interMedium(), "Medium"}, {QVFonts::interBold(), "Bold"}};
    for (const auto& c : cases)
    {
        ASSERT_NE(c.typeface, nullptr) << c.style;
        EXPECT_EQ(c.typeface->getName(), "Inter");
        EXPECT_EQ(c.typeface->getStyle(), c.style);
        EXPECT_EQ(QVFonts::makeFont(c.typeface, 35.0f).getTypefacePtr(), c.typeface) << c.style;
    }
    EXPECT_EQ(QVFonts::interBold(), QVFonts::interBold()) << "made once per process";
}
