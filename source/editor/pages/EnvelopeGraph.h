#pragma once

// The envelope display of the Env, Filter and Motion Env pages: draws one attack-decay-sustain-release
// envelope from its parameters, a live marker per sounding voice (or one for a motion envelope), and lets
// the user drag its four handles or the curve near them, each drag inside one host gesture.
//
// It has no timer: its owner takes one telemetry frame per tick, hands it over and calls repaintIfChanged.

#include "editor/render/StillLayer.h"
#include "editor/pages/EnvelopeGraphMaths.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
class EnvelopeGraph : public juce::Component
{
public:
    using Source = envgraph::Source;
    using DragTarget = envgraph::DragTarget;
    using GraphGeometry = envgraph::GraphGeometry;

    // The ids are copied: callers may build them at run time.
    EnvelopeGraph (HalvaneStrellAudioProcessor& processor, const juce::String& title, juce::Colour accent, Source source,
                   const juce::String& attackId, const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId);
    ~EnvelopeGraph() override;

    // The live markers of this tick; a graph takes only the frame of its own kind of source.
    void setLiveTelemetry (const VoiceTelemetryFrame& frame);
    void setLiveTelemetry (const MotionTelemetryFrame& frame);
    const envgraph::LiveMarkers& getLiveMarkers() const noexcept { return liveMarkers; }

    // Repaints only what differs from the last call: the whole graph when its parameters or size changed,
    // else only where its live markers were and are, so a still envelope costs nothing per tick. Hover
    // and drags repaint by themselves.
    void repaintIfChanged();

    // Drops the kept pictures of a graph hidden for a while.
    void releasePictures() noexcept;

    // The raw value of the id, or the fallback when the tree lacks it or the value is not finite.
    float getParameterValue (const juce::String& parameterId, float fallback) const;

    GraphGeometry createGeometry() const;
    DragTarget findDragTarget (juce::Point<float> position, const GraphGeometry& geometry) const;
    juce::RangedAudioParameter* getParameterForTarget (DragTarget target) const;
    const juce::String& getParameterId (DragTarget target) const;

    DragTarget getHoverTarget() const noexcept { return hoverTarget; }
    DragTarget getDragTarget() const noexcept { return dragTarget; }
    bool isDragging() const noexcept { return draggedParameter != nullptr; }
    Source getSource() const noexcept { return source; }
    const juce::String& getTitle() const noexcept { return title; }
    juce::Colour getAccent() const noexcept { return accent; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    envgraph::EnvelopeValues readValues() const;
    void updateCursorForTarget (DragTarget target);
    void updateDraggedParameter (juce::Point<float> position);
    void endDrag();

    void paintStill (juce::Graphics& g, const GraphGeometry& geometry) const;
    void paintPanel (juce::Graphics& g, const GraphGeometry& geometry) const;
    void paintEnvelope (juce::Graphics& g, const GraphGeometry& geometry) const;
    void paintHandle (juce::Graphics& g, const GraphGeometry& geometry, juce::Point<float> centre, const juce::String& letter,
                      DragTarget target) const;
    void paintLiveMarkers (juce::Graphics& g, const GraphGeometry& geometry) const;
    void paintTitle (juce::Graphics& g, const GraphGeometry& geometry) const;
    void repaintMarkers (const envgraph::LiveMarkers& markers, const GraphGeometry& geometry);

    HalvaneStrellAudioProcessor& processorRef;
    juce::String title;
    juce::Colour accent;
    Source source;
    juce::String attackParameterId, decayParameterId, sustainParameterId, releaseParameterId;
    DragTarget hoverTarget = DragTarget::noTarget;
    DragTarget dragTarget = DragTarget::noTarget;
    juce::RangedAudioParameter* draggedParameter = nullptr;
    GraphGeometry dragStartGeometry;
    juce::Point<float> dragStartPosition;
    envgraph::LiveMarkers liveMarkers;

    struct DrawnState
    {
        envgraph::EnvelopeValues values;
        envgraph::LiveMarkers markers;
        juce::Rectangle<int> bounds;
    };

    std::optional<DrawnState> lastDrawn;

    // Under the markers: panel, grid, envelope and handles; over them: the title.
    StillLayer stillPicture, titlePicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeGraph)
};
} // namespace halvane::editor
