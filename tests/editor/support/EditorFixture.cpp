#include "editor/support/EditorFixture.h"

namespace halvane::test::editor
{
struct FakeFileDialogs::Dialog final : public halvane::editor::PendingFileDialog
{
    std::function<void (const juce::File&)> onResult;
};

std::shared_ptr<halvane::editor::PendingFileDialog> FakeFileDialogs::open (const halvane::editor::FileDialogRequest& request,
                                                                           std::function<void (const juce::File&)> onResult)
{
    auto dialog = std::make_shared<Dialog>();
    dialog->onResult = std::move (onResult);
    opened.push_back ({ request, dialog });
    return dialog;
}

bool FakeFileDialogs::answer (const juce::File& file)
{
    if (opened.empty())
        return false;

    const auto dialog = std::static_pointer_cast<Dialog> (opened.back().dialog.lock());

    if (dialog == nullptr)
        return false;

    // Like juce::FileChooser: the callback runs while the dialog object is alive, and only once.
    auto callback = std::exchange (dialog->onResult, {});

    if (callback)
        callback (file);

    return true;
}

bool FakeFileDialogs::lastDialogIsOpen() const { return ! opened.empty() && ! opened.back().dialog.expired(); }

void FakeUserAlerts::showFailure (const juce::String& title, const juce::String& message) { failures.push_back ({ title, message }); }

void FakeUserAlerts::confirm (const juce::String&, const juce::String& message, const juce::String&, std::function<void (bool)> onAnswer)
{
    questions.push_back (message);
    pendingAnswer = std::move (onAnswer);
}

void FakeUserAlerts::answer (bool yes)
{
    if (auto callback = std::exchange (pendingAnswer, {}))
        callback (yes);
}

namespace
{
// The editor owns these; they forward to fakes the test keeps reading after the editor is gone.
struct DialogsForwarder final : public halvane::editor::FileDialogs
{
    explicit DialogsForwarder (std::shared_ptr<FakeFileDialogs> f) : fake (std::move (f)) {}

    std::shared_ptr<halvane::editor::PendingFileDialog> open (const halvane::editor::FileDialogRequest& request,
                                                              std::function<void (const juce::File&)> onResult) override
    {
        return fake->open (request, std::move (onResult));
    }

    std::shared_ptr<FakeFileDialogs> fake;
};

struct AlertsForwarder final : public halvane::editor::UserAlerts
{
    explicit AlertsForwarder (std::shared_ptr<FakeUserAlerts> f) : fake (std::move (f)) {}

    void showFailure (const juce::String& title, const juce::String& message) override { fake->showFailure (title, message); }

    void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                  std::function<void (bool)> onAnswer) override
    {
        fake->confirm (title, message, confirmText, std::move (onAnswer));
    }

    std::shared_ptr<FakeUserAlerts> fake;
};
} // namespace

juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Pellory Modular")
        .getChildFile ("Halvane Strell X")
        .getChildFile ("Presets");
}

OpenEditor::OpenEditor (UserLibrary library)
    : libraryCleared (library == UserLibrary::empty && userPresetFolder().deleteRecursively()),
      keptDialogs (std::make_shared<FakeFileDialogs>()), keptAlerts (std::make_shared<FakeUserAlerts>())
{
    auto* created = dynamic_cast<HalvaneStrellAudioProcessorEditor*> (live->createEditorIfNeeded());
    editorPointer.reset (created);
    dialogs = keptDialogs.get();
    alerts = keptAlerts.get();

    if (editorPointer != nullptr)
    {
        editorPointer->setFileDialogs (std::make_unique<DialogsForwarder> (keptDialogs));
        editorPointer->setUserAlerts (std::make_unique<AlertsForwarder> (keptAlerts));
    }
}

OpenEditor::~OpenEditor() { close(); }

void OpenEditor::close()
{
    if (editorPointer == nullptr)
        return;

    live->editorBeingDeleted (editorPointer.get());
    editorPointer.reset();
}

void clickButton (juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

void chooseItem (juce::ComboBox& box, int itemId) { box.setSelectedId (itemId, juce::sendNotificationSync); }

bool shownInEditor (const juce::Component& component, const juce::Component& editor)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;

        if (c == &editor)
            return true;
    }

    return false;
}
} // namespace halvane::test::editor
