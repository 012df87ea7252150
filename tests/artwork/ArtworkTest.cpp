// Checks the committed editor pictures against what the editor needs of them: names, sizes and
// tile grids, opaque sheets whose tile edges blend into the background, masks that cover the
// knob and nothing around it, and the frame rules of the meter and the reels.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
using R = juce::Rectangle<int>;

enum class Form
{
    opaque,  // no transparent pixel (backgrounds and filmstrips)
    alpha,   // has transparent pixels
    anyAlpha // has an alpha channel; opaque or not
};

struct Expected
{
    const char* file;
    int width, height;
    Form form;
};

// Every picture of the editor's resource table with its pixel size.
const Expected expectedPictures[] = {
    {"Azimuth_square.png", 1060, 1080, Form::opaque},
    {"Bend_square.png", 1280, 5330, Form::opaque},
    {"Bias_square.png", 1060, 1080, Form::opaque},
    {"Chew_square.png", 1400, 5240, Form::opaque},
    {"Drive_square.png", 1310, 1120, Form::opaque},
    {"Drops_square.png", 1310, 1120, Form::opaque},
    {"HP_square.png", 1630, 1290, Form::opaque},
    {"LP_square.png", 1610, 1290, Form::opaque},
    {"Lid_on.png", 1525, 443, Form::alpha},
    {"Magne_on.png", 109, 69, Form::anyAlpha},
    {"Play_mask.png", 166, 74, Form::alpha},
    {"mask_stop.png", 107, 70, Form::alpha},
    {"maskHP.png", 163, 129, Form::alpha},
    {"maskLP.png", 161, 129, Form::alpha},
    {"Mix_square.png", 1130, 1150, Form::opaque},
    {"Motor1_square.png", 810, 840, Form::opaque},
    {"Motor2_square.png", 810, 820, Form::opaque},
    {"Output_square.png", 750, 720, Form::opaque},
    {"Rate_square.png", 680, 690, Form::opaque},
    {"Tone_square.png", 1110, 1170, Form::opaque},
    {"VU_square.png", 1450, 630, Form::opaque},
    {"Warp_square.png", 1340, 5240, Form::opaque},
    {"lid_off.png", 1596, 147, Form::alpha},
    {"Bendlight.png", 96, 39, Form::anyAlpha},
    {"Chewlight.png", 103, 39, Form::anyAlpha},
    {"Glide_sw_ON.png", 47, 65, Form::anyAlpha},
    {"Glide_text_ON.png", 109, 69, Form::anyAlpha},
    {"Phase_reverse.png", 38, 54, Form::anyAlpha},
    {"Play_button.png", 166, 74, Form::anyAlpha},
    {"Speaker_onVU.png", 136, 48, Form::anyAlpha},
    {"phase_reverse_reflect.png", 72, 55, Form::anyAlpha},
    {"stop_button.png", 107, 70, Form::anyAlpha},
    {"__ABOUTLOGO__.png", 800, 105, Form::alpha},
    {"BGskrimblemain.png", 1600, 1524, Form::opaque},
    {"Depth_ON.png", 101, 43, Form::anyAlpha},
    {"side_panel_highlight.png", 41, 571, Form::alpha},
    {"Back_to_main.png", 73, 110, Form::alpha},
    {"Green_square.png", 1040, 1030, Form::opaque},
    {"Mismstereo.png", 91, 95, Form::anyAlpha},
    {"Red_square.png", 1030, 1030, Form::opaque},
    {"Side_view_BG.png", 1600, 1524, Form::opaque},
    {"green_maskmodulation.png", 104, 103, Form::alpha},
    {"rand_depth_mask.png", 104, 103, Form::alpha},
    {"rand_freq_mask.png", 104, 103, Form::alpha},
    {"white_square.png", 1040, 1030, Form::opaque},
};

juce::File imagesFolder()
{
    return juce::File(SKRIMBLE_SOURCE_DIR).getChildFile("Resources/images");
}

// Decoded once per file for the whole test program.
const juce::Image& picture(const juce::String& file)
{
    static std::map<juce::String, juce::Image> cache;
    auto it = cache.find(file);
    if (it == cache.end())
        it = cache.emplace(file, juce::ImageFileFormat::loadFrom(imagesFolder().getChildFile(file))).first;
    return it->second;
}

