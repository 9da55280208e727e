/*
 * Opens the plug-in's editor in a real Win32 window and checks that showing, resizing and closing
 * it works and leaves parameters and saved state as the host set them. checkEditor drives it: it
 * activates the component, sends host values, takes a snapshot, has showInWindow attach, play,
 * measure and remove the view, then takes a second snapshot to compare. EditRecorder and PlugFrame
 * stand in for the host's callbacks, and AudioBlocks carries notes and parameter changes to the
 * processor. Everything runs on one thread, so playFor must both process blocks and pump messages,
 * or the editor would never paint.
 */
#include "editor_smoke.h"

#include "smoke_support.h"

#include <windows.h>

#include "pluginterfaces/gui/iplugview.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// The view interfaces' ids are defined by no source file the loader borrows from the SDK.
namespace Steinberg
{
// PlugFrame::queryInterface reads IPlugFrame::iid, so without a definition here the program would
// not link.
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
} // namespace Steinberg

using namespace Steinberg;
using namespace smoke;

namespace
{
// The limits in sizeCases are worked out from these numbers, 1180 * 0.75 = 885 and 772 * 2 = 1544
// for instance, so a new design size needs that table changed as well.
constexpr int designWidth = 1180, designHeight = 772;
// Away from every control's starting value (mostly 0.5), so a control that writes its own shows.
constexpr Vst::ParamValue hostValue = 0.3;
// showInWindow starts this note and checkEditor releases it after the view is gone; both must use
// the same pitch or the note would be left sounding.
constexpr int16 notePitch = 57;
// Limits only how many lines each listing prints. The counts behind the checks still cover every
// difference.
constexpr int maxListed = 40;

std::string sizeText (int width, int height) { return std::to_string (width) + " x " + std::to_string (height); }
std::string sizeText (const ViewRect& r) { return sizeText (r.getWidth(), r.getHeight()); }

std::string valueText (double v)
{
    char text[32];
    // Six significant digits are for reading only: two values that differ further down print
    // alike, though the comparisons elsewhere use the full doubles. The longest result, such as
    // -1.23457e-308, fits easily into the 32 characters.
    std::snprintf (text, sizeof (text), "%.6g", v);
    return text;
}

//==============================================================================
// Records what the plug-in tells the host about parameters: a host turns these into automation
// and into changes of the saved project.
struct EditRecorder final : public StaticObject<Vst::IComponentHandler>
{
    struct Edit
    {
        // Points at a string literal passed by the callbacks below, so it stays valid without a
        // copy.
        const char* kind;
        Vst::ParamID id;
        Vst::ParamValue value;
    };

    std::vector<Edit> edits;
    // Counted apart from the edits because a restart request is only reported at the end and does
    // not fail the run.
    int restarts = 0;

    // Beginning and ending a gesture carry no value, so 0.0 fills the field. Both are recorded
    // because even an empty gesture counts as telling the host of a change.
    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return add ("beginEdit", id, 0.0); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue v) override { return add ("performEdit", id, v); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return add ("endEdit", id, 0.0); }

    tresult PLUGIN_API restartComponent (int32) override
    {
        ++restarts;
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // The macro returns from the function when the id matches, so the lines after both macros
        // run only for an unknown interface, which must get a null pointer along with the failure
        // code.
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IComponentHandler)
        QUERY_INTERFACE (iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }

private:
    tresult add (const char* kind, Vst::ParamID id, Vst::ParamValue v)
    {
        edits.push_back ({ kind, id, v });
        return kResultOk;
    }
};

//==============================================================================
LRESULT CALLBACK hostWindowProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW (hwnd, message, wParam, lParam);
}

SIZE clientSize (HWND hwnd)
{
    // Stays all zero if the call fails, for example on a null handle, so a missing window measures
    // 0 x 0 and fails any size comparison.
    RECT r {};
    GetClientRect (hwnd, &r);
    return { r.right - r.left, r.bottom - r.top };
}

