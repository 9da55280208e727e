/*
 * Prints and counts check results, and plays the host's part towards a plug-in with an event list,
 * parameter queues, a memory stream and rendered audio blocks. Notes and parameter changes are
 * queued first and reach the plug-in with the next AudioBlocks::process() call, which then empties
 * the queues, so each one is delivered once. That call also collects what the plug-in reported
 * back and folds the block's samples into the caller's OutputStats, so one such object can
 * describe a whole run. The pass and fail counters are shared by the whole program.
 */
#include "smoke_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace smoke
{
namespace
{
// Plain ints without a lock: check() must not run on two threads at once.
int passed = 0;
int failed = 0;
} // namespace

bool check (bool ok, const std::string& what, const std::string& detail)
{
    std::printf ("%s %s%s%s\n", ok ? "PASS" : "FAIL", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    // Flushed line by line, so that a crash inside the plug-in does not swallow the results
    // printed before it.
    std::fflush (stdout);
    // The conditional yields the chosen counter itself, not a copy, so the increment lands in it.
    ++(ok ? passed : failed);
    return ok;
}

// Counted by the scripts from these lines; a skip is neither a pass nor a failure.
void skip (const std::string& what, const std::string& reason)
{
    std::printf ("SKIP %s: %s\n", what.c_str(), reason.c_str());
    std::fflush (stdout);
}

void info (const std::string& text)
{
    // Five spaces, the width of "PASS ", line the text up with the check names.
    std::printf ("     %s\n", text.c_str());
    std::fflush (stdout);
}

int passedCount() { return passed; }
int failedCount() { return failed; }

bool silenceAllowed()
{
    const char* v = std::getenv ("HALVANE_SMOKE_ALLOW_SILENCE");
    // Only the exact text "1" counts: unset, "0" and "true" all keep silence a failure.
    return v != nullptr && std::strcmp (v, "1") == 0;
}

std::string quoted (const std::string& s) { return "\"" + s + "\""; }

// Reads 16-bit units up to the terminator; a null pointer gives an empty string.
std::string toUtf8 (const Vst::TChar* text)
{
    std::string out;

    for (; text != nullptr && *text != 0; ++text)
    {
        const auto c = (unsigned) (std::uint16_t) *text;

        if (c < 0x80)
        {
            out += (char) c;
        }
        else if (c < 0x800)
        {
            // Two bytes carry 5 + 6 bits: 0xe9 becomes 0xc3 0xa9.
            out += (char) (0xc0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3f));
        }
        else // the names checked here are plain text: surrogate pairs are not joined
        {
            // Three bytes carry 4 + 6 + 6 bits, enough for every 16-bit unit: 0x20ac becomes 0xe2
            // 0x82 0xac.
            out += (char) (0xe0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
    }

    return out;
}

std::string resultToString (tresult r) { return "result " + std::to_string ((long) r); }

//==============================================================================
tresult PLUGIN_API EventList::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0 || index >= (int32) events.size())
        return kInvalidArgument;

    e = events[(size_t) index];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent (Vst::Event& e)
{
    events.push_back (e);
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface (const TUID iid, void** obj)
{
    // The macro returns from the method on a match, so the lines after the two macros run only for
    // an unknown interface.
    QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IEventList)
    QUERY_INTERFACE (iid, obj, Vst::IEventList::iid, Vst::IEventList)
    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // Negative after a seek past the end, which the clamp below turns into a read of nothing. With
    // 10 bytes stored and the position at 8, a request for 4 copies 2 and still succeeds; the
    // count tells the caller.
    const auto available = (int64) data.size() - position;
    const auto n = (int32) std::max<int64> (0, std::min<int64> (numBytes, available));

    if (n > 0)
        std::memcpy (buffer, data.data() + position, (size_t) n);

    position += n;

    if (numBytesRead != nullptr)
        *numBytesRead = n;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;

    // Grows the stream only when the write passes its end; overwriting inside it does not shorten
    // it. Writing 4 bytes at position 12 of a 10-byte stream makes it 16 long, with bytes 10 and
    // 11 zero.
    if ((size_t) (position + numBytes) > data.size())
        data.resize ((size_t) (position + numBytes));

    std::memcpy (data.data() + position, buffer, (size_t) numBytes);
    position += numBytes;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    // Any mode other than set and current counts from the end. Only a negative target is refused;
    // one past the end is kept.
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.size();
    const auto target = base + pos;

    if (target < 0)
        return kInvalidArgument;

    position = target;

    if (result != nullptr)
        *result = position;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::queryInterface (const TUID iid, void** obj)
{
    QUERY_INTERFACE (iid, obj, FUnknown::iid, IBStream)
    QUERY_INTERFACE (iid, obj, IBStream::iid, IBStream)
    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API ParamValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= (int32) points.size())
        return kInvalidArgument;

    sampleOffset = points[(size_t) index].first;
    value = points[(size_t) index].second;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    index = (int32) points.size();
    // Points stay in the order they were added; nothing sorts them by sample offset.
    points.emplace_back (sampleOffset, value);
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface (const TUID iid, void** obj)
{
    QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IParamValueQueue)
    QUERY_INTERFACE (iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // One queue per parameter: a second change to the same ID joins the queue that exists.
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i].id == id)
        {
            index = (int32) i;
            return &queues[i];
        }
    }

    index = (int32) queues.size();
    queues.emplace_back();
    queues.back().id = id;
    return &queues.back();
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** obj)
{
    QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IParameterChanges)
    QUERY_INTERFACE (iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
std::string OutputStats::describe() const
{
    char text[128];
    // A peak of 0.5 prints as -6.0 dBFS; -999.0 stands in for silence, whose logarithm is not
    // finite.
    std::snprintf (text, sizeof (text), "%d blocks, peak %.6g (%.1f dBFS), first audible block %d", blocks, (double) peak,
                   peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -999.0, firstAudibleBlock);
    return text;
}

AudioBlocks::AudioBlocks (Vst::IAudioProcessor& p)
    : processor (p), left ((size_t) blockSize), right ((size_t) blockSize), channels { left.data(), right.data() }
{
    // The process data holds pointers to this object's own members and buffers, so a copied or
    // moved AudioBlocks would still point into the old one, and the vectors must not be resized.
    output.numChannels = 2;
    output.channelBuffers32 = channels;

    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid;
    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputEvents = &events;
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.processContext = &context;
}

void AudioBlocks::addNoteEvent (Vst::Event::EventTypes type, int16 pitch)
{
    Vst::Event e {};
    e.busIndex = 0;
    // Inside the block, about 1.3 ms after its start, so the plug-in has to honour the offset.
    e.sampleOffset = 64;
    e.flags = Vst::Event::kIsLive;
    e.type = type;

    // The two structs order their fields differently: velocity is fourth in a note-on and third in
    // a note-off. The -1 is the note ID, meaning none.
    if (type == Vst::Event::kNoteOnEvent)
        e.noteOn = { 0, pitch, 0.0f, 0.8f, 0, -1 };
    else
        e.noteOff = { 0, pitch, 0.0f, -1, 0.0f };

    events.events.push_back (e);
}

void AudioBlocks::noteOn (int16 pitch) { addNoteEvent (Vst::Event::kNoteOnEvent, pitch); }
void AudioBlocks::noteOff (int16 pitch) { addNoteEvent (Vst::Event::kNoteOffEvent, pitch); }

void AudioBlocks::setParameter (Vst::ParamID id, Vst::ParamValue value)
{
    int32 index = 0;
    inputChanges.addParameterData (id, index)->addPoint (0, value, index);
}

void AudioBlocks::process (OutputStats& stats)
{
    // A host does not clear output buffers: every sample must be written by the plug-in.
    std::fill (left.begin(), left.end(), std::numeric_limits<float>::quiet_NaN());
    // A NaN left in place fails the finite check below, so an unwritten sample is caught like a
    // badly computed one.
    std::fill (right.begin(), right.end(), std::numeric_limits<float>::quiet_NaN());
    output.silenceFlags = 0;

    if (processor.process (data) != kResultOk)
        stats.allProcessed = false;

    // Moves the transport on, so the block with index n starts at sample 512 * n.
    context.projectTimeSamples += blockSize;
    events.events.clear();
    inputChanges.queues.clear();

    for (auto& queue : outputChanges.queues)
        for (const auto& point : queue.points)
            reportedChanges.emplace_back (queue.id, point.second);

    outputChanges.queues.clear();

    for (const auto* channel : channels)
    {
        for (int s = 0; s < blockSize; ++s)
        {
            if (! std::isfinite (channel[s]))
                stats.allFinite = false;
            else
                stats.peak = std::max (stats.peak, std::abs (channel[s]));
        }
    }

    // The peak runs over all blocks so far, so the first crossing marks the block that caused it.
    // Counting from 0, sound that starts in the third block gives 2.
    if (stats.firstAudibleBlock < 0 && stats.peak > audibleThreshold)
        stats.firstAudibleBlock = stats.blocks;

    ++stats.blocks;
}
} // namespace smoke
