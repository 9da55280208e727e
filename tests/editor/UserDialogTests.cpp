/*
 * Opens real file dialogs and in-window alerts and checks how they end when answered and when
 * their owner is destroyed. Callbacks write into locals of each test, and messages are pumped
 * before results are read, so that a late callback would be counted. The alert test finds windows
 * and buttons by searching child components.
 */
#include "editor/shell/UserDialogs.h"
#include "editor/support/EditorHarness.h"

using namespace halvane::test::editor;

namespace
{
// Looks at direct children only and returns the first alert, so it cannot show whether there is a
// second one.
juce::AlertWindow* alertIn (juce::Component& host)
{
    for (auto* child : host.getChildren())
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (child))
            return alert;

    return nullptr;
}

juce::Button* buttonCalled (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}
} // namespace

// The window's own file dialog (JUCE's, as no native one is installed here): releasing it closes it, and
// its result is then never delivered.
TEST (UserDialogs, ReleasingAnOpenFileDialogClosesItWithoutAResult)
{
    HALVANE_REQUIRE_DISPLAY();

    auto dialogs = halvane::editor::makeSystemFileDialogs();
    // Other windows may already be on the desktop, so the test compares against this count instead
    // of zero.
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    int results = 0;

    halvane::editor::FileDialogRequest request;
    request.title = "Load Halvane Strell X preset";
    request.initialFile = juce::File::getSpecialLocation (juce::File::tempDirectory);
    request.pattern = "*.hspreset";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    // The returned handle keeps the dialog open; discarding it here would close the dialog before
    // the first check.
    auto pending = dialogs->open (request, [&results] (const juce::File&) { ++results; });
    pumpMessages();
    EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "a dialog window is open";

    pending.reset();
    pumpMessages();
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
    EXPECT_EQ (results, 0);
}

TEST (UserDialogs, AlertsShowInsideTheirHostOneAtATimeAndCloseWithIt)
{
    HALVANE_REQUIRE_DISPLAY();

    juce::Component host;
    host.setSize (600, 400);
    ScopedDesktopWindow window (host, { 50, 50, 600, 400 });
    // Declared outside the block because the callbacks hold a reference to it, and it is read
    // after the alerts are gone.
    std::vector<bool> answers;

    {
        auto alerts = halvane::editor::makeWindowAlerts (host);
        alerts->showFailure ("Preset not saved", "The folder is not writable.");
        auto* failure = alertIn (host);
        ASSERT_NE (failure, nullptr);
        EXPECT_TRUE (failure->isVisible());
        EXPECT_TRUE (host.getLocalBounds().contains (failure->getBounds()));

        // A question replaces it; the answer comes from its buttons.
        alerts->confirm ("Replace preset?", "Keep.hspreset already exists.", "Replace", [&answers] (bool yes) { answers.push_back (yes); });
        pumpMessages();
        auto* question = alertIn (host);
        ASSERT_NE (question, nullptr);
        // Counts the alerts, since alertIn would also succeed with the failure still showing
        // behind the question.
        EXPECT_EQ (std::count_if (host.getChildren().begin(), host.getChildren().end(),
                                  [] (auto* c) { return dynamic_cast<juce::AlertWindow*> (c) != nullptr; }),
                   1);

        auto* replace = buttonCalled (*question, "Replace");
        ASSERT_NE (replace, nullptr);
        // triggerClick only posts the click, so the answer arrives while messages are pumped.
        replace->triggerClick();
        pumpMessages();
        ASSERT_EQ (answers.size(), 1u);
        EXPECT_TRUE (answers[0]);
        EXPECT_EQ (alertIn (host), nullptr);

        // A question still open when the alerts go away is never answered.
        alerts->confirm ("Replace preset?", "Again?", "Replace", [&answers] (bool yes) { answers.push_back (yes); });
        ASSERT_NE (alertIn (host), nullptr);
    }

    // Gives a late answer the chance to arrive; the count must stay at the one from the first
    // question.
    pumpMessages();
    EXPECT_EQ (alertIn (host), nullptr);
    EXPECT_EQ (answers.size(), 1u);
}
