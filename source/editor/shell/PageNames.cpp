/*
 * Answers lookups of page and module texts from two constant tables. Page names, subtitles and
 * accents go through infoFor(), which indexes the first table directly by page number and diverts
 * out-of-range values to a fallback row. Module descriptions are searched for by page and title
 * together, with a shared text for Motion Env modules and a generic line when nothing matches.
 * Both tables depend on the numeric values of the page enum, so reordering the pages means
 * updating them too.
 */
#include "editor/PluginEditor.h"

// Fixed texts and colours by page: the tab names, a one-line description of each page, the page accents
// and the descriptions under the module titles.

namespace
{
using Editor = HalvaneStrellAudioProcessorEditor;

// One page's texts and accent. The pointers refer to string literals, so a row owns no memory and
// copying it is cheap.
struct PageInfo
{
    // Kept to plain ASCII, which is what juce::String expects when it is built from a const char*.
    const char* name;
    const char* subtitle;
    juce::uint8 r, g, b;
};

// Rows 0-11 by page; the last row answers any value outside them.
const PageInfo pageInfo[] = {
    { "Main", "Extended Halvane Strell X control surface", 142, 112, 255 },
    { "Engine", "Oscillators, pitch architecture, PWM, unison and voice response", 92, 178, 255 },
    { "Layers", "Base noise, wind, sub, shimmer and texture source layers", 176, 214, 255 },
    { "Aura", "Aura wavetable, harmonic glow, air texture and sparkle source layers", 216, 160, 255 },
    { "Drift", "Deep drift sources, oscillator instability, voice movement and spectral drift", 178, 116, 255 },
    { "Env", "Amplitude contour and performance velocity response", 255, 185, 94 },
    { "Filter", "Filter core, response, drive, key tracking and noise colour", 108, 238, 210 },
    { "Motion", "LFO sources and playable drifting motion controls", 118, 224, 255 },
    { "Motion Env", "Secondary motion envelopes for evolving pad movement", 255, 176, 126 },
    { "Fx", "Chorus, ensemble width, dimension, delay, reverb and sparkle", 255, 108, 190 },
    { "Matrix", "Matrix modulation overview, macro sources and assignable destinations", 154, 202, 255 },
    { "Presets", "Factory library, user presets, favourites and inspired variations", 216, 222, 236 },
    { "MAIN", "Extended Halvane Strell X control surface", 142, 112, 255 },
};

// Returns a reference into the constant table, so it stays valid for as long as the module is
// loaded.
const PageInfo& infoFor (Editor::HalvanePage page) noexcept
{
    // The range check is done on the int, so a value cast from outside the enum cannot index past
    // the table: with twelve pages, -1 and 12 both select row 12. That row must stay at index
    // numPages, so a new page's row goes before it, at the position of its enum value.
    const auto index = (int) page;
    return pageInfo[index >= 0 && index < Editor::numPages ? index : Editor::numPages];
}

// Title alone is not a unique key: "FILTER ENVELOPE" appears on pages 5 and 6 with different
// descriptions, so a row carries the page as well.
struct ModuleSubtitle
{
    // Compared with the page enum cast to int. A renumbered enum still compiles, but lookups then
    // miss or pick another page's text.
    int page;
    // Has to equal the module's title exactly, since the comparison is case-sensitive.
    const char* title;
    const char* subtitle;
};

// Row order does not affect the result while each page and title pair occurs once; with a
// duplicate, the first row would win. Pages 0, 8 and 11 have no rows, so a lookup there relies on
// the shared Motion Env text or the generic line.
const ModuleSubtitle moduleSubtitles[] = {
    { 1, "OSCILLATOR 1", "primary waveform, pitch, level, shape and drift control" },
    { 1, "OSCILLATOR 2", "secondary waveform, pitch, level, shape and drift control" },
    { 1, "MIX & PWM", "oscillator blend and independent per-oscillator pulse width modulation" },
    { 1, "UNISON", "voice count, stereo spread and phase behaviour" },
    { 1, "GLIDE", "portamento, velocity response and voice variation" },
    { 1, "GAIN", "output gain and soft clipping" },
    { 2, "NOISE CORE", "white/pink base noise, colour and cutoff before the filter" },
    { 2, "WIND NOISE", "air-driven wind layer amount, colour, motion and stereo width" },
    { 2, "SUB LAYER", "deep body layer amount, shape, low focus and key follow" },
    { 2, "SHIMMER LAYER", "high shimmer layer amount, ratio, colour and motion" },
    { 2, "TEXTURE LAYER", "smooth texture layer amount, colour, motion and stereo spread" },
    { 3, "AURA WAVETABLE", "selectable aura wavetable layer with morph and rate control" },
    { 3, "HARMONIC GLOW", "harmonic glow amount, tilt, warmth, bloom and mix" },
    { 3, "AIR TEXTURE", "separate air/mist source layer colour, motion and width" },
    { 3, "SPARKLE", "high transient sparkle grains, colour, motion and mix" },
    { 4, "DRIFT CORE", "slow drift amount and three internal movement layers" },
    { 4, "OSC DRIFT", "oscillator drift depth and shape instability" },
    { 4, "VOICE DRIFT", "voice variation, unison spread, phase and glide behaviour" },
    { 4, "SPECTRAL DRIFT", "filter motion, harmonic tracking, air damping and low focus" },
    { 5, "AMP ENVELOPE", "main ADSR graph for the amplitude contour" },
    { 5, "FILTER ENVELOPE", "dedicated filter movement contour and performance response" },
    { 5, "AURA ENVELOPE", "slow aura bloom envelope for evolving pad movement" },
    { 5, "AIR ENVELOPE", "air and shimmer contour for long atmospheric tails" },
    { 6, "FILTER 1", "primary filter response with live cutoff/resonance display" },
    { 6, "FILTER 2", "secondary X filter layer for deeper Halvane routing" },
    { 6, "FILTER ENVELOPE", "independent spectral ADSR and velocity response" },
    { 6, "CHARACTER", "noise colour, air damping, low focus and spectral texture" },
    { 7, "LFO 1", "primary modulation oscillator with waveform preview" },
    { 7, "LFO 2", "secondary modulation oscillator with waveform preview" },
    { 7, "LFO 3", "third X motion source for extended Halvane modulation" },
    { 7, "RANDOM", "two smoothed random sources for organic drift" },
    { 9, "CHORUS", "chorus amount, rate, depth and mix" },
    { 9, "ENSEMBLE", "ensemble motion, spread and wet balance" },
    { 9, "DIMENSION", "dimension width, tone, rate and stereo depth" },
    { 9, "DELAY", "delay on/type/time/feedback/mix" },
    { 9, "REVERB", "reverb type, size, damping and mix" },
    { 9, "ATMOSPHERE", "sparkle, glow, warmth and shimmer-style colour" },
    { 10, "OVERVIEW", "main modulation sources and macro movement" },
    { 10, "ROUTES 1-6", "route rows 1 to 6 with source, target and amount control" },
    { 10, "ROUTES 7-12", "route rows 7 to 12 with extended source, target and amount control" },
};
} // namespace