// A top-level window of the loader's own whose client area holds the view.
class HostWindow
{
public:
    HostWindow (int width, int height)
    {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof (windowClass);
        windowClass.lpfnWndProc = hostWindowProc;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH> (GetStockObject (BLACK_BRUSH));
        windowClass.lpszClassName = className;
        // Remembered so that the destructor unregisters only what this object registered. If
        // registration fails, creating the window normally fails too and the error is kept below.
        registered = RegisterClassExW (&windowClass) != 0;

        // The size asked for is that of the client area, while CreateWindowExW expects the size
        // including borders and title bar.
        const auto outer = outerSize (width, height);
        hwnd = CreateWindowExW (0, className, L"Halvane smoke loader", style, CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy, nullptr,
                                nullptr, windowClass.hInstance, nullptr);

        if (hwnd == nullptr)
        {
            // Read straight after the failure, before another API call can overwrite the thread's
            // last error. A constructor cannot return a result, so callers test handle() for null
            // and then ask error().
            creationError = GetLastError();
            return;
        }

        ShowWindow (hwnd, SW_SHOWNORMAL);
        UpdateWindow (hwnd);
    }

    ~HostWindow()
    {
        // The window has to go before its class: Windows refuses to unregister a class that still
        // has a window.
        if (hwnd != nullptr)
            DestroyWindow (hwnd);

        if (registered)
            UnregisterClassW (className, GetModuleHandleW (nullptr));
    }

    // A copy would destroy the same window and unregister the same class a second time.
    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    HWND handle() const { return hwnd; }
    DWORD error() const { return creationError; }

    // The plug-in's own window inside ours.
    HWND viewWindow() const { return GetWindow (hwnd, GW_CHILD); }

    bool setClientSize (int width, int height)
    {
        const auto outer = outerSize (width, height);
        // SWP_NOMOVE makes the two zero coordinates meaningless, so the window keeps its place,
        // and the other flags keep its stacking order and activation.
        return SetWindowPos (hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
    }

private:
    static constexpr const wchar_t* className = L"HalvaneSmokeLoaderWindow";
    // The same style is used to create the window and to compute its outer size. If the two
    // differed, the client area would miss the requested size. WS_CLIPCHILDREN keeps the host's
    // black background from being drawn over the plug-in's child window.
    static constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

    static SIZE outerSize (int width, int height)
    {
        // The call grows the rectangle outwards around the client area, so left and top usually
        // turn negative and the outer size must be taken as a difference.
        RECT r { 0, 0, width, height };
        AdjustWindowRectEx (&r, style, FALSE, 0);
        return { r.right - r.left, r.bottom - r.top };
    }

    HWND hwnd = nullptr;
    DWORD creationError = 0;
    bool registered = false;
};

// The host's side of resizing: the window first, then the view is told its new size.
struct PlugFrame final : public StaticObject<IPlugFrame>
{
    explicit PlugFrame (HostWindow& w) : window (w) {}

    // Shared by both directions of resizing: resizeView calls it when the view asks, checkResizing
    // when the host decides. Only the first counts as a request. The size the window really got is
    // measured later by checkViewAndWindowSize.
    tresult resize (IPlugView& view, ViewRect& newSize)
    {
        window.setClientSize (newSize.getWidth(), newSize.getHeight());
        return view.onSize (&newSize);
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;

        ++requests;
        return resize (*view, *newSize);
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, IPlugFrame)
        QUERY_INTERFACE (iid, obj, IPlugFrame::iid, IPlugFrame)
        *obj = nullptr;
        return kNoInterface;
    }

    // A reference, so the window must outlive the frame; showInWindow declares the window first
    // for that reason.
    HostWindow& window;
    int requests = 0;
};

//==============================================================================
// JUCE on Windows runs its timers, repaints and asynchronous updates as messages to the thread
// that created it, here the host's: they only happen while the host pumps them.
void pumpMessages()
{
    MSG message;

    // Takes messages until the queue is empty and never waits, so it can run between audio blocks.
    // The null window handle includes messages for the plug-in's windows and those posted to the
    // thread itself.
    while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}

