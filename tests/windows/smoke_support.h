// What the Windows smoke loader's checks share: the report lines, text helpers, and the objects a
// VST3 host hands to a plug-in (event and parameter lists, a memory stream, audio blocks).
#pragma once

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace smoke
{
using namespace Steinberg;

constexpr double sampleRate = 48000.0;
constexpr int32 blockSize = 512;
constexpr float audibleThreshold = 1.0e-4f;

//==============================================================================
// One line per check ("PASS ..." / "FAIL ..." / "SKIP ..."), counted for the summary line.
bool check (bool ok, const std::string& what, const std::string& detail = {});
void skip (const std::string& what, const std::string& reason);
void info (const std::string& text);
int passedCount();
int failedCount();

// HALVANE_SMOKE_ALLOW_SILENCE=1: "audible after a note-on" is a warning, not a failure.
bool silenceAllowed();

std::string quoted (const std::string& s);
std::string toUtf8 (const Vst::TChar* text);
std::string resultToString (tresult r);

//==============================================================================
// Host-side objects outlive the plug-in's use of them, so reference counting is not needed.
template <typename Interface>
struct StaticObject : public Interface
{
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// Releases a plug-in interface at scope exit.
template <typename T>
struct Ptr
{
    T* p = nullptr;

    Ptr() = default;
    Ptr (const Ptr&) = delete;
    Ptr& operator= (const Ptr&) = delete;
    ~Ptr() { reset(); }

    void reset()
    {
        if (p != nullptr)
            p->release();

        p = nullptr;
    }

    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    void** out()
    {
        reset();
        return reinterpret_cast<void**> (&p);
    }
};

template <typename T, typename From>
tresult queryInto (From* from, Ptr<T>& to)
{
    return from->queryInterface (T::iid, to.out());
}

struct EventList final : public StaticObject<Vst::IEventList>
{
    std::vector<Vst::Event> events;

    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override;
    tresult PLUGIN_API addEvent (Vst::Event& e) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
};

struct MemoryStream final : public StaticObject<IBStream>
{
    std::vector<char> data;
    int64 position = 0;

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override;
    tresult PLUGIN_API tell (int64* pos) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
};

struct ParamValueQueue final : public StaticObject<Vst::IParamValueQueue>
{
    Vst::ParamID id = 0;
    std::vector<std::pair<int32, Vst::ParamValue>> points;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
};

struct ParameterChanges final : public StaticObject<Vst::IParameterChanges>
{
    std::deque<ParamValueQueue> queues; // a deque: the queues handed out stay where they are

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
};

//==============================================================================
struct OutputStats
{
    int blocks = 0;
    bool allProcessed = true; // every process() call returned kResultOk
    bool allFinite = true;    // and wrote a finite value into every sample
    float peak = 0.0f;
    int firstAudibleBlock = -1;

    std::string describe() const;
};

// Stereo blocks of 512 samples at 48 kHz in a playing transport, as a host's audio thread sends them.
class AudioBlocks
{
public:
    explicit AudioBlocks (Vst::IAudioProcessor& processor);

    // Queued for the next block.
    void noteOn (int16 pitch);
    void noteOff (int16 pitch);
    void setParameter (Vst::ParamID id, Vst::ParamValue value);

    void process (OutputStats& stats);

    // What the plug-in reported through the output parameter changes since the last clear.
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> reportedChanges;

private:
    void addNoteEvent (Vst::Event::EventTypes type, int16 pitch);

    Vst::IAudioProcessor& processor;
    std::vector<float> left, right;
    float* channels[2];
    Vst::AudioBusBuffers output {};
    EventList events;
    ParameterChanges inputChanges, outputChanges;
    Vst::ProcessContext context {};
    Vst::ProcessData data;
};
} // namespace smoke
