#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "HysteresisSTN.h"
#include "NetworkFixtures.h"

namespace
{
/** Output of the crafted network at grid cell (r, c). */
double cellMark(size_t r, size_t c)
{
    return 100.0 * (double)r + (double)c + 1.0;
}

/** Weight files whose every network outputs cellMark of its cell, as JSON texts by file name. */
std::map<juce::String, std::string> craftedFiles()
{
    std::map<juce::String, std::string> files;
    for (size_t r = 0; r < HysteresisSTN::numWidths; ++r)
    {
        const auto& w = HysteresisSTN::widthTags[r];
        nlohmann::json file = nlohmann::json::object();
        for (size_t c = 0; c < HysteresisSTN::numSats; ++c)
            file[("drive_" + HysteresisSTN::satTags[c] + "_" + w).toStdString()] =
                stn_fixtures::network(cellMark(r, c));
        files["hyst_width_" + w + ".json"] = file.dump(4);
    }
    return files;
}

HysteresisSTN::WeightSource sourceOf(const std::map<juce::String, std::string>& files)
{
    return [&files](const juce::String& name) -> std::optional<std::string_view>
    {
        const auto it = files.find(name);
        if (it == files.end())
            return std::nullopt;
        return std::string_view(it->second);
    };
}

/** What cell (r, c) outputs, or 0 for an unloaded network. */
double cellOutput(HysteresisSTN& stn, size_t r, size_t c)
{
    double input[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
    return stn.networks[r][c].forward(input);
}

void expectRow(HysteresisSTN& stn, size_t r, size_t loadedColumns)
{
    for (size_t c = 0; c < HysteresisSTN::numSats; ++c)
        EXPECT_EQ(cellOutput(stn, r, c), c < loadedColumns ? cellMark(r, c) : 0.0)
            << "row " << r << " column " << c;
}
} // namespace

TEST(HysteresisSTNGrid, EveryCellHoldsTheNetworkOfItsRowAndColumn)
{
    const auto files = craftedFiles();
    HysteresisSTN stn(sourceOf(files));

    for (size_t r = 0; r < HysteresisSTN::numWidths; ++r)
        expectRow(stn, r, HysteresisSTN::numSats);

    // The solver reaches the cell through the selection: row 10 at width 1, column 0 at sat 0.
    stn.selectNetwork(1.0, 0.0);
    EXPECT_DOUBLE_EQ(stn.solveLane(0.1, 10.0, 0.0, 0.0, 0.25, 0.4), 0.25 + cellMark(10, 0));
}

TEST(HysteresisSTNGrid, BrokenFilesLeaveOnlyTheirOwnRowUnloaded)
{
    auto files = craftedFiles();

    // Row 4 ("40") lacks the key of sat 35 (column 7): columns 0-6 load, the rest stay empty.
    {
        auto file = nlohmann::json::parse(files["hyst_width_40.json"]);
        file.erase("drive_35_40");
        files["hyst_width_40.json"] = file.dump(4);
    }
    // Row 7 ("70") has a syntax error; row 9 ("90") is not there at all;
    // row 2 ("20") has a misshaped network in column 3.
    {
        auto& text = files["hyst_width_70.json"];
        text.replace(text.find("\"layers\": ["), 11, "\"layers\": [,");
    }
    files.erase("hyst_width_90.json");
    {
        auto file = nlohmann::json::parse(files["hyst_width_20.json"]);
        file["drive_15_20"]["layers"][0]["shape"] = {nullptr, 3};
        files["hyst_width_20.json"] = file.dump(4);
    }

    HysteresisSTN stn(sourceOf(files));

    for (size_t r = 0; r < HysteresisSTN::numWidths; ++r)
    {
        SCOPED_TRACE(r);
        const size_t expected = r == 4 ? 7 : r == 7 || r == 9 ? 0 : r == 2 ? 3 : HysteresisSTN::numSats;
        expectRow(stn, r, expected);
    }

    // An unloaded network leaves the magnetisation where it was.
    stn.selectNetwork(0.95, 0.5);
    ASSERT_EQ(stn.widthIndex, 9u);
    EXPECT_EQ(stn.solveLane(3.0, 1000.0, 2.0, 900.0, -0.7, 0.4), -0.7);
}

TEST(HysteresisSTNGrid, RowsWhoseThreadCannotStartAreLoadedByTheCaller)
{
    const auto files = craftedFiles();
    std::atomic<int> launched{0};

    HysteresisSTN stn(sourceOf(files),
                      [&launched](std::function<void()> task)
                      {
                          if (launched++ % 2 == 0)
                              throw std::system_error(
                                  std::make_error_code(std::errc::resource_unavailable_try_again));
                          return std::async(std::launch::async, std::move(task));
                      });

    EXPECT_EQ(launched.load(), 11);
    for (size_t r = 0; r < HysteresisSTN::numWidths; ++r)
        expectRow(stn, r, HysteresisSTN::numSats);
}

TEST(HysteresisSTNGrid, SelectionFollowsWidthAndSaturation)
{
    struct Case
    {
        double width, sat;
        size_t row, column;
    };
    const Case cases[]{
        {0.0, 0.0, 0, 0},
        {1.0, 1.0, 10, 20},
        {0.25, 0.999, 2, 19},
        {0.864, 0.6923, 8, 13},
        {-0.5, -2.0, 0, 0},
        {3.0, 7.0, 10, 20},
        {std::nan(""), std::nan(""), 0, 0},
        {0.0999, 0.0499, 0, 0},
        {0.1, 0.05, 1, 1},
    };

    HysteresisSTN stn(HysteresisSTN::WeightSource{});
    for (const auto& c : cases)
    {
        stn.selectNetwork(c.width, c.sat);
        EXPECT_EQ(stn.widthIndex, c.row) << c.width;
        EXPECT_EQ(stn.satIndex, c.column) << c.sat;
    }
}

TEST(HysteresisSTNGrid, OutputScalesWithTheOversampledRate)
{
    const auto files = craftedFiles();
    HysteresisSTN stn(sourceOf(files));
    stn.selectNetwork(0.3, 0.5);
    const double step = cellMark(3, 10);

    stn.setSampleRate(96000.0);
    EXPECT_DOUBLE_EQ(stn.solveLane(0, 0, 0, 0, 1.0, 0.5), 1.0 + step);

    stn.setSampleRate(88200.0);
    EXPECT_DOUBLE_EQ(stn.solveLane(0, 0, 0, 0, 1.0, 0.5), 1.0 + step * 96000.0 / 88200.0);
}

TEST(HysteresisSTNGrid, ShippedWeightFilesLoadEveryNetwork)
{
    for (const auto& w : HysteresisSTN::widthTags)
        ASSERT_TRUE(HysteresisSTN::findBinaryResource("hyst_width_" + w + ".json").has_value()) << w;

    // The grid as a hysteresis state builds it: from the compiled-in weight files.
    auto stn = std::make_unique<HysteresisSTN>();
    const double input[5] = {0.3, 0.01, 0.29, 0.01, 0.2};
    for (size_t r = 0; r < HysteresisSTN::numWidths; ++r)
        for (size_t c = 0; c < HysteresisSTN::numSats; ++c)
        {
            auto& net = stn->networks[r][c];
            EXPECT_NE(net.get<4>().getWeight(0, 0), 0.0) << r << "," << c;
            EXPECT_NE(net.get<0>().getWeight(1, 0), 0.0) << r << "," << c;
            EXPECT_TRUE(std::isfinite(net.forward(input))) << r << "," << c;
        }
}

// Hysteresis states of several engines built at once all get the networks of the compiled-in weight
// files, parsed once and copied: the same outputs as a grid parsed on its own, cell by cell. Each
// state's networks are its own, so evaluating one leaves the others' untouched.
TEST(HysteresisSTNGrid, StatesBuiltAtOnceGetTheCompiledInNetworks)
{
    constexpr int numStates = 6;
    std::vector<std::unique_ptr<HysteresisSTN>> states(numStates);
    {
        std::atomic<int> waiting{numStates};
        std::vector<std::thread> builders;
        for (int i = 0; i < numStates; ++i)
            builders.emplace_back(
                [&states, &waiting, i]
                {
                    // Start together, so that several threads ask for the shared grid first.
                    --waiting;
                    while (waiting.load() > 0)
                        std::this_thread::yield();
                    states[(size_t)i] = std::make_unique<HysteresisSTN>();
                });
        for (auto& t : builders)
            t.join();
    }

    auto parsedAlone = std::make_unique<HysteresisSTN>(&HysteresisSTN::findBinaryResource);
    const double inputs[2][5] = {{0.3, 0.01, 0.29, 0.01, 0.2}, {-0.8, -0.2, -0.7, -0.1, -0.5}};
    for (size_t r = 0; r < HysteresisSTN::numWidths; ++r)
        for (size_t c = 0; c < HysteresisSTN::numSats; ++c)
            for (const auto& input : inputs)
            {
                const auto expected = parsedAlone->networks[r][c].forward(input);
                ASSERT_NE(expected, 0.0) << r << "," << c;
                for (auto& state : states)
                    ASSERT_EQ(state->networks[r][c].forward(input), expected) << r << "," << c;
            }

    EXPECT_NE(&states[0]->networks, &HysteresisSTN::compiledInGrid());
    EXPECT_NE(&states[0]->networks, &states[1]->networks);
}
