#pragma once

// A voice envelope: attack, decay, sustain and release, stepped one sample at a time. Levels and rates are
// single precision and each rate is worked out in double from its time and the sample rate, the arithmetic
// of JUCE 7's juce::ADSR, so every sound keeps its exact samples whichever JUCE the plug-in is built with.
// The state is plain data, so a step across many envelopes at once can read and write it directly.

namespace halvane::kernels
{
// Times in seconds, sustain as a level. A time of zero or less skips its stage.
struct EnvelopeSettings
{
    float attack = 0.1f, decay = 0.1f, sustain = 1.0f, release = 0.1f;
};

enum class EnvelopeStage : int
{
    idle,
    attack,
    decay,
    sustain,
    release
};

struct Envelope
{
    EnvelopeStage stage = EnvelopeStage::idle;
    float level = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
    EnvelopeSettings settings;
    double sampleRate = 44100.0;

    Envelope() noexcept { recalculateRates(); }

    // The sample rate takes effect at the next setParameters.
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // New settings apply at once, mid-note too: a stage whose rate is gone, or a decay already at or
    // below the new sustain, moves on; a release goes on at the rate the new settings give it.
    void setParameters (const EnvelopeSettings& newSettings) noexcept
    {
        settings = newSettings;
        recalculateRates();
    }

    const EnvelopeSettings& getParameters() const noexcept { return settings; }
    bool isActive() const noexcept { return stage != EnvelopeStage::idle; }

    void reset() noexcept
    {
        level = 0.0f;
        stage = EnvelopeStage::idle;
    }

    // From the current level: a retrigger does not jump back to zero.
    void noteOn() noexcept
    {
        if (attackRate > 0.0f)
        {
            stage = EnvelopeStage::attack;
        }
        else if (decayRate > 0.0f)
        {
            level = 1.0f;
            stage = EnvelopeStage::decay;
        }
        else
        {
            level = settings.sustain;
            stage = EnvelopeStage::sustain;
        }
    }

    // The release falls from wherever the level is, reaching zero in the release time.
    void noteOff() noexcept
    {
        if (stage == EnvelopeStage::idle)
            return;

        if (settings.release > 0.0f)
        {
            releaseRate = (float) ((double) level / ((double) settings.release * sampleRate));
            stage = EnvelopeStage::release;
        }
        else
        {
            reset();
        }
    }

    float getNextSample() noexcept
    {
        switch (stage)
        {
            case EnvelopeStage::idle: return 0.0f;

            case EnvelopeStage::attack:
                level += attackRate;

                if (level >= 1.0f)
                {
                    level = 1.0f;
                    goToNextStage();
                }
                break;

            case EnvelopeStage::decay:
                level -= decayRate;

                if (level <= settings.sustain)
                {
                    level = settings.sustain;
                    goToNextStage();
                }
                break;

            case EnvelopeStage::sustain: level = settings.sustain; break;

            case EnvelopeStage::release:
                level -= releaseRate;

                if (level <= 0.0f)
                    goToNextStage();
                break;
        }

        return level;
    }

private:
    static float rateFor (float distance, float seconds, double sr) noexcept
    {
        return seconds > 0.0f ? (float) ((double) distance / ((double) seconds * sr)) : -1.0f;
    }

    void recalculateRates() noexcept
    {
        attackRate = rateFor (1.0f, settings.attack, sampleRate);
        decayRate = rateFor (1.0f - settings.sustain, settings.decay, sampleRate);
        releaseRate = rateFor (settings.sustain, settings.release, sampleRate);

        if ((stage == EnvelopeStage::attack && attackRate <= 0.0f)
            || (stage == EnvelopeStage::decay && (decayRate <= 0.0f || level <= settings.sustain))
            || (stage == EnvelopeStage::release && releaseRate <= 0.0f))
        {
            goToNextStage();
        }
    }

    void goToNextStage() noexcept
    {
        if (stage == EnvelopeStage::attack)
            stage = decayRate > 0.0f ? EnvelopeStage::decay : EnvelopeStage::sustain;
        else if (stage == EnvelopeStage::decay)
            stage = EnvelopeStage::sustain;
        else if (stage == EnvelopeStage::release)
            reset();
    }
};
} // namespace halvane::kernels
