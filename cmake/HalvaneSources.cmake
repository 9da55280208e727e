# The plug-in's own sources (JUCE's modules are added by juce_add_plugin).
set(HALVANE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/PluginProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/ParameterLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/PresetMapping.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/VoiceEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/Modulation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/MatrixTargets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/PresetSmoothing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/Effects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/PerformancePolicy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/processor/PresetLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/PluginEditor.cpp)
