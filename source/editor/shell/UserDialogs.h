#pragma once

// The editor's dialogs behind two small interfaces: file dialogs for saving and loading presets, and
// alerts that tell the user about a failure or ask before a file is replaced. The window's own versions
// wrap juce::FileChooser and juce::AlertWindow; tests install versions that answer by themselves.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace halvane::editor
{
struct FileDialogRequest
{
    juce::String title;
    juce::File initialFile; // the proposed file when saving, the folder to start in when loading
    juce::String pattern;
    int flags = 0; // juce::FileBrowserComponent flags
};

// An open dialog. Releasing the last owner closes it, and its result is then never delivered.
class PendingFileDialog
{
public:
    virtual ~PendingFileDialog() = default;
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // Opens a dialog; the choice, or juce::File() when cancelled, arrives later on the message thread
    // while the returned dialog is still owned.
    virtual std::shared_ptr<PendingFileDialog> open (const FileDialogRequest& request,
                                                     std::function<void (const juce::File&)> onResult) = 0;
};

class UserAlerts
{
public:
    virtual ~UserAlerts() = default;

    // Tells the user that something failed and why; returns at once.
    virtual void showFailure (const juce::String& title, const juce::String& message) = 0;

    // Asks whether to go ahead; the answer arrives later on the message thread, never after the alerts
    // object is gone.
    virtual void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                          std::function<void (bool)> onAnswer) = 0;
};

// The platform's file dialogs (juce::FileChooser, native where available).
std::unique_ptr<FileDialogs> makeSystemFileDialogs();

// Alert windows shown inside `host`, one at a time; they close with the host.
std::unique_ptr<UserAlerts> makeWindowAlerts (juce::Component& host);
} // namespace halvane::editor
