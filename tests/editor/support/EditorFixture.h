#pragma once

// A whole editor on a live processor, with file dialogs and alerts that tests answer themselves.
//
//   OpenEditor open;                          // editor at 1180 x 772, dialogs and alerts faked
//   auto& e = open.editor();
//   e.saveButton.triggerClick(); pumpMessages();
//   open.dialogs->answer (folder.getChildFile ("Mine"));
//   EXPECT_EQ (open.alerts->failures.size(), 0u);

#include "editor/PluginEditor.h"
#include "editor/support/EditorHarness.h"

#include <memory>
#include <vector>

namespace halvane::test::editor
{
// File dialogs that stay open until the test answers them.
class FakeFileDialogs final : public halvane::editor::FileDialogs
{
public:
    struct Opened
    {
        halvane::editor::FileDialogRequest request;
        std::weak_ptr<halvane::editor::PendingFileDialog> dialog;
    };

    std::shared_ptr<halvane::editor::PendingFileDialog> open (const halvane::editor::FileDialogRequest& request,
                                                              std::function<void (const juce::File&)> onResult) override;

    // Delivers the answer of the last dialog, as a real one would: only while its owner still holds it.
    // Returns false when no dialog is open any more.
    bool answer (const juce::File& file);
    bool cancel() { return answer (juce::File()); }

    bool lastDialogIsOpen() const;

    std::vector<Opened> opened;

private:
    struct Dialog;
};

class FakeUserAlerts final : public halvane::editor::UserAlerts
{
public:
    struct Failure
    {
        juce::String title, message;
    };

    void showFailure (const juce::String& title, const juce::String& message) override;
    void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                  std::function<void (bool)> onAnswer) override;

    // Answers the pending question.
    void answer (bool yes);

    std::vector<Failure> failures;
    std::vector<juce::String> questions;
    std::function<void (bool)> pendingAnswer;
};

// The user preset folder (favourites included) of the test run's home folder.
juce::File userPresetFolder();

// An editor on a fresh processor whose user library (user presets, favourites) starts empty, unless the
// test asks to keep what an earlier instance stored.
class OpenEditor
{
public:
    enum class UserLibrary
    {
        empty,
        kept
    };

    explicit OpenEditor (UserLibrary library = UserLibrary::empty);
    ~OpenEditor();

    HalvaneStrellAudioProcessorEditor& editor() noexcept { return *editorPointer; }
    HalvaneStrellAudioProcessor& processor() noexcept { return live.get(); }

    // Closes the editor as a host does; the fakes stay readable.
    void close();
    bool isOpen() const noexcept { return editorPointer != nullptr; }

private:
    bool libraryCleared;

public:
    LiveProcessor live;
    FakeFileDialogs* dialogs = nullptr;
    FakeUserAlerts* alerts = nullptr;

private:
    std::unique_ptr<HalvaneStrellAudioProcessorEditor> editorPointer;
    std::shared_ptr<FakeFileDialogs> keptDialogs;
    std::shared_ptr<FakeUserAlerts> keptAlerts;
};

// A click as a user makes it (JUCE delivers it asynchronously), delivered before returning.
void clickButton (juce::Button& button);

// Chooses a combo box item as a user does, running its change action at once.
void chooseItem (juce::ComboBox& box, int itemId);

// The component's visibility as the user sees it: visible itself and through all its parents up to the
// editor.
bool shownInEditor (const juce::Component& component, const juce::Component& editor);
} // namespace halvane::test::editor
