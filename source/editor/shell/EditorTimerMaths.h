#pragma once

// The arithmetic of the editor's 30 Hz tick, kept apart so tests can check it without a window.

#include <array>

namespace halvane::editor::editortimer
{
// The phase after one tick at this output activity: it advances by activity / 30 (0 below 0, 1/30 above
// 1) and, past 4096, wraps modulo 256 so it stays continuous modulo 256.
float advanceActivityPhase (float phase, float activity) noexcept;

// How much of the two big macros a main-page control's ring shows: halvaneShare x (halvane x 0.12) +
// driftShare x (drift x 0.14).
struct MacroShare
{
    float halvane;
    float drift;
};

// For the two orbs, then the thirteen small knobs in member order.
inline constexpr std::array<MacroShare, 15> macroShares { { { 0.0f, 0.0f },
                                                            { 0.0f, 0.0f }, // halvane, drift
                                                            { 0.82f, 0.0f },
                                                            { 0.0f, 0.92f },
                                                            { 0.36f, 0.34f }, // tone, motion, depth
                                                            { 0.0f, 0.72f },
                                                            { 0.42f, 0.28f },
                                                            { 0.38f, 0.0f }, // width, space, air
                                                            { 0.22f, 0.0f }, // warmth
                                                            { 0.0f, 0.0f },
                                                            { 0.0f, 0.0f },
                                                            { 0.0f, 0.0f },
                                                            { 0.0f, 0.0f }, // attack, decay, sustain, release
                                                            { 0.22f, 0.0f },
                                                            { 0.34f, 0.1f } } }; // sparkle, reverb

// The macro part of a ring for the orb values (each clamped to 0..1).
float macroPart (MacroShare share, float halvaneValue, float driftValue) noexcept;
} // namespace halvane::editor::editortimer
