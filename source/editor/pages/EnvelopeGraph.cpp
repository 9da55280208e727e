/*
 * Shows an envelope as a curve with four draggable handles and moving live markers. Parameter
 * values are read from the processor, clamped and turned into a geometry, which painting and hit
 * testing both use. A left press on a handle opens a host gesture, moves write the parameter
 * through the host, and the release closes the gesture. Telemetry only stores markers;
 * repaintIfChanged, called by the owner, compares the present state with the last one and repaints
 * as little as it can. Painting stacks a kept picture of panel, curve and handles, then the
 * markers, then a kept picture of the title.
 */
#include "editor/pages/EnvelopeGraph.h"

#include "editor/ParameterHelpers.h"
#include "editor/controls/ControlPaint.h"
#include "editor/look/Fonts.h"
#include "editor/render/ClippedPaint.h"
#include "editor/pages/ModulePanel.h"
#include "editor/render/PanelFill.h"
#include "editor/render/XPageRaster.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace halvane::editor
{
using namespace envgraph;

EnvelopeGraph::EnvelopeGraph (HalvaneStrellAudioProcessor& processor, const juce::String& graphTitle, juce::Colour graphAccent,
                              Source graphSource, const juce::String& attackId, const juce::String& decayId, const juce::String& sustainId,
                              const juce::String& releaseId)
    : processorRef (processor), title (graphTitle), accent (graphAccent), source (graphSource), attackParameterId (attackId),
      decayParameterId (decayId), sustainParameterId (sustainId), releaseParameterId (releaseId)
{
    // Set before the first frame arrives, because the markers' positions and sizes depend on the
    // kind.
    liveMarkers.motion = isMotionSource (source);
    setOpaque (false);
    setInterceptsMouseClicks (true, false);
}

EnvelopeGraph::~EnvelopeGraph()
{
    // A page torn down mid-drag still closes the host gesture it opened.
    if (draggedParameter != nullptr)
        draggedParameter->endChangeGesture();
}

//==============================================================================
void EnvelopeGraph::setLiveTelemetry (const VoiceTelemetryFrame& frame)
{
    // Each overload ignores frames that are not for this graph's kind of source, so an owner may
    // pass both kinds to any graph. Nothing is repainted here; the new markers show after the next
    // repaintIfChanged.
    if (! isMotionSource (source))
        liveMarkers = collectMarkers (source, frame);
}

void EnvelopeGraph::setLiveTelemetry (const MotionTelemetryFrame& frame)
{
    if (isMotionSource (source))
        liveMarkers = collectMarkers (source, frame);
}

float EnvelopeGraph::getParameterValue (const juce::String& parameterId, float fallback) const
{
    // An empty id stands for a parameter this envelope does not have; the fallback is also used
    // when the tree gives no value for the id.
    if (parameterId.isEmpty())
        return fallback;

    return readRawValue (processorRef.getParameterTree(), parameterId).value_or (fallback);
}

EnvelopeValues EnvelopeGraph::readValues() const
{
    EnvelopeValues values;
    // Clamped so that the geometry and the picture key see only 0 to 1: a raw 1.3 counts as 1.
    values.attack = juce::jlimit (0.0f, 1.0f, getParameterValue (attackParameterId, 0.25f));
    values.decay = juce::jlimit (0.0f, 1.0f, getParameterValue (decayParameterId, 0.6f));
    values.sustain = juce::jlimit (0.0f, 1.0f, getParameterValue (sustainParameterId, 0.7f));
    values.release = juce::jlimit (0.0f, 1.0f, getParameterValue (releaseParameterId, 0.42f));
    values.curve = juce::jlimit (0.0f, 1.0f, getParameterValue (curveParameterId (source), 0.5f));
    return values;
}

// Reads the parameters anew on each call, so hit tests find the handles where the current values
// put them, even if those changed since the last paint.
EnvelopeGraph::GraphGeometry EnvelopeGraph::createGeometry() const { return envgraph::createGeometry (getLocalBounds(), readValues()); }

void EnvelopeGraph::repaintIfChanged()
{
    const DrawnState now { readValues(), liveMarkers, getLocalBounds() };

    // The first call, a changed value or a new size touches the whole picture, so everything is
    // repainted.
    if (! lastDrawn.has_value() || ! envgraph::sameValues (lastDrawn->values, now.values) || lastDrawn->bounds != now.bounds)
    {
        repaint();
    }
    else if (! envgraph::sameMarkers (lastDrawn->markers, now.markers))
    {
        // Only the markers moved: what they covered and what they cover now.
        const auto geometry = envgraph::createGeometry (now.bounds, now.values);
        // One geometry serves the old and the new markers, because this branch is reached only
        // when values and bounds are unchanged.
        repaintMarkers (lastDrawn->markers, geometry);
        repaintMarkers (now.markers, geometry);
    }

    // Stored on every call, so that the next comparison starts from the markers' latest place and
    // the area they leave is cleared.
    lastDrawn = now;
}

void EnvelopeGraph::repaintMarkers (const envgraph::LiveMarkers& markers, const GraphGeometry& geometry)
{
    // The outer circle and its antialiased edge.
    const auto diameter = (markers.motion ? 24.0f : 20.0f) + 4.0f;

    // A motion marker's box is 28 px wide, 2 px more on each side than its 24 px circle; the other
    // kind gets 24 px for a 20 px circle. A marker without a position is not drawn, so it needs no
    // repaint.
    for (int i = 0; i < markers.count; ++i)
        if (const auto position = markerPosition (markers.markers[(size_t) i], markers.motion, geometry))
            repaint (circleBounds (*position, diameter).getSmallestIntegerContainer());
}

void EnvelopeGraph::releasePictures() noexcept
{
    stillPicture.release();
    titlePicture.release();
}

EnvelopeGraph::DragTarget EnvelopeGraph::findDragTarget (juce::Point<float> position, const GraphGeometry& geometry) const
{
    return envgraph::findDragTarget (position, geometry);
}

const juce::String& EnvelopeGraph::getParameterId (DragTarget target) const
{
    // Static because the function returns a reference: a local or temporary empty string would be
    // gone by the time the caller reads it.
    static const juce::String none;

    switch (target)
    {
        case DragTarget::attackHandle: return attackParameterId;
        case DragTarget::decayHandle: return decayParameterId;
        case DragTarget::sustainHandle: return sustainParameterId;
        case DragTarget::releaseHandle: return releaseParameterId;
        case DragTarget::noTarget:
        default: return none;
    }
}

juce::RangedAudioParameter* EnvelopeGraph::getParameterForTarget (DragTarget target) const
{
    // Null both for an empty id and for an id the tree does not know, so callers must check the
    // result.
    const auto& id = getParameterId (target);
    return id.isEmpty() ? nullptr : processorRef.getParameterTree().getParameter (id);
}

void EnvelopeGraph::updateCursorForTarget (DragTarget target)
{
    if (target == DragTarget::sustainHandle)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else if (target == DragTarget::noTarget)
        setMouseCursor (juce::MouseCursor::NormalCursor);
    else
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

//==============================================================================
void EnvelopeGraph::updateDraggedParameter (juce::Point<float> position)
{
    // Drag events also arrive after a press that caught no handle; they end here.
    if (draggedParameter == nullptr || dragTarget == DragTarget::noTarget)
        return;

    // The ends of the parameter's range in its own units. With a linear range of 0 to 5, lo is 0
    // and hi is 5, and a drag value of 2.5 goes to the host as 0.5.
    const auto lo = draggedParameter->convertFrom0to1 (0.0f);
    const auto hi = draggedParameter->convertFrom0to1 (1.0f);
    // Uses the geometry and position of the press, not the present ones: the geometry follows the
    // parameter being edited, so a live one would shift the reference under the pointer during the
    // drag.
    const auto value = dragValue (dragTarget, dragStartGeometry, dragStartPosition, position, lo, hi);

    if (! value.has_value())
        return;

    halvane::setParameterNotifyingHost (*draggedParameter, draggedParameter->convertTo0to1 (*value));
    repaint();
}

void EnvelopeGraph::endDrag()
{
    // Clears the drag state only. An open gesture must be closed before this call, because the
    // pointer needed to close it is dropped here.
    dragTarget = DragTarget::noTarget;
    draggedParameter = nullptr;
}

void EnvelopeGraph::mouseMove (const juce::MouseEvent& e)
{
    // During a drag the highlight and the cursor stay with the pressed handle, whatever the
    // pointer passes over.
    if (isDragging())
        return;

    const auto target = findDragTarget (e.position, createGeometry());

    // The hovered handle is part of the still picture's key, so repainting only on a change avoids
    // remaking that picture on every mouse move.
    if (target != hoverTarget)
    {
        hoverTarget = target;
        updateCursorForTarget (target);
        repaint();
    }
}

void EnvelopeGraph::mouseExit (const juce::MouseEvent&)
{
    // A drag may leave the component and go on; mouseUp works out the hover state when it ends.
    if (isDragging())
        return;

    hoverTarget = DragTarget::noTarget;
    updateCursorForTarget (DragTarget::noTarget);
    repaint();
}

void EnvelopeGraph::mouseDown (const juce::MouseEvent& e)
{
    // Only the left button edits; a right or middle press (a host's context menu) leaves all as it was.
    if (! e.mods.isLeftButtonDown() || isDragging())
        return;

    const auto geometry = createGeometry();
    const auto target = findDragTarget (e.position, geometry);
    hoverTarget = dragTarget = target;

    // No handle was hit, or the handle has no parameter: no gesture opens, and hoverTarget keeps
    // its value so that a handle under the pointer stays highlighted.
    if (target == DragTarget::noTarget || getParameterId (target).isEmpty())
    {
        endDrag();
        updateCursorForTarget (target);
        return;
    }

    auto* parameter = getParameterForTarget (target);

    if (parameter == nullptr)
    {
        // The tree has no parameter of this id. With draggedParameter left null, the following
        // drag and release events do nothing.
        dragTarget = DragTarget::noTarget;
        updateCursorForTarget (hoverTarget);
        return;
    }

    // The press only opens the gesture; values come with the first move.
    draggedParameter = parameter;
    // Kept for the whole drag; updateDraggedParameter measures every move against this pair.
    dragStartGeometry = geometry;
    dragStartPosition = e.position;
    // Needs exactly one matching end. A further press during the drag returns at the top of this
    // method, so the gesture is not opened twice.
    draggedParameter->beginChangeGesture();
    updateCursorForTarget (dragTarget);
    repaint();
}

void EnvelopeGraph::mouseDrag (const juce::MouseEvent& e) { updateDraggedParameter (e.position); }

void EnvelopeGraph::mouseUp (const juce::MouseEvent& e)
{
    // No gesture is open, for instance after a right click or a press beside the handles, so there
    // is none to close.
    if (draggedParameter == nullptr)
        return;

    // The last position is written while the gesture is still open, then the gesture is closed,
    // and only then is the pointer to the parameter cleared.
    updateDraggedParameter (e.position);
    draggedParameter->endChangeGesture();
    endDrag();

    // The geometry is built again because the drag has moved the handle; the pointer may now be
    // over another handle or none.
    hoverTarget = findDragTarget (e.position, createGeometry());
    updateCursorForTarget (hoverTarget);
    repaint();
}

//==============================================================================
void EnvelopeGraph::paint (juce::Graphics& g)
{
    const auto values = readValues();
    const auto geometry = envgraph::createGeometry (getLocalBounds(), values);

    if (geometry.isEmpty())
        return;

    // What lies under the markers follows only the size, the parameters and the handle under the
    // pointer; the markers move at the owner's tick; the title is drawn over them.
    const auto stillKey = StillKey()
                              .add (getLocalBounds())
                              .add (accent)
                              .add (values.attack)
                              .add (values.decay)
                              .add (values.sustain)
                              .add (values.release)
                              .add (values.curve)
                              .add ((int) hoverTarget)
                              .add ((int) dragTarget)
                              .get();
    // The key has to cover everything paintStill reads that can change. An input added there but
    // not to the key would leave the old picture on screen.
    stillPicture.draw (g, getLocalBounds().toFloat(), stillKey, [&] (juce::Graphics& still) { paintStill (still, geometry); });

    paintLiveMarkers (g, geometry);

    // Grown by 2 px for glyphs that reach past the label area, then cut to the component. The
    // title's colour and font height are constants, so they are not in the key.
    const auto titleReach = geometry.labelArea.toNearestInt().expanded (2).getIntersection (getLocalBounds());
    titlePicture.draw (g, titleReach.toFloat(), StillKey().add (getLocalBounds()).add (title).get(),
                       [&] (juce::Graphics& still) { paintTitle (still, geometry); });
}

void EnvelopeGraph::paintStill (juce::Graphics& g, const GraphGeometry& geometry) const
{
    paintPanel (g, geometry);
    // Drawn after the panel and before the handles, so that the curve covers the grid and the
    // handles cover the curve.
    paintEnvelope (g, geometry);

    paintHandle (g, geometry, geometry.peak, "A", DragTarget::attackHandle);
    paintHandle (g, geometry, geometry.sustainStart, "D", DragTarget::decayHandle);
    paintHandle (g, geometry, geometry.sustainEnd, "S", DragTarget::sustainHandle);
    paintHandle (g, geometry, geometry.releaseEnd, "R", DragTarget::releaseHandle);
}

void EnvelopeGraph::paintTitle (juce::Graphics& g, const GraphGeometry& geometry) const
{
    g.setColour (juce::Colours::white.withAlpha (0.42f));
    g.setFont (makeFont (10.2f));
    g.drawFittedText (title, geometry.labelArea.toNearestInt(), juce::Justification::centred, 1);
}

void EnvelopeGraph::paintPanel (juce::Graphics& g, const GraphGeometry& geometry) const
{
    const auto b = geometry.bounds;

    juce::ColourGradient body (accent.withAlpha (0.09f), b.getTopLeft(), juce::Colour (9, 12, 18).withAlpha (0.97f), b.getBottomRight(),
                               false);
    body.addColour (0.48, juce::Colour (12, 15, 22).withAlpha (0.95f));
    panelfill::paintPanel (g, { b, 11.0f, juce::Colours::black.withAlpha (0.38f), 2.0f, body }, panelfill::Blending::everyLayer);

    // The half-pixel inset puts the line's centre inside the edge, so that nearly all of its 1.1
    // px falls within the bounds. std::max keeps the size from going negative on a tiny graph: a
    // width of 0.4 becomes 0.
    modulepanel::strokeRoundedOutline (
        g, { b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f), std::max (b.getHeight() - 1.0f, 0.0f) }, 11.0f, 1.1f,
        accent.withAlpha (0.24f));
    // Two pixels further in on each side, so 4 px narrower, with the corner radius reduced by the
    // same 2 px from 11 to 9.
    modulepanel::strokeRoundedOutline (
        g, { b.getX() + 2.0f, b.getY() + 2.0f, std::max (b.getWidth() - 4.0f, 0.0f), std::max (b.getHeight() - 4.0f, 0.0f) }, 9.0f, 1.0f,
        juce::Colours::white.withAlpha (0.05f));

    const auto plot = geometry.plot;
    g.setColour (juce::Colours::white.withAlpha (0.035f));

    // Inner quarter lines only, rounded to whole pixels: a plot 100 high starting at y = 20 gets
    // lines at 45, 70 and 95. The columns below do the same in eighths.
    for (int j = 1; j <= 3; ++j)
        g.drawHorizontalLine (juce::roundToInt (plot.getY() + (float) j * plot.getHeight() / 4.0f), plot.getX(), plot.getRight());

    for (int k = 1; k <= 7; ++k)
        g.drawVerticalLine (juce::roundToInt (plot.getX() + (float) k * plot.getWidth() / 8.0f), plot.getY(), plot.getBottom());

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    clipped::drawLine (g, { plot.getX(), geometry.bottomY, plot.getRight(), geometry.bottomY }, 1.0f);

    g.setColour (accent.withAlpha (0.10f));

    for (const auto x : { geometry.attackX, geometry.decayX, geometry.sustainEndX })
        clipped::drawLine (g, { x, plot.getY(), x, plot.getBottom() }, 1.0f);
}

void EnvelopeGraph::paintEnvelope (juce::Graphics& g, const GraphGeometry& geometry) const
{
    const auto points = envelopePoints (geometry);
    const auto path = createEnvelopePath (geometry);
    const auto plot = geometry.plot;

    // A copy, because the fill needs a closed shape while the stroke needs the open curve; closing
    // the path itself would also stroke the baseline and the sides.
    auto area = path;
    area.lineTo (geometry.endX, geometry.bottomY);
    area.lineTo (geometry.startX, geometry.bottomY);
    area.closeSubPath();

    // Both ends share one x, so the gradient runs straight down, from 18% accent at the top of the
    // plot to 1% at the bottom.
    g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.18f), plot.getCentreX(), plot.getY(), accent.withAlpha (0.01f),
                                             plot.getCentreX(), plot.getBottom(), false));
    clipped::fillPath (g, area);

    // The glow and the line: into the picture being made, each pixel column's covered span written
    // straight in (JUCE's pixels to a few levels along the edges, a fraction of its edge tables' cost);
    // drawn directly, or where the points do not run left to right (no attack), JUCE strokes them.
    const xpage::raster::Pen pens[] = { { 7.0f, accent.withAlpha (0.16f) }, { 1.8f, accent.withAlpha (0.92f) } };

    {
        const xpage::raster::ScopedClip clip (g, getLocalBounds());

        // True means the glow and the line are both done. Otherwise the block ends, which also
        // ends its clip, and the loop below strokes both.
        if (xpage::raster::strokeAcross (g, points.data(), (int) points.size(), pens, 2))
            return;
    }

    // The order of the pens matters: the wide faint glow goes first and the thin bright line on
    // top. Curved joints keep each stroke within half its width of the path, as the clip in
    // clipped::strokePath expects.
    for (const auto& pen : pens)
    {
        g.setColour (pen.colour);
        clipped::strokePath (g, path, juce::PathStrokeType (pen.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void EnvelopeGraph::paintHandle (juce::Graphics& g, const GraphGeometry& geometry, juce::Point<float> c, const juce::String& letter,
                                 DragTarget target) const
{
    // During a drag the dragged handle stays enlarged, since either match is enough.
    const auto active = target == hoverTarget || target == dragTarget;
    const auto halo = active ? 22.0f : 16.0f;
    const auto core = active ? 9.0f : 7.0f;
    const auto ring = active ? 8.0f : 6.0f;

    g.setColour (accent.withAlpha (active ? 0.24f : 0.14f));
    clipped::fillEllipse (g, { c.x - halo * 0.5f, c.y - halo * 0.5f, halo, halo });
    g.setColour (accent.withAlpha (active ? 1.0f : 0.92f));
    clipped::fillEllipse (g, { c.x - core * 0.5f, c.y - core * 0.5f, core, core });

    // Centres the ring only while it is 1 px smaller than the core. Active: the corner is c - 4.5
    // + 0.5 = c - 4 for a ring of 8; otherwise c - 3.5 + 0.5 = c - 3 for a ring of 6.
    const auto ringCorner = c - juce::Point<float> (core * 0.5f, core * 0.5f) + juce::Point<float> (0.5f, 0.5f);
    g.setColour (juce::Colours::white.withAlpha (active ? 0.92f : 0.70f));
    clipped::drawEllipse (g, { ringCorner.x, ringCorner.y, ring, ring }, active ? 1.3f : 1.0f);

    g.setColour (juce::Colours::white.withAlpha (active ? 0.82f : 0.52f));
    g.setFont (makeFont (active ? 10.4f : 9.8f));
    // The letter follows its handle sideways only and sits in a fixed row 2 px below the plot. The
    // 24 px box is centred on the handle: for c.x = 100 it spans 88 to 112.
    g.drawFittedText (letter, { juce::roundToInt (c.x - 12.0f), juce::roundToInt (geometry.plot.getBottom() + 2.0f), 24, 13 },
                      juce::Justification::centred, 1);
}

void EnvelopeGraph::paintLiveMarkers (juce::Graphics& g, const GraphGeometry& geometry) const
{
    const auto circle = [&g] (juce::Point<float> centre, float diameter) {
        clipped::fillEllipse (g, { centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter });
    };

    for (int i = 0; i < liveMarkers.count; ++i)
    {
        const auto& marker = liveMarkers.markers[(size_t) i];
        const auto position = markerPosition (marker, liveMarkers.motion, geometry);

        if (! position.has_value())
            continue;

        const auto c = *position;

        if (liveMarkers.motion)
        {
            // A silent marker stays visible at 0.46, and the strength is capped at 1 from a level
            // of about 0.8. At level 0.5 it is 0.46 + 0.34 = 0.80, which gives the outer circle an
            // alpha of 0.104.
            const auto strength = std::min (1.0f, 0.46f + 0.68f * marker.level);
            g.setColour (accent.withAlpha (0.13f * strength));
            // The widest circle of a motion marker. repaintMarkers assumes this 24, and the 20 of
            // the other kind; a larger circle here alone would leave traces as the marker moves.
            circle (c, 24.0f);
            g.setColour (accent.brighter (0.22f).withAlpha (0.32f * strength));
            circle (c, 13.0f);
            g.setColour (accent.brighter (0.42f).withAlpha (0.98f * strength));
            circle (c, 6.5f);
            g.setColour (juce::Colours::white.withAlpha (0.82f * strength));
            clipped::drawEllipse (g, { c.x - 2.85f, c.y - 2.85f, 5.7f, 5.7f }, 0.9f);
        }
        else
        {
            // These markers bring their own colour instead of the graph's accent. At level 0.5 the
            // strength is 0.42 + 0.36 = 0.78.
            const auto strength = std::min (1.0f, 0.42f + 0.72f * marker.level);
            g.setColour (marker.colour.withAlpha (0.12f * strength));
            circle (c, 20.0f);
            g.setColour (marker.colour.withAlpha (0.30f * strength));
            circle (c, 11.0f);
            g.setColour (marker.colour.withAlpha (0.98f * strength));
            circle (c, 6.0f);
            g.setColour (juce::Colours::white.withAlpha (0.76f * strength));
            clipped::drawEllipse (g, { c.x - 2.6f, c.y - 2.6f, 5.2f, 5.2f }, 0.9f);
        }
    }
}
} // namespace halvane::editor
