# Release bundles (Linux and Windows) ship without their symbol tables and debug sections: those go
# to HalvaneStrellX.debug in the build folder, which the stripped module names in its
# .gnu_debuglink section for debuggers. HALVANE_COPY_TO_USER_VST3 then copies the stripped bundle
# into ~/.vst3.

set(halvane_bundle_name "Halvane Strell X.vst3")

if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_OBJCOPY)
    set(halvane_debug_file "${CMAKE_BINARY_DIR}/HalvaneStrellX.debug")
    add_custom_command(TARGET HalvaneStrellX_VST3 POST_BUILD
        COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:HalvaneStrellX_VST3>" "${halvane_debug_file}"
        COMMAND "${CMAKE_OBJCOPY}" --strip-unneeded --remove-section=.comment
                "--add-gnu-debuglink=${halvane_debug_file}" "$<TARGET_FILE:HalvaneStrellX_VST3>"
        VERBATIM)
endif()

if(HALVANE_COPY_TO_USER_VST3)
    set(halvane_installed_bundle "$ENV{HOME}/.vst3/${halvane_bundle_name}")
    add_custom_command(TARGET HalvaneStrellX_VST3 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${halvane_installed_bundle}"
        COMMAND "${CMAKE_COMMAND}" -E copy_directory
                "$<GENEX_EVAL:$<TARGET_PROPERTY:HalvaneStrellX_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
                "${halvane_installed_bundle}"
        VERBATIM)
endif()
