/*
 * Implements the editor's file dialogs and alerts with JUCE's FileChooser and AlertWindow. Both
 * return at once and deliver their result later on the message thread, so most of the code deals
 * with lifetimes. A file dialog lives as long as the caller holds the pointer that open returns.
 * An alert is a child of the host component, and WindowAlerts keeps one window and one pending
 * answer, together with a counter and a liveness flag that tell a late callback whether it still
 * applies.
 */
#include "editor/shell/UserDialogs.h"

#include "editor/look/SharedLookAndFeels.h"

#include <utility>

namespace halvane::editor
{
namespace
{
class SystemFileDialog final : public PendingFileDialog
{
public:
    // The two flags ask for the operating system's own dialog and for file packages to be treated
    // as single files, not as folders.
    explicit SystemFileDialog (const FileDialogRequest& request)
        : chooser (request.title, request.initialFile, request.pattern, true, false, nullptr)
    {}

    juce::FileChooser chooser;
};

class SystemFileDialogs final : public FileDialogs
{
public:
    std::shared_ptr<PendingFileDialog> open (const FileDialogRequest& request, std::function<void (const juce::File&)> onResult) override
    {
        auto dialog = std::make_shared<SystemFileDialog> (request);

        // The chooser calls back only while it exists; its owner decides how long that is.
        dialog->chooser.launchAsync (request.flags,
                                     [callback = std::move (onResult)] (const juce::FileChooser& chooser)
                                     {
                                         // A cancelled dialog also arrives here, with an empty
                                         // file as its result.
                                         if (callback)
                                             callback (chooser.getResult());
                                     });

        return dialog;
    }
};

class WindowAlerts final : public UserAlerts
{
public:
    explicit WindowAlerts (juce::Component& hostComponent) : host (hostComponent) {}

    // The window lets go of the shared look-and-feel before it is destroyed. A question still open
    // gets no answer here, not even a declined one.
    ~WindowAlerts() override
    {
        if (window != nullptr)
            window->setLookAndFeel (nullptr);
    }

    // The empty confirm text makes show build a single OK button, and the empty function means
    // that nobody waits for an answer.
    void showFailure (const juce::String& title, const juce::String& message) override
    {
        show (title, message, juce::MessageBoxIconType::WarningIcon, {}, {});
    }

    void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                  std::function<void (bool)> onAnswer) override
    {
        show (title, message, juce::MessageBoxIconType::QuestionIcon, confirmText, std::move (onAnswer));
    }

private:
    void show (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon, const juce::String& confirmText,
               std::function<void (bool)> onAnswer)
    {
        // One alert at a time: a newer one replaces what is still showing (its question counts as declined).
        if (pendingAnswer)
            std::exchange (pendingAnswer, {}) (false);

        if (window != nullptr)
            window->setLookAndFeel (nullptr);

        window = std::make_unique<juce::AlertWindow> (title, message, icon, &host);
        window->setLookAndFeel (&halvaneButtonLookAndFeel());
        window->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (18, 22, 34));
        window->setColour (juce::AlertWindow::outlineColourId, juce::Colour (164, 126, 255).withAlpha (0.45f));
        window->setColour (juce::AlertWindow::textColourId, juce::Colours::white.withAlpha (0.88f));

        // The button numbers come back as the modal result, and only 1 counts as a yes. Cancel,
        // Escape and OK all return 0.
        if (confirmText.isNotEmpty())
        {
            window->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
            window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        }
        else
        {
            window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
        }

        pendingAnswer = std::move (onAnswer);
        host.addAndMakeVisible (*window);
        // This centres the window within its parent, so it has to be added to the host first.
        window->centreWithSize (window->getWidth(), window->getHeight());

        // The modal manager calls back later, also for a window deleted meanwhile and after this object is
        // gone: only the answer of the window still showing counts.
        // Keyboard focus only for a window on screen.
        const auto generation = ++shownCount;
        // The last argument, false, stops JUCE from deleting the window on dismissal, since the
        // unique_ptr owns it.
        window->enterModalState (host.isShowing(),
                                 juce::ModalCallbackFunction::create (
                                     [weak = std::weak_ptr<bool> (alive), this, generation] (int result)
                                     {
                                         // The expired check must come first, because the other
                                         // two read members through this, which may be gone by
                                         // then.
                                         if (weak.expired() || generation != shownCount || window == nullptr)
                                             return;

                                         // The window is removed before the answer runs, so that
                                         // the answer can open an alert of its own without this
                                         // code then closing it.
                                         window->setLookAndFeel (nullptr);
                                         window.reset();

                                         if (pendingAnswer)
                                             std::exchange (pendingAnswer, {}) (result == 1);
                                     }),
                                 false);
    }

    // Held by reference, so the host must outlive this object.
    juce::Component& host;
    std::unique_ptr<juce::AlertWindow> window;
    std::function<void (bool)> pendingAnswer;
    // Numbers the alerts: if a second one replaces the first, the count is 2, and the first one's
    // late callback, carrying 1, is ignored and leaves the second window open.
    int shownCount = 0;
    // Callbacks hold a weak pointer to this. It is declared last and so destroyed first, which
    // means that it has already expired while the window is being destroyed.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace

std::unique_ptr<FileDialogs> makeSystemFileDialogs() { return std::make_unique<SystemFileDialogs>(); }

std::unique_ptr<UserAlerts> makeWindowAlerts (juce::Component& host) { return std::make_unique<WindowAlerts> (host); }
} // namespace halvane::editor
