#pragma once

// The Presets page's panels and its two read-outs: "Current preset", the current sound as the live
// parameters stand, and "Halvane engine snapshot", the sound as the engine plays it under the
// performance mode. The texts and bars are made from a small record the page takes once per tick; the
// painters draw what they are given and read nothing else.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace halvane::editor::presetreadouts
{
// The fields the read-outs show, in engine units (named as the preset record names them).
struct Record
{
    float halvane = 0.0f, drift = 0.0f, tone = 0.0f, motion = 0.0f, depth = 0.0f, width = 0.0f, space = 0.0f, air = 0.0f, warmth = 0.0f;
    float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
    int osc1Wave = 0, osc2Wave = 0, unisonVoices = 1;
    float unisonSpread = 0.0f, voiceVariation = 0.0f;
    float chorusAmount = 0.0f, dimensionAmount = 0.0f, reverbAmount = 0.0f, reverbMix = 0.0f, glowAmount = 0.0f, sparkleAmount = 0.0f;
    bool delayEnabled = false;
    float filter1Cutoff = 0.0f, filter1Resonance = 0.0f, filter1Drive = 0.0f;
    int auraCharacter = 0;
    float auraAmount = 0.0f, auraMorph = 0.0f;
};

// Copies the read-out fields of a preset record.
template <typename PresetRecord>
Record recordOf (const PresetRecord& p)
{
    Record r;
    r.halvane = p.halvane;
    r.drift = p.drift;
    r.tone = p.tone;
    r.motion = p.motion;
    r.depth = p.depth;
    r.width = p.width;
    r.space = p.space;
    r.air = p.air;
    r.warmth = p.warmth;
    r.attack = p.attack;
    r.decay = p.decay;
    r.sustain = p.sustain;
    r.release = p.release;
    r.osc1Wave = p.osc1Wave;
    r.osc2Wave = p.osc2Wave;
    r.unisonVoices = p.unisonVoices;
    r.unisonSpread = p.unisonSpread;
    r.voiceVariation = p.voiceVariation;
    r.chorusAmount = p.chorusAmount;
    r.dimensionAmount = p.dimensionAmount;
    r.reverbAmount = p.reverbAmount;
    r.reverbMix = p.reverbMix;
    r.glowAmount = p.glowAmount;
    r.sparkleAmount = p.sparkleAmount;
    r.delayEnabled = p.delayEnabled;
    r.filter1Cutoff = p.filter1Cutoff;
    r.filter1Resonance = p.filter1Resonance;
    r.filter1Drive = p.filter1Drive;
    r.auraCharacter = p.auraCharacter;
    r.auraAmount = p.auraAmount;
    r.auraMorph = p.auraMorph;
    return r;
}

// 0..1 as a whole percentage, limited: -0.2 gives "0%", 1.7 "100%".
juce::String formatPercent (float value);

// A level 0..1 as -36.0 dB .. +3.0 dB with one decimal, "MUTE" at or below 0.000001.
juce::String formatDb (float value);

// "Sine", "Square", "Triangle", "Saw", "Pulse"; indices outside take the nearest end.
juce::String waveName (int index);

// "Clear", "Glass", "Dust", "Vapor"; indices outside take the nearest end.
juce::String auraCharacterName (int index);

struct TextRow
{
    juce::String label, value;

    bool operator== (const TextRow& other) const noexcept { return label == other.label && value == other.value; }
    bool operator!= (const TextRow& other) const noexcept { return ! operator== (other); }
};

struct Summary
{
    juce::String name, status;
    std::array<TextRow, 6> rows;

    bool operator== (const Summary& other) const noexcept { return name == other.name && status == other.status && rows == other.rows; }
    bool operator!= (const Summary& other) const noexcept { return ! operator== (other); }
};

Summary makeSummary (const Record& live, const juce::String& name, const juce::String& category, bool isFactory);

struct Bar
{
    juce::String label;
    float value = 0.0f;
    juce::Colour colour;

    bool operator== (const Bar& other) const noexcept { return label == other.label && value == other.value && colour == other.colour; }
    bool operator!= (const Bar& other) const noexcept { return ! operator== (other); }
};

struct Snapshot
{
    std::array<Bar, 6> bars;
    std::array<TextRow, 4> rows;

    bool operator== (const Snapshot& other) const noexcept { return bars == other.bars && rows == other.rows; }
    bool operator!= (const Snapshot& other) const noexcept { return ! operator== (other); }
};

Snapshot makeSnapshot (const Record& effective);

//==============================================================================
// Where the read-outs draw inside their panels.
struct SummaryLayout
{
    juce::Rectangle<int> name, status;
    std::array<juce::Rectangle<int>, 6> labels, values;
};

SummaryLayout summaryLayout (juce::Rectangle<int> panel);

struct SnapshotLayout
{
    std::array<juce::Rectangle<int>, 6> barLabels, tracks, barValues;
    std::array<juce::Rectangle<float>, 6> fills;
    std::array<juce::Rectangle<int>, 4> labels, values;
    juce::Rectangle<int> closing;
};

SnapshotLayout snapshotLayout (juce::Rectangle<int> panel, const Snapshot& snapshot);

// One of the page's panels: shadow, body, border, inner line and a two-line header.
void paintModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                  juce::Colour accent);

void paintSummary (juce::Graphics& g, juce::Rectangle<int> panel, const Summary& summary);
void paintSnapshot (juce::Graphics& g, juce::Rectangle<int> panel, const Snapshot& snapshot);
} // namespace halvane::editor::presetreadouts
