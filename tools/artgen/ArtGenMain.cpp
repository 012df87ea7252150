// skrimble-artgen REPO_ROOT [--check]
// Draws every picture of the editor and writes them to REPO_ROOT/Resources/images, and the
// composed preview to REPO_ROOT/docs/artwork-preview.png. With --check nothing is written: the
// program draws everything again and reports every committed file whose bytes differ.
#include "Artwork.h"
#include "ArtKit.h"

#include <future>
#include <iostream>

namespace
{
using namespace skrimble::art;

// Runs on a worker thread through std::async; the PNG writer builds the whole file in memory so
// the caller can either compare it with the committed bytes or write it.
juce::MemoryBlock encodePng(const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return stream.getMemoryBlock();
}

// Every catalogue entry must have been drawn with its exact width, height and alpha. The closing
// count test compares the two sizes, so it fails both when extra pictures were drawn and when some
// were missing.
bool checkCatalogue(const PictureSet& pictures)
{
    bool ok = true;
    for (const auto& info : catalogue())
    {
        const auto it = pictures.find(info.file);
        if (it == pictures.end())
        {
            std::cerr << "not drawn: " << info.file << "\n";
            ok = false;
            continue;
        }
        const auto& image = it->second;
        // hasAlphaChannel separates ARGB pictures from RGB ones, so drawing a background into an
        // ARGB image fails here as well.
        if (image.getWidth() != info.width || image.getHeight() != info.height ||
            image.hasAlphaChannel() != info.alpha)
        {
            std::cerr << "wrong size or format: " << info.file << " (" << image.getWidth() << " x "
                      << image.getHeight() << ")\n";
            ok = false;
        }
    }
    if (pictures.size() != catalogue().size())
    {
        std::cerr << "drawn pictures not in the catalogue\n";
        ok = false;
    }
    return ok;
}
} // namespace

// Exits with 2 on bad usage and with 1 when fonts, the catalogue or any file fails.
int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: skrimble-artgen REPO_ROOT [--check]\n";
        return 2;
    }
    // Sets up JUCE's GUI side, which typeface loading and Graphics drawing below rely on; it must
    // be created before fontsAvailable is first called.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative REPO_ROOT is resolved against the working directory.
    const juce::File root = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // Only the second argument is looked at; anything other than exactly --check means write mode.
    const bool check = argc > 2 && juce::String(argv[2]) == "--check";

    juce::String error;
    // Checked before anything is drawn, so no picture is ever rendered with a fallback font.
    if (!fontsAvailable(error))
    {
        std::cerr << error;
        return 1;
    }

    PictureSet pictures;
    renderMainView(pictures);
    renderSideView(pictures);
    pictures["__ABOUTLOGO__.png"] = renderAboutLogo();
    if (!checkCatalogue(pictures))
        return 1;

    // Keyed by file, so the order of encoding and of the error lines is fixed; the preview joins
    // the same map and is checked or written like the pictures.
    std::map<juce::File, juce::Image> files;
    const auto images = root.getChildFile("Resources/images");
    for (const auto& [name, image] : pictures)
        files[images.getChildFile(name)] = image;
    files[root.getChildFile("docs/artwork-preview.png")] = renderPreview(pictures);

    // Encoding is the slow part and each file is independent: two at a time.
    std::vector<std::pair<juce::File, std::future<juce::MemoryBlock>>> encoded;
    std::vector<std::pair<juce::File, juce::Image>> queue(files.begin(), files.end());
    int failures = 0;
    juce::int64 total = 0;
    // Batches of two: each batch is fully waited for before the next one starts. With 47 files
    // that makes 24 batches, the last holding a single file.
    for (size_t i = 0; i < queue.size(); i += 2)
    {
        std::vector<std::future<juce::MemoryBlock>> batch;
        for (size_t j = i; j < juce::jmin(queue.size(), i + 2); ++j)
            batch.push_back(std::async(std::launch::async, encodePng, queue[j].second));
        for (size_t j = 0; j < batch.size(); ++j)
        {
            const auto& file = queue[i + j].first;
            const auto bytes = batch[j].get();
            // Counted in both modes, so the summary gives the size of the encoded files whether
            // they were written or only compared.
            total += (juce::int64)bytes.getSize();
            if (check)
            {
                juce::MemoryBlock existing;
                // A file that cannot be read counts as differing, the same as one whose bytes do
                // not match.
                if (!file.loadFileAsData(existing) || existing != bytes)
                {
                    std::cerr << "differs from the generator: " << file.getFullPathName() << "\n";
                    ++failures;
                }
            }
            else if (!file.getParentDirectory().createDirectory() ||
                     !file.replaceWithData(bytes.getData(), bytes.getSize()))
            {
                // Reached when the parent folder could not be made or the file could not be
                // replaced; an existing folder is not a failure.
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++failures;
            }
        }
    }
    std::cout << (check ? "checked " : "wrote ") << files.size() << " pictures, " << total / 1024 << " KiB\n";
    return failures == 0 ? 0 : 1;
}