juce::String HalvaneStrellAudioProcessorEditor::getPageName (HalvanePage page) { return infoFor (page).name; }

// The fallback row repeats Main's subtitle and colour, so an out-of-range page differs from Main
// only in its name, "MAIN".
juce::String HalvaneStrellAudioProcessorEditor::getPageSubtitle (HalvanePage page) { return infoFor (page).subtitle; }

juce::Colour HalvaneStrellAudioProcessorEditor::getPageAccent (HalvanePage page)
{
    const auto& info = infoFor (page);
    // Three channels from 0 to 255 make a fully opaque colour; callers wanting a tint have to set
    // the alpha themselves.
    return juce::Colour (info.r, info.g, info.b);
}

// Tries the shared Motion Env text, then the table, then the generic line, so the result is never
// empty. "FILTER ENVELOPE" on page 6 skips the page 5 row because the page differs, and returns
// "independent spectral ADSR and velocity response".
juce::String HalvaneStrellAudioProcessorEditor::getModuleSubtitle (HalvanePage page, const juce::String& moduleTitle)
{
    // Every Motion Env module is titled "MOTION ENV ..." and shares one description.
    if (page == pageMotionEnv && moduleTitle.startsWith ("MOTION ENV"))
        return "four modulation envelopes for Halvane movement and evolving pad shape";

    for (const auto& entry : moduleSubtitles)
        if (entry.page == (int) page && moduleTitle == entry.title)
            return entry.subtitle;

    // Reached when the title has no row for this page, such as "Oscillator 1" on page 1, whose
    // case differs from the table's.
    return "Halvane Strell X extended control module";
}
