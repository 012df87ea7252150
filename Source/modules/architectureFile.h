#pragma once

// Architecture of the effect modules: the module interface `dspFaust` and the zone
// map `MapUI` through which a module instance's controls are written and read.

#include "FaustDsp.h"

#include <faust/gui/PathBuilder.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <string_view>

/**
    Zone map of one module instance, filled by the instance's buildUserInterface.

    Two ordered maps from a name to a zone: the path map ("/" + enclosing box labels
    + "/" + zone label, spaces as "_") and the label map (bare zone label). Lookups go
    to the path map first, then to the label map. A name that is in neither map is
    ignored on write and reads as 0; nothing is printed. Lookups take string views and
    allocate nothing, so they may run on the audio thread (once per block, not per sample).

    A zone may be shared across threads: a module registers such an output through
    addSharedBargraph (see registerSharedBargraph) with a std::atomic<float>; reads and
    writes through the map then load and store it with relaxed ordering.
*/
class MapUI : public UI, public PathBuilder
{
public:
    /** One registered zone: a plain float, or an atomic float read across threads. */
    struct Zone
    {
        float* value = nullptr;
        std::atomic<float>* shared = nullptr;

        void set(float v) const noexcept
        {
            if (shared != nullptr)
                shared->store(v, std::memory_order_relaxed);
            else
                *value = v;
        }

        float get() const noexcept
        {
            return shared != nullptr ? shared->load(std::memory_order_relaxed) : *value;
        }
    };

    using ZoneMap = std::map<std::string, Zone, std::less<>>;

    MapUI() = default;
    ~MapUI() override = default;

    MapUI(const MapUI&) = delete;
    MapUI& operator=(const MapUI&) = delete;

    //==============================================================================
    // Layout: boxes only contribute their labels to the paths.
    void openTabBox(const char* label) override { pushLabel(label); }
    void openHorizontalBox(const char* label) override { pushLabel(label); }
    void openVerticalBox(const char* label) override { pushLabel(label); }
    void closeBox() override { popLabel(); }

    // Controls and outputs: all become zones.
    void addButton(const char* label, FAUSTFLOAT* zone) override { addZone(label, {zone, nullptr}); }
    void addCheckButton(const char* label, FAUSTFLOAT* zone) override { addZone(label, {zone, nullptr}); }
    void addVerticalSlider(const char* label, FAUSTFLOAT* zone, FAUSTFLOAT, FAUSTFLOAT, FAUSTFLOAT,
                           FAUSTFLOAT) override
    {
        addZone(label, {zone, nullptr});
    }
    void addHorizontalSlider(const char* label, FAUSTFLOAT* zone, FAUSTFLOAT, FAUSTFLOAT, FAUSTFLOAT,
                             FAUSTFLOAT) override
    {
        addZone(label, {zone, nullptr});
    }
    void addNumEntry(const char* label, FAUSTFLOAT* zone, FAUSTFLOAT, FAUSTFLOAT, FAUSTFLOAT,
                     FAUSTFLOAT) override
    {
        addZone(label, {zone, nullptr});
    }
    void addHorizontalBargraph(const char* label, FAUSTFLOAT* zone, FAUSTFLOAT, FAUSTFLOAT) override
    {
        addZone(label, {zone, nullptr});
    }
    void addVerticalBargraph(const char* label, FAUSTFLOAT* zone, FAUSTFLOAT, FAUSTFLOAT) override
    {
        addZone(label, {zone, nullptr});
    }
    void addSoundfile(const char*, const char*, Soundfile**) override {}

    /** Registers an output zone that another thread reads while the audio thread writes it. */
    void addSharedBargraph(const char* label, std::atomic<float>* zone, float /*min*/, float /*max*/)
    {
        addZone(label, {nullptr, zone});
    }

    //==============================================================================
    /** Finds a zone by path, then by label; nullptr if it is in neither map. */
    const Zone* findZone(std::string_view name) const noexcept
    {
        if (auto it = pathMap.find(name); it != pathMap.end())
            return &it->second;

        if (auto it = labelMap.find(name); it != labelMap.end())
            return &it->second;

        return nullptr;
    }

    /** Stores the value unchanged in the named zone; returns false (and does nothing) if not found. */
    bool setParamValue(std::string_view name, float value) const noexcept
    {
        if (auto* zone = findZone(name))
        {
            zone->set(value);
            return true;
        }

        return false;
    }

    /** The named zone's current value, or 0 when no zone has that name. */
    float getParamValue(std::string_view name) const noexcept
    {
        if (auto* zone = findZone(name))
            return zone->get();

        return 0.0f;
    }

    /** Address of a plain (not shared) zone, or nullptr. */
    float* getParamZone(std::string_view name) const noexcept
    {
        auto* zone = findZone(name);
        return zone != nullptr ? zone->value : nullptr;
    }

    /** The atomic of a shared zone, or nullptr. */
    std::atomic<float>* getSharedZone(std::string_view name) const noexcept
    {
        auto* zone = findZone(name);
        return zone != nullptr ? zone->shared : nullptr;
    }

    int getParamsCount() const noexcept { return static_cast<int>(labelMap.size()); }

    const ZoneMap& getPathMap() const noexcept { return pathMap; }
    const ZoneMap& getLabelMap() const noexcept { return labelMap; }

private:
    void addZone(const char* label, Zone zone)
    {
        pathMap[buildPath(label)] = zone;
        labelMap[label] = zone;
    }

    ZoneMap pathMap, labelMap;
};

/**
    Registers an output zone held in a std::atomic<float>, so that another thread can read
    it while compute writes it. Receivers other than MapUI do not see such a zone.
*/
inline void registerSharedBargraph(UI* ui, const char* label, std::atomic<float>& zone, float min, float max)
{
    static_assert(std::atomic<float>::is_always_lock_free, "shared zones must be lock-free");

    if (auto* map = dynamic_cast<MapUI*>(ui))
        map->addSharedBargraph(label, &zone, min, max);
}
