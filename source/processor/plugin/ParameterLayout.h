#pragma once

// The 282 host parameters, one table row each, and the matrix's source and target name lists.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace halvane
{
constexpr int numParameters = 282;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Sets a parameter on the user's behalf and tells the host exactly the value it then holds. A parameter
// snaps what it is given to its step; told the unsnapped value, a host would show and store a value the
// parameter never had.
void setParameterNotifyingHost (juce::RangedAudioParameter& parameter, float normalised);

// A parameter sent a value that is not a number keeps the value it held, but the framework has already
// handed the NaN to every listener (an open window, the host's edit controller). Such a parameter notes it
// here, on whichever thread the value came, and the teller then tells everyone the value kept.
class KeepsFiniteValue
{
public:
    virtual ~KeepsFiniteValue() = default;

    // Whether a value was kept since the last call; clears the note.
    bool takeKeptValueNote() noexcept { return kept.exchange (false, std::memory_order_acq_rel); }
    // Where to raise a flag for the teller as well; null for nowhere.
    void noteKeptValuesIn (std::atomic<bool>* anyKept) noexcept { anyKeptFlag.store (anyKept, std::memory_order_release); }

protected:
    // Lock-free: may run on the audio thread.
    void noteKeptValue() noexcept
    {
        kept.store (true, std::memory_order_release);

        if (auto* any = anyKeptFlag.load (std::memory_order_acquire))
            any->store (true, std::memory_order_release);
    }

private:
    std::atomic<bool> kept { false };
    std::atomic<std::atomic<bool>*> anyKeptFlag { nullptr };
};

// Tells the listeners and the host the value each parameter kept against a NaN, on the message thread and
// after the framework has passed the NaN on, as any other change of value is told.
class KeptValueTeller final : private juce::Timer
{
public:
    explicit KeptValueTeller (juce::AudioProcessor& processor);
    ~KeptValueTeller() override;

private:
    // A few times a second: a flag to look at when nothing was kept.
    void timerCallback() override;

    struct Guarded
    {
        juce::RangedAudioParameter* parameter;
        KeepsFiniteValue* keeper;
    };

    std::vector<Guarded> guarded;
    std::atomic<bool> anyKept { false };

    JUCE_DECLARE_NON_COPYABLE (KeptValueTeller)
};

// Stored in presets and host states by index: never reorder.
juce::StringArray getMatrixSourceNames();
juce::StringArray getMatrixTargetNames();
// The name of an index, the nearer end's for an index out of range.
juce::String getMatrixSourceName (int index);
juce::String getMatrixTargetName (int index);
} // namespace halvane
