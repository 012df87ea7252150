/*
 * Renders pictures whose drawing callbacks work in view pixels: each function moves the origin by
 * minus the bounds position, so those coordinates land inside the output image. sheetFromTiles
 * repeats this once per frame into a 10 by 10 grid over the base view, pictureOver draws once over
 * the base, and pictureAlone draws on a clear ARGB image.
 */
#include "Artwork.h"

namespace skrimble::art
{
juce::Image sheetFromTiles(const juce::Image& base, juce::Rectangle<int> bounds,
                           const std::function<void(juce::Graphics&, int frame)>& draw)
{
    juce::Image sheet(juce::Image::RGB, bounds.getWidth() * gridColumns, bounds.getHeight() * gridColumns,
                      true);
    juce::Graphics g(sheet);
    for (int frame = 0; frame < framesPerSheet; ++frame)
    {
        const auto tile = tileArea(frame, bounds.getWidth(), bounds.getHeight());
        // Restoring clip and origin after each frame keeps them from stacking onto the next tile.
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(tile);
        // Frame 12 of a 40 x 30 tile at view (100, 50): the tile starts at (80, 30), so the origin
        // becomes (-20, -20).
        g.setOrigin(tile.getPosition() - bounds.getPosition());
        g.drawImageAt(base, 0, 0);
        draw(g, frame);
    }
    return sheet;
}

juce::Image pictureOver(const juce::Image& base, juce::Rectangle<int> bounds, juce::Image::PixelFormat format,
                        const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image out(format, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g(out);
    g.setOrigin(-bounds.getPosition());
    g.drawImageAt(base, 0, 0);
    draw(g);
    return out;
}

juce::Image pictureAlone(juce::Rectangle<int> bounds, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image out(juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g(out);
    g.setOrigin(-bounds.getPosition());
    draw(g);
    return out;
}
} // namespace skrimble::art
