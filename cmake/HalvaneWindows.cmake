# Additions for the MinGW-w64 cross build (scripts/build-windows.sh); never used on Linux.

enable_language(RC)

# Debian's JUCE compiles against the system libpng/libjpeg. For Windows these are the static
# builds made from Debian's source packages (HALVANE_WIN_DEPS_PREFIX in the toolchain file).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(halvane_juce PRIVATE PNG::PNG JPEG::JPEG)

# JUCE 7.0.5 adds its VERSIONINFO resource to apps only; hosts and Explorer read it from the DLL.
get_target_property(halvane_generated_dir HalvaneStrellX JUCE_GENERATED_SOURCES_DIRECTORY)
set(halvane_resources_rc "${halvane_generated_dir}/resources.rc")
add_custom_command(OUTPUT "${halvane_resources_rc}"
    COMMAND juce::juceaide rcfile "$<TARGET_PROPERTY:HalvaneStrellX,JUCE_INFO_FILE>" "${halvane_resources_rc}"
    DEPENDS "$<TARGET_PROPERTY:HalvaneStrellX,JUCE_INFO_FILE>"
    VERBATIM)
target_sources(HalvaneStrellX_VST3 PRIVATE "${halvane_resources_rc}")

# The loader that the Wine smoke test runs against the DLL.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
