#pragma once

// Small pure pieces of the effects chain, kept apart so tests can drive them without a processor.
// Internal to the plug-in.

#include "processor/engine/kernels/Maths.h"

#include <cmath>

namespace halvane::fx
{
using kernels::clamp;
using kernels::clamp01;

inline float smoothstep (float x) noexcept { return x * x * (3.0f - 2.0f * x); }

// The per-block one-pole step for a time constant of `seconds`.
inline float blockStep (int numSamples, float seconds, float sampleRate) noexcept
{
    return clamp (1.0f - std::exp (-(float) numSamples / (seconds * sampleRate)), 0.001f, 0.35f);
}

// A chorus-type stage's amount target: small amounts are lifted toward the floor within their
// first tenth, and every amount is capped.
inline float stageAmountTarget (bool on, float amount, float floor, float cap) noexcept
{
    if (! on || ! (amount > 0.0005f))
        return 0.0f;

    const auto lifted = floor * smoothstep (amount / 0.1f < 1.0f ? amount / 0.1f : 1.0f);
    const auto a = amount > lifted ? amount : lifted;
    return a < cap ? a : cap;
}

// Keeps the delay feedback path within ±1.25. A non-finite sample is dropped, so it cannot
// circulate in the line.
inline float limitFeedback (float z) noexcept
{
    const auto magnitude = std::abs (z);

    if (magnitude <= 0.98f)
        return z;
    if (! std::isfinite (z))
        return 0.0f;

    const auto limited = 0.98f + 0.27f * kernels::fastTanh ((magnitude - 0.98f) / 0.27f);
    return z < 0.0f ? -limited : limited;
}

// The left delay time in samples before smoothing.
inline float delayTimeTargetSamples (bool delayEnabled, float delayTime, float spaceE, int delayType, float sampleRate) noexcept
{
    auto seconds = delayEnabled ? delayTime : 0.34f + 0.22f * spaceE;

    if (delayType == 1)
        seconds *= 0.75f;
    else if (delayType >= 2)
        seconds *= 1.333333f;

    return clamp (seconds * sampleRate, 1.0f, 383999.0f);
}

// The right line's delay as a multiple of the left one's.
inline float rightDelayFactor (int delayType, float widthE) noexcept { return 0.94f + (delayType >= 2 ? 0.2f : 0.12f) * widthE; }
} // namespace halvane::fx
