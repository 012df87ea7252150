# The two compiled-in resource tables:
#  - BinaryData: the plug-in's tape-engine presets (Resources/tape-presets/*.vellpreset), neural
#    weight files (Resources/weights/hyst_width_*.json), tape-engine state blobs
#    (Resources/tape-states/vellSetting*.xml), images (Resources/images/*.png) and factory
#    presets (Resources/presets/*.preset);
#  - ContainerBinaryData: the shell's fonts (Resources/fonts) and icons (Resources/shell).
# Both are generated at build time from the files that exist, in the fixed table order below;
# a resource whose file is not there yet is simply left out of the table. Both tables are
# compiled into the static library SkrimbleBinaryData, whose include folder holds
# BinaryData.h and ContainerBinaryData.h.

set(SKRIMBLE_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../Resources)
get_filename_component(SKRIMBLE_RESOURCE_DIR ${SKRIMBLE_RESOURCE_DIR} ABSOLUTE)

# Table order of BinaryData, by generated name.
set(SKRIMBLE_BINARYDATA_ORDER
  # Tape-engine preset files.
  Ulmaro_DisintegratedMemories_vellpreset Ulmaro_FunkThat1987_vellpreset Ulmaro_HelloHangover_vellpreset
  Ulmaro_IHaveARadio_vellpreset Ulmaro_Warehouse1997_vellpreset Bad_Tape_Good_Player_vellpreset
  Bass__808_Comp_and_Tone_vellpreset Bass__808_Maker_vellpreset Bass__Sub_Beef_vellpreset
  Bass__Warm_Tape_vellpreset Cozy_Unstable_vellpreset Fast_Wobble_vellpreset Found_Tape_Player_vellpreset
  Good_Tape_Bad_Player_vellpreset Guitar__Breaking_Up_vellpreset Guitar__Phaser_Like_vellpreset
  Guitar__Short_Plucked_vellpreset Guitar__Slower_Chorus_vellpreset Guitar__Vintage_Chorus_vellpreset
  High_Hats__Hats_Shorter_vellpreset High_Hats__Lofi_Vibe_vellpreset High_Hats__Old_MPC_vellpreset
  INIT_vellpreset Just_Warmth_vellpreset Kick__A_Little_Punch_vellpreset Kick__Broken_Kick_vellpreset
  Kick__In_the_Cut_vellpreset Kick__LoFi_Kick_Short_vellpreset Kick__LoFi_Kick_vellpreset
  Kick__Punch_Hi_Cut_vellpreset Low_Cut_High_Cut_vellpreset Mix__30ips_Glue_vellpreset
  Mix__Cassette_Like_vellpreset Mix__Super_LoFi_vellpreset Just_Tape_Noise_vellpreset
  Subtle_Tape_Noise_vellpreset Tape_Noise_Hard_Rain_vellpreset Tape_Noise_Rain_vellpreset
  Old_Telephone_vellpreset Perc__Noise_After_Hit_vellpreset Almost_LoFi_Piano_vellpreset
  Piano__Clean_Cassette_vellpreset Piano__Dirtier_Cassette_vellpreset Punchy_Lofi_Drums_vellpreset
  Snare__Almost_Bitcrushed_vellpreset Snare__Cut_the_Lows_vellpreset Snare__LoFi_Vibe_vellpreset
  Snare__Shorter_LoFi_vellpreset Snare__Shorter_Snare_vellpreset That_Dirty_LoFi_vellpreset
  ThatDirtyLofi_Less_Noise_vellpreset Underwater_vellpreset Brisklane_ChewLoss_vellpreset
  Brisklane_DriftwithMe_vellpreset Brisklane_GoodbyeHighs_vellpreset Brisklane_HeavyDrumloop_vellpreset
  Brisklane_StudioTime_vellpreset Brisklane_TapeWide_vellpreset Brisklane_ThatsCool_vellpreset
  Brisklane_VibeDrive_vellpreset Brisklane_Wack_vellpreset Brisklane_WowDude_vellpreset
  Default_vellpreset LoFi_vellpreset OldTape_vellpreset TC260_vellpreset Underbiased_vellpreset
  WoozyChorus_vellpreset Bleak_vellpreset Crane_I_vellpreset Crane_II_vellpreset Flavor_I_vellpreset
  High_Sauce_I_vellpreset High_Sauce_II_vellpreset Spice_I_vellpreset Spice_II_vellpreset
  Flavor_II_vellpreset Flow_I_vellpreset Flow_II_vellpreset Low_Grinder_vellpreset Low_Rider_vellpreset
  Low_Smasher_vellpreset String_Mojo_vellpreset Solid_Tape_I_vellpreset Solid_Tape_II_vellpreset
  KDR_BassPusher_vellpreset KDR_Chorus2_vellpreset KDR_Chorus3_vellpreset KDR_Chorus4_vellpreset
  KDR_CleanFat_vellpreset KDR_Fat2_vellpreset KDR_Gritty_vellpreset KDR_Gritty2_vellpreset
  KDR_SlightlyWobbly_vellpreset KDR_lofi_vellpreset
  # Neural weight files.
  hyst_width_0_json hyst_width_10_json hyst_width_100_json hyst_width_20_json hyst_width_30_json
  hyst_width_40_json hyst_width_50_json hyst_width_60_json hyst_width_70_json hyst_width_80_json
  hyst_width_90_json
  # Tape-engine state blobs.
  vellSetting_xml vellSetting2_xml vellSetting3_xml vellSetting4_xml
  # Images of the main view.
  Azimuth_square_png Bend_square_png Bias_square_png Chew_square_png Drive_square_png Drops_square_png
  HP_square_png LP_square_png Lid_on_png Magne_on_png Play_mask_png mask_stop_png maskHP_png maskLP_png
  Mix_square_png Motor1_square_png Motor2_square_png Output_square_png Rate_square_png Tone_square_png
  VU_square_png Warp_square_png lid_off_png Bendlight_png Chewlight_png Glide_sw_ON_png Glide_text_ON_png
  Phase_reverse_png Play_button_png Speaker_onVU_png phase_reverse_reflect_png stop_button_png
  # Factory preset texts.
  Default_preset Born_in_91_preset Broken_record_preset Cassette_amp_preset Clean_start_preset
  Controlled_chaos_preset Deviant_magnets_preset Double_trouble_preset Good_old_days_preset
  Memory_bias_preset Midnight_Poet_preset Older_you_preset Plead_the_5th_preset Radio_tower_preset
  Snare_focus_preset Swollowed_tape_preset Synth_companion_preset Munchkins_in_the_radiator_preset
  Picture_of_the_picture_preset The_Back_Rooms_preset Youre_hired_preset blowed_up_real_good_preset
  CHEWBACKY_preset KIT_SCAT_preset KIT_SCATTER_preset KIT_WATERLOG_preset Mongrel_START_preset
  PIANO_TONGUES_preset TONE_KNOBO_preset
  # About logo, main background and side-panel images.
  __ABOUTLOGO___png BGskrimblemain_png Depth_ON_png side_panel_highlight_png Back_to_main_png
  Green_square_png Mismstereo_png Red_square_png Side_view_BG_png green_maskmodulation_png
  rand_depth_mask_png rand_freq_mask_png white_square_png)

