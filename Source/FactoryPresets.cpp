/*
 * Supplies the processor's factory presets from embedded resources kept in one table in list
 * order. getFactoryPresets decodes each entry's bytes as UTF-8 text, and getFactoryMenu builds a
 * popup menu whose item IDs are the table index plus one. Index 0 sits alone at the top level, and
 * the others are grouped into sub-menus by the fixed index ranges below, so adding, removing or
 * reordering a table entry means moving those ranges too.
 */
#include "PluginProcessor.h"
#include <BinaryData.h>

namespace
{
// One embedded resource: the address of its bytes and their count.
struct FactoryResource
{
    const char* data;
    int size;
};

// Turns a resource name into its data pointer and its generated size constant (name##Size), so
// each entry names the resource only once.
#define SKRIMBLE_FACTORY_PRESET(name)                                                                        \
    FactoryResource                                                                                          \
    {                                                                                                        \
        BinaryData::name, BinaryData::name##Size                                                             \
    }

// The factory presets in list order; the menu below groups them by this order.
const FactoryResource factoryResources[] = {
    SKRIMBLE_FACTORY_PRESET(Default_preset),
    SKRIMBLE_FACTORY_PRESET(Born_in_91_preset),
    SKRIMBLE_FACTORY_PRESET(Broken_record_preset),
    SKRIMBLE_FACTORY_PRESET(Cassette_amp_preset),
    SKRIMBLE_FACTORY_PRESET(Clean_start_preset),
    SKRIMBLE_FACTORY_PRESET(Controlled_chaos_preset),
    SKRIMBLE_FACTORY_PRESET(Deviant_magnets_preset),
    SKRIMBLE_FACTORY_PRESET(Double_trouble_preset),
    SKRIMBLE_FACTORY_PRESET(Good_old_days_preset),
    SKRIMBLE_FACTORY_PRESET(Memory_bias_preset),
    SKRIMBLE_FACTORY_PRESET(Midnight_Poet_preset),
    SKRIMBLE_FACTORY_PRESET(Older_you_preset),
    SKRIMBLE_FACTORY_PRESET(Plead_the_5th_preset),
    SKRIMBLE_FACTORY_PRESET(Radio_tower_preset),
    SKRIMBLE_FACTORY_PRESET(Snare_focus_preset),
    SKRIMBLE_FACTORY_PRESET(Swollowed_tape_preset),
    SKRIMBLE_FACTORY_PRESET(Synth_companion_preset),
    SKRIMBLE_FACTORY_PRESET(CHEWBACKY_preset),
    SKRIMBLE_FACTORY_PRESET(KIT_SCAT_preset),
    SKRIMBLE_FACTORY_PRESET(KIT_SCATTER_preset),
    SKRIMBLE_FACTORY_PRESET(KIT_WATERLOG_preset),
    SKRIMBLE_FACTORY_PRESET(Mongrel_START_preset),
    SKRIMBLE_FACTORY_PRESET(PIANO_TONGUES_preset),
    SKRIMBLE_FACTORY_PRESET(TONE_KNOBO_preset),
    SKRIMBLE_FACTORY_PRESET(blowed_up_real_good_preset),
    SKRIMBLE_FACTORY_PRESET(Munchkins_in_the_radiator_preset),
    SKRIMBLE_FACTORY_PRESET(Picture_of_the_picture_preset),
    SKRIMBLE_FACTORY_PRESET(The_Back_Rooms_preset),
    SKRIMBLE_FACTORY_PRESET(Youre_hired_preset),
};

#undef SKRIMBLE_FACTORY_PRESET

// Menu groups: [first, last] factory indices of each sub-menu.
constexpr int factoryFirst = 1, factoryLast = 16;
// Indices 17 to 23 are seven presets (CHEWBACKY_preset through TONE_KNOBO_preset), and 24 to 28
// are the last five; with 0 and 1 to 16 they cover all 29 entries.
constexpr int artistOneFirst = 17, artistOneLast = 23;
constexpr int artistTwoFirst = 24, artistTwoLast = 28;
} // namespace

// The texts come in table order, so text i belongs to menu item i + 1.
juce::StringArray PluginProcessor::getFactoryPresets()
{
    juce::StringArray texts;
    // fromUTF8 takes the explicit size, so a resource needs no terminating zero.
    for (const auto& resource : factoryResources)
        texts.add(juce::String::fromUTF8(resource.data, resource.size));
    return texts;
}

juce::PopupMenu PluginProcessor::getFactoryMenu()
{
    const auto& factory = presetManager->factory;
    // Both ends of the range are included; each ID is i + 1 because a popup menu result of 0 means
    // nothing was chosen.
    const auto addRange = [&factory](juce::PopupMenu& menu, int first, int last)
    {
        for (int i = first; i <= last; ++i)
            menu.addItem(i + 1, factory.getFactoryPresetName(i), true, false);
    };

    juce::PopupMenu menu;
    // The default preset (index 0, ID 1) stands alone above the sub-menus.
    addRange(menu, 0, 0);

    juce::PopupMenu factoryMenu;
    addRange(factoryMenu, factoryFirst, factoryLast);
    menu.addSubMenu("Factory", factoryMenu);

    // The "Talents" sub-menu holds two sub-menus of its own, one for each artist range.
    juce::PopupMenu artistOne, artistTwo, talents;
    addRange(artistOne, artistOneFirst, artistOneLast);
    addRange(artistTwo, artistTwoFirst, artistTwoLast);
    talents.addSubMenu("Artist 1", artistOne);
    talents.addSubMenu("Artist 2", artistTwo);
    menu.addSubMenu("Talents", talents);
    return menu;
}
