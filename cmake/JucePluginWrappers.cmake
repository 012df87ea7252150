# The VST3, LV2 and Standalone wrappers are compiled from copies of Debian's JUCE sources with the
# patches in cmake/patches applied: the VST3 and LV2 state restore hands the host's bytes to
# QVFormatStates (Source/shell) before anything reads them, and the Standalone app has its settings
# file checked there before the framework opens it. The copies are made fresh and patched at every
# configure; a file is only rewritten when its contents change, and configure runs again when a
# patch or a patched JUCE source changes. Configure stops when a patch no longer applies (another
# JUCE version, say), so the unpatched wrappers are never built by mistake.

find_program(SKRIMBLE_PATCH_PROGRAM patch)
if(NOT SKRIMBLE_PATCH_PROGRAM)
  message(FATAL_ERROR "The program 'patch' is needed to patch JUCE's plug-in wrappers "
                      "(Debian package: patch; scripts/install-deps.sh installs it)")
endif()

get_target_property(SKRIMBLE_JUCE_CLIENT_MODULES juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(SKRIMBLE_JUCE_CLIENT_DIR "${SKRIMBLE_JUCE_CLIENT_MODULES}/juce_audio_plugin_client")
set(SKRIMBLE_WRAPPERS_STAGING "${CMAKE_BINARY_DIR}/juce-wrappers/staging")
set(SKRIMBLE_WRAPPERS_DIR "${CMAKE_BINARY_DIR}/juce-wrappers/juce_audio_plugin_client")

# Writes a patched copy of the wrapper source <source> (relative to juce_audio_plugin_client) and,
# beside it, a copy of JUCE's juce_audio_plugin_client_<format>.cpp, which includes it.
function(skrimble_patch_juce_wrapper format source patch_file)
  # A fresh copy with the line ends the patch is written against.
  set(staged "${SKRIMBLE_WRAPPERS_STAGING}/juce_audio_plugin_client/${source}")
  file(REMOVE_RECURSE "${SKRIMBLE_WRAPPERS_STAGING}")
  file(READ "${SKRIMBLE_JUCE_CLIENT_DIR}/${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  file(WRITE "${staged}" "${text}")

  execute_process(
    COMMAND "${SKRIMBLE_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
            --reject-file=- --input "${patch_file}"
    WORKING_DIRECTORY "${SKRIMBLE_WRAPPERS_STAGING}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${patch_file} does not apply to JUCE ${JUCE_VERSION}'s "
                        "${SKRIMBLE_JUCE_CLIENT_DIR}/${source}; the ${format} wrapper would be built "
                        "without its state checks. Update the patch for this JUCE version.\n${output}")
  endif()

  # Rewritten only when the contents change, so an unchanged wrapper is not compiled again.
  configure_file("${staged}" "${SKRIMBLE_WRAPPERS_DIR}/${source}" COPYONLY)
  file(REMOVE_RECURSE "${SKRIMBLE_WRAPPERS_STAGING}")

  set(entry "juce_audio_plugin_client_${format}.cpp")
  configure_file("${SKRIMBLE_JUCE_CLIENT_DIR}/${entry}" "${SKRIMBLE_WRAPPERS_DIR}/${entry}" COPYONLY)
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${patch_file}" "${SKRIMBLE_JUCE_CLIENT_DIR}/${source}")
endfunction()

# The copied wrappers include "../utility/..." relative to themselves: the same files as Debian's.
file(MAKE_DIRECTORY "${SKRIMBLE_WRAPPERS_DIR}")
file(CREATE_LINK "${SKRIMBLE_JUCE_CLIENT_DIR}/utility" "${SKRIMBLE_WRAPPERS_DIR}/utility" SYMBOLIC)

skrimble_patch_juce_wrapper(VST3 VST3/juce_VST3_Wrapper.cpp
                            "${CMAKE_CURRENT_LIST_DIR}/patches/juce-7.0.5-vst3-state.patch")
skrimble_patch_juce_wrapper(LV2 LV2/juce_LV2_Client.cpp
                            "${CMAKE_CURRENT_LIST_DIR}/patches/juce-7.0.5-lv2-state.patch")
skrimble_patch_juce_wrapper(Standalone Standalone/juce_StandaloneFilterApp.cpp
                            "${CMAKE_CURRENT_LIST_DIR}/patches/juce-7.0.5-standalone-settings.patch")
# The patched app includes the window's header from its own folder: Debian's, unchanged.
file(CREATE_LINK "${SKRIMBLE_JUCE_CLIENT_DIR}/Standalone/juce_StandaloneFilterWindow.h"
     "${SKRIMBLE_WRAPPERS_DIR}/Standalone/juce_StandaloneFilterWindow.h" SYMBOLIC)

# The check of the app's settings file (QVSafeReading::isReadableStandaloneSettingsFile) knows the
# values JUCE 7.0.5's holder and window write and the form of its device manager's setup. Configure
# stops when either source differs (line ends aside), so that the check is compared with the new
# sources before it meets files they write.
foreach(entry "juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h;8b691403854c56fd5d934bfe793cc434da7fe9988cdd987acdc0b4b79733830c"
              "juce_audio_devices/audio_io/juce_AudioDeviceManager.cpp;2474cab0f978e071d5d35dbc7aa9531899a8741e0593c94aa2366d1f19725995")
  list(GET entry 0 source)
  list(GET entry 1 expected)
  file(READ "${SKRIMBLE_JUCE_CLIENT_MODULES}/${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(SHA256 actual "${text}")
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${SKRIMBLE_JUCE_CLIENT_MODULES}/${source} is not the one of JUCE 7.0.5 that "
                        "QVSafeReading::isReadableStandaloneSettingsFile (Source/shell/QVSafeSettings.cpp) "
                        "was written against: compare the settings the Standalone app writes with what "
                        "the check accepts, then update the checksum in ${CMAKE_CURRENT_LIST_FILE}.")
  endif()
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${SKRIMBLE_JUCE_CLIENT_MODULES}/${source}")
endforeach()

# Every wrapper's interface target lists the entry files of all formats (each compiles to nothing
# unless its JucePlugin_Build_<format> is 1): the three patched entries replace Debian's.
foreach(format VST3 LV2 Standalone)
  set(target juce_audio_plugin_client_${format})
  get_target_property(sources ${target} INTERFACE_SOURCES)
  foreach(patched VST3 LV2 Standalone)
    set(original "${SKRIMBLE_JUCE_CLIENT_DIR}/juce_audio_plugin_client_${patched}.cpp")
    list(FIND sources "${original}" index)
    if(index EQUAL -1)
      message(FATAL_ERROR "${target} does not compile ${original}: JUCE's CMake support has "
                          "changed; check ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    list(REMOVE_AT sources ${index})
    list(INSERT sources ${index} "${SKRIMBLE_WRAPPERS_DIR}/juce_audio_plugin_client_${patched}.cpp")
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endforeach()