juce::Rectangle<int> tile(int frame, int w, int h)
{
    return {w * (frame % 10), h * (frame / 10), w, h};
}

int channelDifference(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue())});
}

// Largest difference between the outermost ring of pixels of a tile and the background under
// it, counting only pixels the mask (if any) lets through. With `shifted` the background is
// taken as the shell frame draws it, 5.5 rows higher than the controls, so that detail near a
// tile's edge that would show doubled or cut there counts as a difference.
int edgeDifference(const juce::Image& sheet, const juce::Image& background, R bounds, int frame,
                   const juce::Image* mask, bool shifted)
{
    const auto t = tile(frame, bounds.getWidth(), bounds.getHeight());
    int worst = 0;
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            const bool edge = x == 0 || y == 0 || x == bounds.getWidth() - 1 || y == bounds.getHeight() - 1;
            if (!edge || (mask != nullptr && mask->getPixelAt(x, y).getAlpha() == 0))
                continue;
            const int bx = bounds.getX() + x, by = bounds.getY() + y;
            const auto under = shifted ? background.getPixelAt(bx, by + 5)
                                             .interpolatedWith(background.getPixelAt(bx, by + 6), 0.5f)
                                       : background.getPixelAt(bx, by);
            worst = std::max(worst, channelDifference(sheet.getPixelAt(t.getX() + x, t.getY() + y), under));
        }
    return worst;
}

struct Placement
{
    const char* sheet; // a filmstrip, or a single picture (one frame)
    const char* background;
    R bounds;
    const char* mask;
    int allowed;        // largest channel difference allowed along the tile's edge
    int allowedShifted; // the same against the background drawn 5.5 rows higher
};

// Every place a filmstrip or an opaque switch or lamp picture is drawn, with the mask it is drawn
// through.
const Placement placements[] = {
    {"Chew_square.png", "BGskrimblemain.png", R(112, 85, 140, 524), nullptr, 1, 8},
    {"Warp_square.png", "BGskrimblemain.png", R(345, 85, 134, 524), nullptr, 1, 8},
    {"Bend_square.png", "BGskrimblemain.png", R(577, 89, 128, 533), nullptr, 1, 8},
    {"Drive_square.png", "BGskrimblemain.png", R(131, 851, 131, 112), nullptr, 1, 8},
    {"Drops_square.png", "BGskrimblemain.png", R(299, 851, 131, 112), nullptr, 1, 8},
    {"Azimuth_square.png", "BGskrimblemain.png", R(481, 855, 106, 108), nullptr, 1, 8},
    {"Bias_square.png", "BGskrimblemain.png", R(649, 855, 106, 108), nullptr, 1, 8},
    {"HP_square.png", "BGskrimblemain.png", R(114, 994, 163, 129), "maskHP.png", 1, 8},
    {"Tone_square.png", "BGskrimblemain.png", R(305, 1011, 111, 117), nullptr, 1, 8},
    {"LP_square.png", "BGskrimblemain.png", R(456, 994, 161, 129), "maskLP.png", 1, 8},
    {"Mix_square.png", "BGskrimblemain.png", R(639, 1010, 113, 115), nullptr, 1, 8},
    {"Rate_square.png", "BGskrimblemain.png", R(409, 1392, 68, 69), nullptr, 1, 8},
    {"Output_square.png", "BGskrimblemain.png", R(1117, 1390, 75, 72), nullptr, 1, 8},
    {"VU_square.png", "BGskrimblemain.png", R(1352, 1393, 145, 63), nullptr, 1, 8},
    {"Motor1_square.png", "BGskrimblemain.png", R(952, 947, 81, 84), nullptr, 1, 8},
    {"Motor2_square.png", "BGskrimblemain.png", R(1248, 948, 81, 82), nullptr, 1, 8},
    {"Red_square.png", "Side_view_BG.png", R(273, 141, 103, 103), nullptr, 1, 8},
    {"white_square.png", "Side_view_BG.png", R(492, 141, 104, 103), "rand_freq_mask.png", 1, 8},
    {"white_square.png", "Side_view_BG.png", R(653, 141, 104, 103), nullptr, 1, 8},
    {"white_square.png", "Side_view_BG.png", R(815, 141, 104, 103), "rand_depth_mask.png", 1, 8},
    {"Green_square.png", "Side_view_BG.png", R(1237, 141, 104, 103), nullptr, 1, 8},
    {"Green_square.png", "Side_view_BG.png", R(1399, 141, 104, 103), "green_maskmodulation.png", 1, 8},
    {"Chewlight.png", "BGskrimblemain.png", R(139, 688, 103, 39), nullptr, 1, 8},
    {"Depth_ON.png", "BGskrimblemain.png", R(366, 686, 101, 43), nullptr, 1, 8},
    {"Bendlight.png", "BGskrimblemain.png", R(590, 688, 96, 39), nullptr, 1, 8},
    {"Magne_on.png", "BGskrimblemain.png", R(723, 429, 109, 69), nullptr, 1, 8},
    {"Speaker_onVU.png", "BGskrimblemain.png", R(1010, 68, 136, 48), nullptr, 1, 8},
    {"Glide_sw_ON.png", "BGskrimblemain.png", R(755, 318, 47, 65), nullptr, 1, 8},
    {"Phase_reverse.png", "BGskrimblemain.png", R(79, 1115, 38, 54), nullptr, 1, 8},
    {"phase_reverse_reflect.png", "BGskrimblemain.png", R(65, 1168, 72, 55), nullptr, 1, 8},
    {"Play_button.png", "BGskrimblemain.png", R(778, 1395, 166, 74), "Play_mask.png", 1, 8},
    {"stop_button.png", "BGskrimblemain.png", R(642, 1399, 107, 70), "mask_stop.png", 1, 8},
    {"Mismstereo.png", "Side_view_BG.png", R(1032, 167, 91, 95), nullptr, 1, 8},
};

