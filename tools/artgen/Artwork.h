#pragma once

#include "Catalogue.h"

#include <map>

// The generator: draws every picture of the catalogue and the preview.
namespace skrimble::art
{
using PictureSet = std::map<juce::String, juce::Image>; // by file name

void renderMainView(PictureSet& out);
void renderSideView(PictureSet& out);
juce::Image renderAboutLogo();

// The whole machine composed from the pictures at a few control positions.
juce::Image renderPreview(const PictureSet& pictures);

// One tile of a sheet: the background under the control plus the control drawn by `draw` in
// view coordinates.
juce::Image sheetFromTiles(const juce::Image& base, juce::Rectangle<int> bounds,
                           const std::function<void(juce::Graphics&, int frame)>& draw);

// A picture of the given bounds: the background under it plus what `draw` adds (view coordinates).
juce::Image pictureOver(const juce::Image& base, juce::Rectangle<int> bounds, juce::Image::PixelFormat format,
                        const std::function<void(juce::Graphics&)>& draw);

// A transparent picture of the given bounds with what `draw` adds (view coordinates).
juce::Image pictureAlone(juce::Rectangle<int> bounds, const std::function<void(juce::Graphics&)>& draw);
} // namespace skrimble::art
