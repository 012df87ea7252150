#include "EditorPictures.h"
#include "BinaryData.h"
#include "QVImages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace EditorPictures
{
namespace
{
// The table finds a resource by the hash of its name alone; the name is compared first, so
// that a name the table does not hold never yields another resource's bytes.
const char* findInTable(const char* name, int& size)
{
    size = 0;
    if (name == nullptr || BinaryData::getNamedResourceOriginalFilename(name) == nullptr)
        return nullptr;
    return BinaryData::getNamedResource(name, size);
}

std::atomic<ResourceLookup> currentLookup{&findInTable};
} // namespace

ResourceLookup setResourceLookup(ResourceLookup lookup)
{
    return currentLookup.exchange(lookup != nullptr ? lookup : &findInTable);
}

juce::Image load(const char* resourceName)
{
    int size = 0;
    const char* data = currentLookup.load()(resourceName, size);
    if (data == nullptr || size <= 0)
        return {};

    return QVImages::load(data, size);
}

Preload::Preload(const char* const* names, size_t count)
{
    struct Job
    {
        const char* data = nullptr;
        int size = 0;
        juce::Image decoded;
    };

    // Creates the cache on this thread before any other thread could ask for it.
    (void)juce::ImageCache::getFromHashCode(0);

    std::vector<Job> jobs;
    const auto lookup = currentLookup.load();
    for (size_t i = 0; i < count; ++i)
    {
        Job job;
        job.data = lookup(names[i], job.size);
        if (job.data == nullptr || job.size <= 0)
            continue;
        auto cached = juce::ImageCache::getFromHashCode((juce::int64)(juce::pointer_sized_int)job.data);
        if (cached.isValid())
            held.push_back(cached);
        else
            jobs.push_back(job);
    }

    // Largest first, so that the big filmstrips start at once.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.size > b.size; });
    std::atomic<size_t> next{0};
    auto work = [&]
    {
        for (size_t i = next++; i < jobs.size(); i = next++)
            jobs[i].decoded = juce::ImageFileFormat::loadFrom(jobs[i].data, (size_t)jobs[i].size);
    };
    const size_t workers =
        std::min<size_t>(jobs.size(), std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();

    for (auto& job : jobs)
        if (job.decoded.isValid())
        {
            juce::ImageCache::addImageToCache(job.decoded, (juce::int64)(juce::pointer_sized_int)job.data);
            held.push_back(job.decoded);
        }
}

int knobFrame(float proportion, FrameRule rule) noexcept
{
    if (!(proportion >= 0.0f)) // below the range, or not a number
        proportion = 0.0f;
    proportion = std::min(proportion, 1.0f);

    const float position = rule == FrameRule::reversed ? 1.0f - proportion : proportion;
    int frame = (int)std::ceil(position * 99.0f);
    if (frame == 50 && rule == FrameRule::centre51)
        frame = 51;
    else if (frame == 50 && rule == FrameRule::centre49)
        frame = 49;
    return frame;
}

int meterFrame(float levelDb) noexcept
{
    if (!(levelDb >= -42.0f)) // a level that is not a number reads as silence
        levelDb = -42.0f;
    else if (levelDb > 8.0f)
        levelDb = 8.0f;
    return (int)std::ceil(((levelDb + 42.0f) / 50.0f) * 99.0f);
}

juce::Rectangle<int> tile(int frame, int width, int height) noexcept
{
    return {width * (frame % 10), height * (frame / 10), width, height};
}

void drawFrame(juce::Graphics& g, const juce::Image& sheet, int frame, int width, int height)
{
    if (!sheet.isValid())
        return;
    const auto source = tile(frame, width, height);
    g.drawImage(sheet, 0, 0, width, height, source.getX(), source.getY(), width, height);
}

void drawCentred(juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area)
{
    if (!picture.isValid())
        return;
    g.drawImage(picture, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::doNotResize);
}
} // namespace EditorPictures
