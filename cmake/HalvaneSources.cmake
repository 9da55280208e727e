# The plug-in's own sources: the processor's library and the editor's (JUCE's modules are a library of their own).
set(_halvane_processor ${CMAKE_CURRENT_LIST_DIR}/../source/processor)

# What the processor and the editor both use (source/common/): the processor's library carries it.
set(HALVANE_COMMON_SOURCES ${CMAKE_CURRENT_LIST_DIR}/../source/common/CpuFeatures.cpp)

# The processor, by folder.
set(HALVANE_PROCESSOR_SOURCES
    ${HALVANE_COMMON_SOURCES}
    ${_halvane_processor}/PluginProcessor.cpp
    ${_halvane_processor}/plugin/HostState.cpp
    ${_halvane_processor}/plugin/MessageThreadHold.cpp
    ${_halvane_processor}/plugin/OutputStage.cpp
    ${_halvane_processor}/plugin/ParameterLayout.cpp
    ${_halvane_processor}/plugin/ProcessorPresets.cpp
    ${_halvane_processor}/preset/PresetDocument.cpp
    ${_halvane_processor}/preset/PresetFields.cpp
    ${_halvane_processor}/preset/PresetMapping.cpp
    ${_halvane_processor}/engine/EffectsChain.cpp
    ${_halvane_processor}/engine/EffectsLines.cpp
    ${_halvane_processor}/engine/MatrixTargets.cpp
    ${_halvane_processor}/engine/ModulationMatrix.cpp
    ${_halvane_processor}/engine/PadVoice.cpp
    ${_halvane_processor}/engine/PerformancePolicy.cpp
    ${_halvane_processor}/engine/PresetSmoothing.cpp
    ${_halvane_processor}/engine/RenderSegment.cpp
    ${_halvane_processor}/engine/SynthEngine.cpp
    ${_halvane_processor}/engine/Telemetry.cpp
    ${_halvane_processor}/engine/VoiceControl.cpp
    ${_halvane_processor}/engine/VoiceEngine.cpp
    ${_halvane_processor}/engine/VoiceFinishStage.cpp
    ${_halvane_processor}/engine/VoiceLayers.cpp
    ${_halvane_processor}/engine/VoiceRenderer.cpp
    ${_halvane_processor}/engine/VoiceSignalPath.cpp
    ${_halvane_processor}/engine/kernels/VoiceLanesAvx2.cpp
    ${_halvane_processor}/library/FactoryBank.cpp
    ${_halvane_processor}/library/FactoryBankRole.cpp
    ${_halvane_processor}/library/FactoryIdentity.cpp
    ${_halvane_processor}/library/MusicalCalibration.cpp
    ${_halvane_processor}/library/PresetGenerators.cpp
    ${_halvane_processor}/library/PresetLibrary.cpp)

# The editor: HALVANE_EDITOR_SOURCES.
include(${CMAKE_CURRENT_LIST_DIR}/HalvaneEditorSources.cmake)

# The plug-in's entry point and the processor's factory for its editor: compiled by each program that links
# the editor's library, not archived in it (see CMakeLists.txt).
set(HALVANE_PLUGIN_ENTRY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../source/editor/PluginEntry.cpp)

set(HALVANE_SOURCES ${HALVANE_PROCESSOR_SOURCES} ${HALVANE_EDITOR_SOURCES} ${HALVANE_PLUGIN_ENTRY_SOURCE})

# The AVX2 lanes keep 32-byte values on the stack; the Windows x64 ABI aligns the stack only to 16 bytes and
# GCC there cannot realign it, so its aligned vector moves are assembled as unaligned ones.
if(MINGW)
    set_source_files_properties(${_halvane_processor}/engine/kernels/VoiceLanesAvx2.cpp
                                PROPERTIES COMPILE_OPTIONS "-Wa,-muse-unaligned-vector-move")
endif()

