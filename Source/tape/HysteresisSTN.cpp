#include "HysteresisSTN.h"

#include <system_error>

#include <BinaryData.h>

const std::array<juce::String, HysteresisSTN::numWidths> HysteresisSTN::widthTags{
    "0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"};

const std::array<juce::String, HysteresisSTN::numSats> HysteresisSTN::satTags{
    "0",  "5",  "10", "15", "20", "25", "30", "35", "40", "45", "50",
    "55", "60", "65", "70", "75", "80", "85", "90", "95", "100"};

HysteresisSTN::HysteresisSTN() : networks(compiledInGrid()) {}

HysteresisSTN::HysteresisSTN(const WeightSource& source, const TaskLauncher& launcher)
{
    loadGrid(networks, source, launcher);
}

const HysteresisSTN::Grid& HysteresisSTN::compiledInGrid()
{
    // Built in place on first use; the language makes concurrent first callers wait for it.
    struct CompiledIn
    {
        Grid networks{};
        CompiledIn() { loadGrid(networks, &HysteresisSTN::findBinaryResource, {}); }
    };
    static const CompiledIn grid;
    return grid.networks;
}

std::optional<std::string_view> HysteresisSTN::findBinaryResource(const juce::String& fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName == BinaryData::originalFilenames[i])
        {
            int size = 0;
            const char* data = BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
            if (data == nullptr || size < 0)
                return std::nullopt;
            return std::string_view(data, (size_t)size);
        }
    }
    return std::nullopt;
}

void HysteresisSTN::loadRow(Row& row, const juce::String& widthTag, std::string_view text)
{
    // Read as JUCE text (honours a byte-order mark), up to the first zero byte.
    juce::MemoryInputStream stream(text.data(), text.size(), false);
    const auto utf8 = stream.readEntireStreamAsString().toStdString();

    auto file = nlohmann::json::parse(utf8);

    for (size_t s = 0; s < numSats; ++s)
    {
        const auto key = ("drive_" + satTags[s] + "_" + widthTag).toStdString();
        row[s].parseJson(file[key], false); // a missing key reads as null, which the loader rejects
    }
}

void HysteresisSTN::loadGrid(Grid& grid, const WeightSource& source, const TaskLauncher& launcher)
{
    std::vector<std::future<void>> futures;
    futures.reserve(numWidths);

    for (size_t r = 0; r < numWidths; ++r)
    {
        std::function<void()> task = [&grid, &source, r, tag = widthTags[r]]
        {
            const auto text = source ? source("hyst_width_" + tag + ".json") : std::nullopt;
            if (!text.has_value())
                return; // no weight file: the row stays unloaded

            loadRow(grid[r], tag, *text);
        };

        try
        {
            futures.push_back(launcher ? launcher(task) : std::async(std::launch::async, task));
        }
        catch (...)
        {
            // No thread to be had: load this row here instead.
            try
            {
                task();
            }
            catch (...)
            {
            }
        }
    }

    // Waiting only: a row that failed has simply stopped loading.
    for (auto& f : futures)
        if (f.valid())
            f.wait();
}