// Blocks at the audio rate for about `milliseconds`, the thread's messages pumped between them.
void playFor (int milliseconds, AudioBlocks& blocks, OutputStats& stats)
{
    using clock = std::chrono::steady_clock;
    const auto blockTime = std::chrono::duration<double> (blockSize / sampleRate);
    const auto start = clock::now();

    // Counts blocks rather than elapsed time, so the amount of audio is the same on a slow
    // machine. If a block lasted 10 ms, 250 ms would give 25 blocks, n = 0 to 24.
    for (int n = 0; (n * blockTime).count() * 1000.0 < milliseconds; ++n)
    {
        blocks.process (stats);
        pumpMessages();

        // Each deadline is measured from the start, not from the previous block, so small delays
        // do not add up. After a late block the next ones follow without waiting until they have
        // caught up.
        const auto due = start + std::chrono::duration_cast<clock::duration> ((n + 1) * blockTime);

        for (auto now = clock::now(); now < due; now = clock::now())
        {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (due - now).count();
            // Waits for a message or for the time left, whichever comes first; a message ends the
            // wait early, so the loop looks at the clock again. The remainder is cut to whole
            // milliseconds, so 0.4 ms becomes 0 and is raised to 1 to avoid spinning.
            MsgWaitForMultipleObjects (0, nullptr, FALSE, (DWORD) std::max<long long> (1, wait), QS_ALLINPUT);
            pumpMessages();
        }
    }
}