bool hasTransparentPixel(const juce::Image& image)
{
    if (!image.hasAlphaChannel())
        return false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() < 255)
                return true;
    return false;
}

// Mean difference between two tiles of a sheet, over the whole tile.
double tileDifference(const juce::Image& sheet, int w, int h, int frameA, int frameB)
{
    const auto a = tile(frameA, w, h), b = tile(frameB, w, h);
    double sum = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum += channelDifference(sheet.getPixelAt(a.getX() + x, a.getY() + y),
                                     sheet.getPixelAt(b.getX() + x, b.getY() + y));
    return sum / (w * h);
}
} // namespace

TEST(Artwork, EveryPictureHasItsNameSizeAndTransparency)
{
    for (const auto& e : expectedPictures)
    {
        SCOPED_TRACE(e.file);
        const auto& image = picture(e.file);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), e.width);
        EXPECT_EQ(image.getHeight(), e.height);
        if (e.form == Form::opaque)
        {
            EXPECT_FALSE(hasTransparentPixel(image));
        }
        else
        {
            EXPECT_TRUE(image.hasAlphaChannel());
        }
        if (e.form == Form::alpha)
        {
            EXPECT_TRUE(hasTransparentPixel(image));
        }
    }
    // Nothing else lies in the folder: the resource table would pick it up.
    EXPECT_EQ(imagesFolder().getNumberOfChildFiles(juce::File::findFiles), (int)std::size(expectedPictures));
}

TEST(Artwork, TileAndPictureEdgesBlendIntoTheBackgroundUnderThem)
{
    for (const auto& p : placements)
    {
        SCOPED_TRACE(juce::String(p.sheet) + " at " + p.bounds.toString());
        const auto& sheet = picture(p.sheet);
        const int frames = sheet.getWidth() == p.bounds.getWidth() ? 1 : 100;
        ASSERT_EQ(sheet.getWidth(), p.bounds.getWidth() * (frames == 1 ? 1 : 10));
        ASSERT_EQ(sheet.getHeight(), p.bounds.getHeight() * (frames == 1 ? 1 : 10));
        const juce::Image* mask = p.mask != nullptr ? &picture(p.mask) : nullptr;
        int worst = 0, worstShifted = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            worst =
                std::max(worst, edgeDifference(sheet, picture(p.background), p.bounds, frame, mask, false));
            worstShifted = std::max(
                worstShifted, edgeDifference(sheet, picture(p.background), p.bounds, frame, mask, true));
        }
        EXPECT_LE(worst, p.allowed);
        EXPECT_LE(worstShifted, p.allowedShifted);
    }
}