# Table order of ContainerBinaryData, by generated name.
set(SKRIMBLE_CONTAINERBINARYDATA_ORDER
  QVFontInterLight_otf QVFontInterMedium_otf InterBold_ttf QVFooterLogo_png QVHeaderLogo_png
  QVHeaderPresetBG_png QVHeaderUpdateNotification_png QVHeaderIconHeartOutline_png
  QVHeaderIconHeartSolid_png QVIconAbout_png QVIconManual_png QVIconUpdate_png QVIconArrowUp_png
  QVIconArrowDown_png QVIconX_png)

# The generated name of a resource file: spaces and dots become "_", "-" and "'" are dropped.
function(skrimble_resource_name file_name out_var)
  string(REPLACE " " "_" name "${file_name}")
  string(REPLACE "." "_" name "${name}")
  string(REPLACE "-" "" name "${name}")
  string(REPLACE "'" "" name "${name}")
  set(${out_var} "${name}" PARENT_SCOPE)
endfunction()

add_executable(skrimble-resource-table ${CMAKE_CURRENT_LIST_DIR}/ResourceTableGenerator.cpp)
set_target_properties(skrimble-resource-table PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/resource-table-generator)

set(SKRIMBLE_RESOURCE_OUT ${CMAKE_BINARY_DIR}/resource-tables)
file(MAKE_DIRECTORY ${SKRIMBLE_RESOURCE_OUT})

