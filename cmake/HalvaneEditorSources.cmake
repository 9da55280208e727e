# The editor's sources: the window and its shell, the pages, the shared controls, the look-and-feels and
# the visuals. Every page's sources are taken from source/editor/pages/ as they are.
file(GLOB HALVANE_EDITOR_PAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/*.cpp)

set(HALVANE_EDITOR_SOURCES
    ${HALVANE_EDITOR_PAGE_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/XPageModules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/XPageLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/XPagePrimitives.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/XPagePainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/XPagePictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/XPageRaster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/EngineVisuals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/DriftVisuals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/DriftCloudVisuals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/pages/generic/LayerFieldVisual.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/PluginEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/ParameterHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/PresetCatalogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/AboutOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/EditorBackdrop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/EditorLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/EditorPaint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/EditorTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/EditorWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/MatrixRouteControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/PageNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/PageSwitching.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/PerformanceModeControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/PresetBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/PresetFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/PresetList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/shell/UserDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/Fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/ButtonLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/ComboLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/SharedLookAndFeels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/look/StillLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/ValueStyles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/ControlPaint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/StrokeStamps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/DragGestureGuard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/PageKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/MacroControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/MacroOrb.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/controls/SmallMacroKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/visuals/VisionPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../source/editor/visuals/VisionCore.cpp)