TEST(Artwork, MasksCoverTheControlAndNothingAroundIt)
{
    struct Case
    {
        const char* mask;
        juce::Point<int> control; // a point on the knob or key, in mask pixels
    };
    const Case cases[] = {{"maskHP.png", {81, 52}},
                          {"maskLP.png", {80, 52}},
                          {"Play_mask.png", {83, 37}},
                          {"mask_stop.png", {53, 35}},
                          {"rand_freq_mask.png", {52, 50}},
                          {"rand_depth_mask.png", {52, 50}},
                          {"green_maskmodulation.png", {52, 50}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        const auto& mask = picture(c.mask);
        EXPECT_EQ(mask.getPixelAt(c.control.x, c.control.y).getAlpha(), 255);
        const int w = mask.getWidth() - 1, h = mask.getHeight() - 1;
        for (auto corner : {juce::Point<int>(0, 0), {w, 0}, {0, h}, {w, h}})
            EXPECT_EQ(mask.getPixelAt(corner.x, corner.y).getAlpha(), 0);
    }
}

TEST(Artwork, MeterNeedleMovesEvenlyFromLeftToRight)
{
    // The needle is where a row across the lower face darkens most against a frame whose
    // needle stands far away (printed marks and lettering are the same in both).
    const auto& sheet = picture("VU_square.png");
    constexpr int w = 145, h = 63, row = 46;
    auto level = [&](int frame, int x)
    {
        const auto c = sheet.getPixelAt(tile(frame, w, h).getX() + x, tile(frame, w, h).getY() + row);
        return c.getRed() + c.getGreen() + c.getBlue();
    };
    std::vector<int> needle;
    for (int frame = 0; frame < 100; ++frame)
    {
        const int reference = frame < 50 ? 99 : 0;
        int darkest = 0, darkening = 0;
        for (int x = 0; x < w; ++x)
            if (level(reference, x) - level(frame, x) > darkening)
                darkest = x, darkening = level(reference, x) - level(frame, x);
        needle.push_back(darkest);
    }
    EXPECT_LT(needle.front(), w / 3);
    EXPECT_GT(needle.back(), 2 * w / 3);
    for (int frame = 1; frame < 100; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_GE(needle[(size_t)frame], needle[(size_t)frame - 1]);
        const double expected = needle.front() + (needle.back() - needle.front()) * frame / 99.0;
        EXPECT_NEAR(needle[(size_t)frame], expected, 3.0);
    }
}

TEST(Artwork, ReelsTurnByEqualStepsAcrossTheLoop)
{
    // The editor shows frame 99 - counter: 99, 98, ... 0 and then 99 again. Every step, the one
    // from frame 0 back to frame 99 included, turns the hub by the same angle.
    for (auto [file, w, h] : {std::tuple<const char*, int, int>("Motor1_square.png", 81, 84),
                              std::tuple<const char*, int, int>("Motor2_square.png", 81, 82)})
    {
        SCOPED_TRACE(file);
        const auto& sheet = picture(file);
        std::vector<double> steps;
        for (int frame = 99; frame > 0; --frame)
            steps.push_back(tileDifference(sheet, w, h, frame, frame - 1));
        const double seam = tileDifference(sheet, w, h, 0, 99);
        const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
        EXPECT_GT(*lo, 0.0);
        EXPECT_GE(seam, *lo * 0.9);
        EXPECT_LE(seam, *hi * 1.1);
    }
}

namespace
{
enum class FrameRule
{
    plain,
    centre51,
    centre49,
    reversed
};

// The frame a knob shows at proportional position p.
int frameFor(float p, FrameRule rule)
{
    int f = (int)std::ceil((rule == FrameRule::reversed ? 1.0f - p : p) * 99.0f);
    if (f == 50 && rule == FrameRule::centre51)
        f = 51;
    if (f == 50 && rule == FrameRule::centre49)
        f = 49;
    return f;
}

// Angle in degrees from upright (clockwise positive) of the cream pointer line on a knob's
// skirt, from the pixels of that colour in a ring just inside the skirt's edge.
double pointerAngle(const juce::Image& sheet, R tileArea, juce::Point<float> centre, float skirt)
{
    double sx = 0.0, sy = 0.0;
    for (int y = 0; y < tileArea.getHeight(); ++y)
        for (int x = 0; x < tileArea.getWidth(); ++x)
        {
            const float dx = (float)x + 0.5f - centre.x, dy = (float)y + 0.5f - centre.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < skirt * 0.72f || d > skirt * 0.95f)
                continue;
            const auto c = sheet.getPixelAt(tileArea.getX() + x, tileArea.getY() + y);
            if (c.getRed() > 180 && c.getRed() - c.getBlue() > 22)
                sx += dx, sy += dy;
        }
    return std::atan2(sx, -sy) * 180.0 / juce::MathConstants<double>::pi;
}
} // namespace