# skrimble_resource_table(<namespace> <order list var> <folders...>): adds the generation of one
# table and appends its sources to SKRIMBLE_RESOURCE_SOURCES.
function(skrimble_resource_table ns order_var)
  set(files)
  foreach(folder ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${SKRIMBLE_RESOURCE_DIR}/${folder}/*)
    list(APPEND files ${found})
  endforeach()

  # Place every file at its table position; files the table does not list stay out.
  set(by_position)
  foreach(file ${files})
    get_filename_component(file_name ${file} NAME)
    skrimble_resource_name("${file_name}" name)
    list(FIND ${order_var} ${name} position)
    if(position LESS 0)
      continue()
    endif()
    if(DEFINED slot_${position})
      message(FATAL_ERROR "Resource table ${ns}: ${file} and ${slot_${position}} have the same name ${name}")
    endif()
    set(slot_${position} ${file})
  endforeach()

  set(args)
  set(outputs ${SKRIMBLE_RESOURCE_OUT}/${ns}.h ${SKRIMBLE_RESOURCE_OUT}/${ns}.cpp)
  set(inputs)
  list(LENGTH ${order_var} count)
  math(EXPR last "${count} - 1")
  set(present 0)
  foreach(position RANGE ${last})
    if(DEFINED slot_${position})
      list(GET ${order_var} ${position} name)
      list(APPEND args "${name}=${slot_${position}}")
      list(APPEND outputs ${SKRIMBLE_RESOURCE_OUT}/${ns}_${name}.cpp)
      list(APPEND inputs ${slot_${position}})
      math(EXPR present "${present} + 1")
    endif()
  endforeach()
  message(STATUS "Resource table ${ns}: ${present} of ${count} resources present")

  add_custom_command(
    OUTPUT ${outputs}
    COMMAND skrimble-resource-table ${ns} ${SKRIMBLE_RESOURCE_OUT} ${args}
    DEPENDS skrimble-resource-table ${inputs} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Generating resource table ${ns}"
    VERBATIM)

  set(SKRIMBLE_RESOURCE_SOURCES ${SKRIMBLE_RESOURCE_SOURCES} ${outputs} PARENT_SCOPE)
endfunction()

set(SKRIMBLE_RESOURCE_SOURCES)
skrimble_resource_table(BinaryData SKRIMBLE_BINARYDATA_ORDER tape-presets weights tape-states images presets)
skrimble_resource_table(ContainerBinaryData SKRIMBLE_CONTAINERBINARYDATA_ORDER fonts shell)

add_library(SkrimbleBinaryData STATIC ${SKRIMBLE_RESOURCE_SOURCES})
set_target_properties(SkrimbleBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(SkrimbleBinaryData PUBLIC ${SKRIMBLE_RESOURCE_OUT})
# The plug-in links the tables privately; the tools and tests that include the two headers
# reach them through the folder's include path, which every target defined after this gets.
include_directories(${SKRIMBLE_RESOURCE_OUT})
