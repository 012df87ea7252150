/*
 * Draws the VU meter and the two reels from sheets of frames. The meter maps the processor's
 * published level to a frame and repaints only when that frame changes. Each reel counts ticks
 * while the host plays and STOP sits on Play, showing its frames in reverse order.
 */
#include "MeterAndReels.h"
#include "PluginProcessor.h"

LevelMeter::LevelMeter(PluginProcessor& p)
    : picture(EditorPictures::load(EditorPictures::meter)), processor(&p)
{
}

int LevelMeter::currentFrame() const
{
    return EditorPictures::meterFrame(processor->getMeterLevel());
}

void LevelMeter::paint(juce::Graphics& g)
{
    // Stored before the picture check, so a missing picture does not make refresh repaint on every
    // tick.
    paintedFrame = currentFrame();
    if (!picture.isValid())
        return;
    const auto source = EditorPictures::tile(paintedFrame, tileWidth, tileHeight);
    g.drawImage(picture, 0, 0, getWidth(), getHeight(), source.getX(), source.getY(), tileWidth, tileHeight);
}

void LevelMeter::refresh()
{
    if (currentFrame() != paintedFrame)
        repaint();
}

Reel::Reel(PluginProcessor& p, const char* sheetName) : processor(&p), sheet(EditorPictures::load(sheetName))
{
}

void Reel::step()
{
    const auto& parameters = processor->getParameters();
    const float stop = parameters[parameters.size() - 1]->getValue();
    if (stop < 0.5f && processor->hostPlaying.load(std::memory_order_relaxed))
    {
        counter = counter >= EditorPictures::lastFrame ? 0 : counter + 1;
        repaint();
    }
}

void Reel::paint(juce::Graphics& g)
{
    EditorPictures::drawFrame(g, sheet, currentFrame(), getWidth(), getHeight());
}