TEST(Artwork, KnobsPointWhereTheirFrameRulesPutThem)
{
    // At the minimum the pointer stands at -135 degrees, in the middle upright, at the maximum at
    // +135, with the frame each knob class picks (centre swaps, reversed low-pass sheet).
    struct Knob
    {
        const char* sheet;
        int w, h;
        juce::Point<float> centre; // in tile pixels
        float skirt;
        FrameRule rule;
    };
    const Knob knobs[] = {
        {"Drive_square.png", 131, 112, {65.5f, 46.0f}, 25.0f, FrameRule::plain},
        {"Drops_square.png", 131, 112, {65.5f, 46.0f}, 25.0f, FrameRule::plain},
        {"Azimuth_square.png", 106, 108, {53.0f, 47.0f}, 22.0f, FrameRule::centre51},
        {"Bias_square.png", 106, 108, {53.0f, 47.0f}, 22.0f, FrameRule::centre51},
        {"HP_square.png", 163, 129, {81.5f, 52.0f}, 28.0f, FrameRule::plain},
        {"Tone_square.png", 111, 117, {55.5f, 47.0f}, 23.0f, FrameRule::centre51},
        {"LP_square.png", 161, 129, {80.5f, 52.0f}, 28.0f, FrameRule::reversed},
        {"Mix_square.png", 113, 115, {56.5f, 47.0f}, 23.0f, FrameRule::centre49},
        {"Rate_square.png", 68, 69, {34.0f, 36.0f}, 16.0f, FrameRule::plain},
        {"Output_square.png", 75, 72, {37.5f, 37.0f}, 17.0f, FrameRule::plain},
        {"Red_square.png", 103, 103, {51.5f, 50.0f}, 24.0f, FrameRule::plain},
        {"white_square.png", 104, 103, {52.0f, 50.0f}, 24.0f, FrameRule::plain},
        {"Green_square.png", 104, 103, {52.0f, 50.0f}, 24.0f, FrameRule::plain},
    };
    for (const auto& k : knobs)
        for (float p : {0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(juce::String(k.sheet) + " at " + juce::String(p));
            const int frame = frameFor(p, k.rule);
            const double angle = pointerAngle(picture(k.sheet), tile(frame, k.w, k.h), k.centre, k.skirt);
            EXPECT_NEAR(angle, -135.0 + 270.0 * p, 4.0);
        }
}

TEST(Artwork, FaderCapsStandWhereTheirFramesPutThem)
{
    // The cream index line across a fader cap's face marks its height: at the bottom of the
    // travel at the minimum, at the top at the maximum, in the middle at the middle.
    struct Fader
    {
        const char* sheet;
        int w, h;
        float centreX, top, bottom; // cap travel in tile pixels
    };
    const Fader faders[] = {{"Chew_square.png", 140, 524, 72.0f, 70.0f, 454.0f},
                            {"Warp_square.png", 134, 524, 70.0f, 70.0f, 454.0f},
                            {"Bend_square.png", 128, 533, 68.0f, 72.0f, 461.0f}};
    for (const auto& f : faders)
        for (float p : {0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(juce::String(f.sheet) + " at " + juce::String(p));
            const auto t = tile(frameFor(p, FrameRule::plain), f.w, f.h);
            double sum = 0.0, count = 0.0;
            for (int y = 0; y < f.h; ++y)
                for (int x = (int)f.centreX - 12; x <= (int)f.centreX + 12; ++x)
                {
                    const auto c = picture(f.sheet).getPixelAt(t.getX() + x, t.getY() + y);
                    if (c.getRed() > 180 && c.getRed() - c.getBlue() > 22)
                        sum += y + 0.5, count += 1.0;
                }
            ASSERT_GT(count, 0.0);
            EXPECT_NEAR(sum / count, f.bottom - p * (f.bottom - f.top), 4.0);
        }
}