//==============================================================================
// Distinct colours in a window's client area, read back through GDI: a window nothing painted
// into holds one.
int distinctColours (HWND hwnd)
{
    const auto size = clientSize (hwnd);

    // A minimised or missing window has no area to read, and a bitmap of no size could not be
    // created.
    if (size.cx <= 0 || size.cy <= 0)
        return 0;

    BITMAPINFO bitmapInfo {};
    bitmapInfo.bmiHeader.biSize = sizeof (bitmapInfo.bmiHeader);
    bitmapInfo.bmiHeader.biWidth = size.cx;
    bitmapInfo.bmiHeader.biHeight = -size.cy; // top-down
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    bitmapInfo.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HDC windowDC = GetDC (hwnd);
    HDC memoryDC = CreateCompatibleDC (windowDC);
    HBITMAP bitmap = CreateDIBSection (windowDC, &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<std::uint32_t> pixels;

    if (bitmap != nullptr && bits != nullptr)
    {
        const auto previous = SelectObject (memoryDC, bitmap);

        if (BitBlt (memoryDC, 0, 0, size.cx, size.cy, windowDC, 0, 0, SRCCOPY))
        {
            const auto* p = static_cast<const std::uint32_t*> (bits);
            // At 32 bits per pixel the rows have no padding, so the image is one run of width *
            // height values. It is copied because the bits belong to the bitmap and vanish when
            // that is deleted.
            pixels.assign (p, p + (size_t) size.cx * (size_t) size.cy);
        }

        // A bitmap cannot be deleted while it is selected into a device context, so the previous
        // one goes back first.
        SelectObject (memoryDC, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (memoryDC);
    ReleaseDC (hwnd, windowDC);

    // The top byte of a 32-bit BI_RGB pixel is unused; left in, it could make equal colours count
    // as different.
    for (auto& pixel : pixels)
        pixel &= 0xffffffu;

    // std::unique only drops neighbours that are equal, so the pixels must be sorted first. If the
    // copy failed the vector is empty and the result is 0.
    std::sort (pixels.begin(), pixels.end());
    return (int) (std::unique (pixels.begin(), pixels.end()) - pixels.begin());
}

//==============================================================================
struct Parameters
{
    std::vector<Vst::ParameterInfo> infos;

    explicit Parameters (Vst::IEditController& controller)
    {
        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            Vst::ParameterInfo p {};

            // A parameter whose description cannot be read is left out, so infos may be shorter
            // than the controller's count. Its order is fixed from here on, and the snapshots
            // depend on it.
            if (controller.getParameterInfo (i, p) == kResultOk)
                infos.push_back (p);
        }
    }

    // The plug-in's own: not JUCE's Bypass, not the MIDI controllers it emulates with parameters.
    static bool isOwn (const Vst::ParameterInfo& p)
    {
        return (p.flags & Vst::ParameterInfo::kCanAutomate) != 0 && (p.flags & Vst::ParameterInfo::kIsBypass) == 0;
    }

    std::string name (Vst::ParamID id) const
    {
        for (const auto& p : infos)
            if (p.id == id)
                return quoted (toUtf8 (p.title));

        // Reports may name an id that is not in the list, so there is a readable fallback instead
        // of a failure.
        return "id " + std::to_string (id);
    }
};

// The values carry no ids. Two snapshots can be compared index by index only if both were taken
// with the same Parameters object.
struct Snapshot
{
    std::vector<Vst::ParamValue> values; // the controller's, in the order of Parameters::infos
    bool haveState = false;
    std::vector<char> state; // the processor's, as a host saves it in a project
};

Snapshot takeSnapshot (Vst::IComponent& component, Vst::IEditController& controller, const Parameters& parameters)
{
    Snapshot s;

    for (const auto& p : parameters.infos)
        s.values.push_back (controller.getParamNormalized (p.id));

    MemoryStream stream;
    // An empty state counts as none, because two empty states would compare equal and prove
    // nothing. The test has to come before the next line moves the data out of the stream.
    s.haveState = component.getState (&stream) == kResultOk && ! stream.data.empty();
    s.state = std::move (stream.data);
    return s;
}

// Every own parameter but the switches to hostValue, through both halves as a host does: the
// controller for its display, the processor in the next block.
int setHostValues (Vst::IEditController& controller, const Parameters& parameters, AudioBlocks& blocks)
{
    int count = 0;

    for (const auto& p : parameters.infos)
    {
        // A step count of 1 marks a two-state switch, which could not hold 0.3.
        // checkHostValuesTook uses the same condition, and the two must stay alike for the counts
        // to match.
        if (Parameters::isOwn (p) && p.stepCount != 1)
        {
            controller.setParamNormalized (p.id, hostValue);
            blocks.setParameter (p.id, hostValue);
            ++count;
        }
    }

    return count;
}

// Guards the later comparison: had the host's values never arrived, finding them unchanged after
// the view would mean nothing.
void checkHostValuesTook (int set, const Snapshot& before, const Snapshot& after, const Parameters& parameters)
{
    int held = 0;

    for (size_t i = 0; i < parameters.infos.size(); ++i)
        if (Parameters::isOwn (parameters.infos[i]) && parameters.infos[i].stepCount != 1 && after.values[i] == hostValue)
            ++held;

    // Without set > 0, a plug-in with no matching parameter would pass as 0 of 0. The comparison
    // with hostValue is exact, so a value that was rounded counts as not held.
    check (set > 0 && held == set, "the controller holds the host's value " + valueText (hostValue) + " for every non-switch parameter",
           std::to_string (held) + " of " + std::to_string (set));
    check (after.haveState && after.state != before.state, "the host's values reached the processor's saved state");
}

//==============================================================================
// The APVTS-style <PARAM id="..." value="..."/> entries of a saved state, for naming what changed.
std::map<std::string, std::string> stateParameterValues (const std::vector<char>& state)
{
    // Built from the whole range, so zero bytes in a binary header do not cut the text short.
    const std::string text (state.begin(), state.end());
    const std::string tag = "<PARAM id=\"", valueKey = "value=\"";
    std::map<std::string, std::string> values;

    for (auto pos = text.find (tag); pos != std::string::npos; pos = text.find (tag, pos + 1))
    {
        const auto idStart = pos + tag.size();
        const auto idEnd = text.find ('"', idStart);
        const auto tagEnd = text.find ('>', idStart);
        const auto valuePos = text.find (valueKey, idStart);

        // An entry is skipped if its value attribute is absent or lies beyond the closing bracket,
        // as it would then belong to a later element.
        if (idEnd == std::string::npos || valuePos == std::string::npos || valuePos > tagEnd)
            continue;

        const auto valueStart = valuePos + valueKey.size();
        values[text.substr (idStart, idEnd - idStart)] = text.substr (valueStart, text.find ('"', valueStart) - valueStart);
    }

    return values;
}

// Only explains a difference that checkUnchanged has already found. It walks the entries of the
// earlier state, so one that disappeared shows as "(missing)", while one that is new shows only in
// the sizes and the first differing byte.
void listStateDifferences (const std::vector<char>& before, const std::vector<char>& after)
{
    const auto a = stateParameterValues (before), b = stateParameterValues (after);
    int differing = 0;

    for (const auto& [id, value] : a)
    {
        const auto it = b.find (id);
        const auto now = it == b.end() ? std::string ("(missing)") : it->second;

        // The count is raised only when the values differ, since && stops early, and it goes on
        // past the limit so that the closing line can tell how many were left out. With 45
        // differences, 40 are listed and 5 more announced.
        if (now != value && ++differing <= maxListed)
            info ("state changed: " + id + " " + value + " -> " + now);
    }

    if (differing > maxListed)
        info ("... and " + std::to_string (differing - maxListed) + " more in the state");

    // The form with both end iterators stops at the shorter state, so states of different lengths
    // can be compared. If one is the beginning of the other, the position is the shorter length.
    const auto mismatch = std::mismatch (before.begin(), before.end(), after.begin(), after.end());
    info ("state: " + std::to_string (before.size()) + " -> " + std::to_string (after.size()) + " bytes, first difference at byte "
          + std::to_string (mismatch.first - before.begin()) + ", " + std::to_string (differing) + " parameter entries differ");
}

void checkUnchanged (const Snapshot& before, const Snapshot& after, const Parameters& parameters)
{
    int changed = 0;

    for (size_t i = 0; i < parameters.infos.size(); ++i)
    {
        if (after.values[i] != before.values[i] && ++changed <= maxListed)
            info ("changed: " + parameters.name (parameters.infos[i].id) + " " + valueText (before.values[i]) + " -> "
                  + valueText (after.values[i]));
    }

    if (changed > maxListed)
        info ("... and " + std::to_string (changed - maxListed) + " more");

    check (changed == 0, "every one of the controller's " + std::to_string (parameters.infos.size()) + " parameters is as before the view",
           std::to_string (changed) + " changed");

    // The controller and the processor keep their values separately, so a view could disturb one
    // and not the other. Requiring haveState stops a failed save from passing.
    const bool sameState = after.haveState && after.state == before.state;

    if (! sameState)
        listStateDifferences (before.state, after.state);

    check (sameState, "the processor's saved state is byte for byte as before the view", std::to_string (after.state.size()) + " bytes");
}

// Covers the two ways a change can reach the host: calls to the component handler and output
// parameter changes from processing. checkEditor clears both lists before creating the view, so
// whatever is found here came later.
void checkNothingReported (const EditRecorder& recorder, const AudioBlocks& blocks, const Parameters& parameters)
{
    const auto edits = recorder.edits.size(), outputChanges = blocks.reportedChanges.size();

    for (size_t i = 0; i < edits && i < (size_t) maxListed; ++i)
        info ("host told: " + std::string (recorder.edits[i].kind) + " " + parameters.name (recorder.edits[i].id) + " "
              + valueText (recorder.edits[i].value));

    for (size_t i = 0; i < outputChanges && i < (size_t) maxListed; ++i)
        info ("output parameter change: " + parameters.name (blocks.reportedChanges[i].first) + " "
              + valueText (blocks.reportedChanges[i].second));

    check (edits == 0 && outputChanges == 0, "the plug-in told the host of no parameter change while the view existed",
           std::to_string (edits) + " edits, " + std::to_string (outputChanges) + " output parameter changes");
}

//==============================================================================
void checkViewAndWindowSize (IPlugView& view, HostWindow& window, int width, int height, const std::string& when)
{
    ViewRect size {};
    const auto result = view.getSize (&size);
    const auto host = clientSize (window.handle());
    const auto plugin = clientSize (window.viewWindow());

    // All three sizes must agree, because each can go wrong alone: the view may report a size its
    // window never took, or the host's window may not have followed.
    check (result == kResultTrue && size.getWidth() == width && size.getHeight() == height && host.cx == width && host.cy == height
               && plugin.cx == width && plugin.cy == height,
           when + ": the view, the window and the plug-in's window are " + sizeText (width, height),
           "view " + sizeText (size) + ", window " + sizeText (host.cx, host.cy) + ", plug-in's window " + sizeText (plugin.cx, plugin.cy));
}

void checkPainted (HostWindow& window)
{
    const auto viewWindow = window.viewWindow();

    if (! check (viewWindow != nullptr && IsWindowVisible (viewWindow), "the plug-in put a visible window of its own into the loader's"))
        return;

    const auto colours = distinctColours (viewWindow);
    // An unpainted window holds a single colour and a plain fill hardly more, so passing 100 takes
    // real drawing with shading or smoothed text.
    check (colours > 100, "the editor painted its window", std::to_string (colours) + " distinct colours");
}

// For the last case in the table, a height of 700 gives a width of 700 * 1180 / 772 = 1069.9,
// rounded to 1070. In the second, a width of 1400 gives a height of 915.9, rounded to 916.
struct SizeCase
{
    const char* what;
    int width, height;                 // asked for, as a user dragging the window's corner
    int expectedWidth, expectedHeight; // what the view allows
    bool apply;                        // resize to it
};

// The editor keeps its design's aspect ratio between three quarters and twice its design size.
const SizeCase sizeCases[] = {
    { "the smallest size", 885, 579, 885, 579, true },       // three quarters
    { "a larger size", 1400, 916, 1400, 916, true },         // the ratio rounded to whole pixels
    { "below the limits", 300, 200, 885, 579, false },       // raised to the smallest
    { "above the limits", 5000, 4000, 2360, 1544, false },   // lowered to the largest
    { "off the aspect ratio", 1400, 700, 1070, 700, false }, // the width follows the height
};

void checkResizing (IPlugView& view, PlugFrame& frame, AudioBlocks& blocks, OutputStats& stats)
{
    check (view.canResize() == kResultTrue, "the view can be resized");

    for (const auto& c : sizeCases)
    {
        ViewRect r { 0, 0, c.width, c.height };
        // The rectangle is both input and output: the view overwrites it with the nearest size it
        // allows, and that corrected size is what the resize below uses.
        const auto result = view.checkSizeConstraint (&r);
        check (result == kResultTrue && r.getWidth() == c.expectedWidth && r.getHeight() == c.expectedHeight,
               std::string ("size constraint, ") + c.what + ": " + sizeText (c.width, c.height) + " -> "
                   + sizeText (c.expectedWidth, c.expectedHeight),
               resultToString (result) + ", " + sizeText (r));

        if (! c.apply)
            continue;

        check (frame.resize (view, r) == kResultTrue, std::string ("resize to ") + c.what + " " + sizeText (r));
        // Gives the editor time to lay itself out and repaint at the new size, with audio running,
        // before anything is measured.
        playFor (250, blocks, stats);
        checkViewAndWindowSize (view, frame.window, c.expectedWidth, c.expectedHeight, std::string ("at ") + c.what);
    }
}

// Attaches the view to a window of the loader's own, plays a note for a second while it paints,
// resizes it and takes it out of the window again.
void showInWindow (IPlugView& view, AudioBlocks& blocks, OutputStats& stats)
{
    ViewRect size {};
    const auto sizeResult = view.getSize (&size);
    check (sizeResult == kResultTrue && size.getWidth() == designWidth && size.getHeight() == designHeight,
           "the view's size is " + sizeText (designWidth, designHeight), resultToString (sizeResult) + ", " + sizeText (size));

    HostWindow window (designWidth, designHeight);

    const auto windowDetail = window.handle() != nullptr ? std::string() : "error " + std::to_string ((unsigned long) window.error());

    if (! check (window.handle() != nullptr, "create the loader's window", windowDetail))
        return;

    PlugFrame frame (window);
    // The frame is handed over before attaching, so a view that asks for another size while it is
    // being attached already has someone to ask.
    check (view.setFrame (&frame) == kResultTrue, "the view takes the host's frame");

    if (check (view.attached (window.handle(), kPlatformTypeHWND) == kResultTrue, "attach the view to the window as an HWND"))
    {
        blocks.noteOn (notePitch);
        playFor (1000, blocks, stats);
        checkViewAndWindowSize (view, window, designWidth, designHeight, "attached");
        checkPainted (window);
        checkResizing (view, frame, blocks, stats);
        // Must happen while the loader's window still exists, since destroying a parent window
        // destroys its children under the plug-in. The check after it confirms that no child
        // window stayed behind.
        check (view.removed() == kResultTrue, "take the view out of the window (removed)");
        check (window.viewWindow() == nullptr, "the plug-in's window went with it");
    }

    // The frame lives on this function's stack and the view outlives the call, so the view must
    // let go of the pointer before returning. This also runs when attaching failed.
    view.setFrame (nullptr);
    info ("the view asked the frame for " + std::to_string (frame.requests) + " resizes");
}

// Unfinished or non-finite output always fails. Silence fails too unless silenceAllowed() permits
// it, and then only a warning is printed.
void checkAudioWhileShown (const OutputStats& stats)
{
    info ("while the view was shown: " + stats.describe());
    check (stats.allProcessed && stats.allFinite, "output is finite and fully written while the view is shown");

    if (stats.peak > audibleThreshold)
        check (true, "the note is audible while the view is shown", stats.describe());
    else if (silenceAllowed())
        info ("WARNING: silent while the view is shown (allowed by HALVANE_SMOKE_ALLOW_SILENCE=1)");
    else
        check (false, "the note is audible while the view is shown", stats.describe());
}
} // namespace

//==============================================================================
void checkEditor (Vst::IComponent& component, Vst::IAudioProcessor& processor, Vst::IEditController& controller)
{
    // Any non-empty value skips the whole part, and the value itself is printed as the reason.
    if (const char* reason = std::getenv ("HALVANE_SMOKE_NO_EDITOR"); reason != nullptr && *reason != 0)
    {
        skip ("the editor in a window", reason);
        return;
    }

    const auto started = std::chrono::steady_clock::now();

    if (! check (component.setActive (true) == kResultOk, "setActive(true) for the editor"))
        return;

    processor.setProcessing (true);

    EditRecorder recorder;
    // Registered before the first parameter is touched. The recorder is a local object, so it is
    // taken off again before this function ends.
    controller.setComponentHandler (&recorder);

    const Parameters parameters (controller);
    AudioBlocks blocks (processor);
    OutputStats settling, shown, afterwards;

    const auto initial = takeSnapshot (component, controller, parameters);
    const auto set = setHostValues (controller, parameters, blocks);
    // The values sent to the processor travel with the audio blocks, so some must be played before
    // the snapshot can contain them. Pumping messages meanwhile lets delayed updates settle too.
    playFor (300, blocks, settling);
    const auto before = takeSnapshot (component, controller, parameters);
    checkHostValuesTook (set, initial, before, parameters);

    // Drops whatever was reported in answer to the host's own values; only what happens from the
    // creation of the view onwards is judged.
    recorder.edits.clear();
    blocks.reportedChanges.clear();

    Ptr<IPlugView> view;
    view.p = controller.createView (Vst::ViewType::kEditor);

    if (check ((bool) view, "the controller creates the view \"editor\""))
    {
        check (view->isPlatformTypeSupported (kPlatformTypeHWND) == kResultTrue, "the view supports HWND");
        showInWindow (*view.p, blocks, shown);
        // Released before the last snapshot, so changes made while the editor is being destroyed
        // are caught as well.
        view.reset();
    }

    blocks.noteOff (notePitch);
    // Besides letting the note fade, this pumps the messages that closing the view may have left
    // behind, so late updates land before the final comparison.
    playFor (300, blocks, afterwards);

    checkAudioWhileShown (shown);
    check (settling.allFinite && afterwards.allFinite && afterwards.allProcessed, "output is finite before and after the view",
           afterwards.describe());

    checkUnchanged (before, takeSnapshot (component, controller, parameters), parameters);
    checkNothingReported (recorder, blocks, parameters);
    info ("restartComponent calls: " + std::to_string (recorder.restarts));

    controller.setComponentHandler (nullptr);
    // Shutting down mirrors the start: processing stops before the component is made inactive.
    processor.setProcessing (false);
    check (component.setActive (false) == kResultOk, "setActive(false) after the editor");

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    info ("the editor part took " + valueText (seconds) + " s");
}
