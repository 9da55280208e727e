# The editor's sources: the window, the shared controls, the look-and-feels and the visuals.
set(HALVANE_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/PluginEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/ParameterHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/Fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/ButtonLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/ComboLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/SharedLookAndFeels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/ValueStyles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/ControlPaint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/PageKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/MacroOrb.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/SmallMacroKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/visuals/VisionPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/visuals/VisionCore.cpp)
