/*
 * Presses the editor's save and load buttons, plays the user's part in the file dialogs and
 * questions that follow, and checks what ended up on disk, in the processor and in the preset bar.
 * A click records a request in `open.dialogs`, `answer` hands back a file or `cancel` none, and
 * the editor then acts or reports through `open.alerts`. The alert lists grow within a test, so
 * later steps compare against the count reached so far. The user preset folder is real, which is
 * why tests create it before expecting a file to be written there.
 */
#include "editor/support/EditorFixture.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
// Creates the parent folder first, because the user preset folder may not exist yet and the write
// would then fail. The file is returned so that a test can write and keep it in one expression.
juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}
} // namespace

TEST (PresetFiles, SaveProposesTheLegalNameAndKeepsTheCategory)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();

    // A name that is no legal file name: the dialog proposes its legal form.
    auto preset = p.captureCurrentPresetData();
    // The colon, slash and question mark are removed by `createLegalFileName`, so the proposed
    // file is "Dawn RiseFall.hspreset", while the preset keeps its full name.
    preset.name = "Dawn: Rise/Fall?";
    preset.category = "Pads";
    p.applyPresetData (preset);
    // The preset went straight to the processor, past the bar; the tick lets the editor catch up
    // before the save starts.
    fireTimer (e);

    clickButton (e.saveButton);
    ASSERT_EQ (open.dialogs->opened.size(), 1u);
    const auto& request = open.dialogs->opened[0].request;
    EXPECT_EQ (request.title, "Save Halvane Strell X preset");
    EXPECT_EQ (request.initialFile, userPresetFolder().getChildFile (juce::File::createLegalFileName ("Dawn: Rise/Fall?") + ".hspreset"));
    EXPECT_EQ (request.pattern, "*.hspreset");
    // The flags are a bit mask, so each one is tested on its own and further flags would not break
    // the test.
    EXPECT_NE (request.flags & juce::FileBrowserComponent::saveMode, 0);
    EXPECT_NE (request.flags & juce::FileBrowserComponent::canSelectFiles, 0);
    EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    EXPECT_TRUE (e.isFileDialogPending());

    // A chosen name without an extension gets it; the preset is named after the file.
    userPresetFolder().createDirectory();
    // Read just before the answer, so the difference of one below belongs to the save and not to
    // the earlier tick.
    const auto syncs = e.getPresetsPageSyncCount();
    ASSERT_TRUE (open.dialogs->answer (userPresetFolder().getChildFile ("Morning Haze")));
    EXPECT_EQ (e.getPresetsPageSyncCount(), syncs + 1);
    EXPECT_FALSE (e.isFileDialogPending());
    EXPECT_TRUE (userPresetFolder().getChildFile ("Morning Haze.hspreset").existsAsFile());
    EXPECT_EQ (p.getCurrentPresetName(), "Morning Haze");
    EXPECT_EQ (p.getCurrentPresetCategory(), "Pads");
    EXPECT_EQ (e.categoryBox.getText(), "Pads");
    // The entry reads star, space, name. Cutting after the first space drops the star and leaves
    // the space inside "Morning Haze" alone.
    EXPECT_EQ (e.presetBox.getText().fromFirstOccurrenceOf (" ", false, false), "Morning Haze");
    EXPECT_GT (e.presetBox.getSelectedId(), 0);
    EXPECT_EQ (e.cachedPresetName, "Morning Haze");
    EXPECT_TRUE (open.alerts->failures.empty());
}

// "All Presets" and "Favourites" list across categories and cannot own a preset. With the first in
// the box and the second in the preset itself, the save has no real category to keep and files it
// under "User".
TEST (PresetFiles, SaveReplacesAnotherExtensionAndFilesCrossCategoriesUnderUser)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();
    userPresetFolder().createDirectory();

    chooseItem (e.categoryBox, 1); // "All Presets"
    auto preset = p.captureCurrentPresetData();
    preset.category = "Favourites";
    p.applyPresetData (preset);

    clickButton (e.saveButton);
    // The foreign extension is swapped, not extended: the result is "Night.hspreset", neither
    // "Night.txt" nor "Night.txt.hspreset".
    open.dialogs->answer (userPresetFolder().getChildFile ("Night.txt"));

    EXPECT_TRUE (userPresetFolder().getChildFile ("Night.hspreset").existsAsFile());
    EXPECT_FALSE (userPresetFolder().getChildFile ("Night.txt").exists());
    EXPECT_EQ (p.getCurrentPresetCategory(), "User");
    EXPECT_EQ (e.categoryBox.getText(), "User");
}

// The dialog's overwrite warning covers exactly the name that was picked. Once the editor adds an
// extension the target is a different file, so the editor has to ask about that one itself.
TEST (PresetFiles, AddingTheExtensionNeverReplacesAFileUnasked)
{
    OpenEditor open;
    auto& e = open.editor();
    const auto existing = writeText (userPresetFolder().getChildFile ("Keep.hspreset"), "my own file");

    // The dialog asked about "Keep"; "Keep.hspreset" is another file, so the editor asks itself.
    clickButton (e.saveButton);
    open.dialogs->answer (userPresetFolder().getChildFile ("Keep"));
    ASSERT_EQ (open.alerts->questions.size(), 1u);
    EXPECT_TRUE (open.alerts->questions[0].contains ("Keep.hspreset"));
    // The dialog slot is already free while the question is still open; the two are tracked
    // separately.
    EXPECT_FALSE (e.isFileDialogPending());

    // A no must leave the old content in place, which also shows that nothing was written before
    // the question was answered.
    open.alerts->answer (false);
    EXPECT_EQ (existing.loadFileAsString(), "my own file");

    clickButton (e.saveButton);
    open.dialogs->answer (userPresetFolder().getChildFile ("Keep"));
    open.alerts->answer (true);
    // The yes is proved by the old text being gone; the processor then takes the name of the file.
    EXPECT_NE (existing.loadFileAsString(), "my own file");
    EXPECT_EQ (open.processor().getCurrentPresetName(), "Keep");

    // A name that already carries the extension was the dialog's to warn about: no second question.
    clickButton (e.saveButton);
    open.dialogs->answer (existing);
    // Two questions in total, one from the refused attempt and one from the accepted one; this
    // third save adds none.
    EXPECT_EQ (open.alerts->questions.size(), 2u);
}

// Each failing step must add exactly one alert, so the indices 0, 1 and 2 below follow the order
// of the steps. The name and bar text taken at the start are compared once at the end, after every
// failure has had its chance to disturb them.
TEST (PresetFiles, FailedSavesAndLoadsAreToldAndChangeNothing)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();
    const auto before = p.getCurrentPresetName();
    const auto presetText = e.presetBox.getText();

    // A folder that does not exist.
    clickButton (e.saveButton);
    // The save does not create the missing "gone" folder on the way; it reports it.
    open.dialogs->answer (userPresetFolder().getChildFile ("gone").getChildFile ("Lost"));
    ASSERT_EQ (open.alerts->failures.size(), 1u);
    EXPECT_EQ (open.alerts->failures[0].title, "Preset not saved");
    EXPECT_TRUE (open.alerts->failures[0].message.contains ("does not exist"));
    EXPECT_EQ (p.getCurrentPresetName(), before);

    // A file that is no preset document.
    const auto foreign = writeText (userPresetFolder().getChildFile ("notes.hspreset"), "<SOMETHING_ELSE/>");
    // The text is well-formed XML, so being able to parse it is not enough to count as a preset.
    clickButton (e.loadButton);
    open.dialogs->answer (foreign);
    ASSERT_EQ (open.alerts->failures.size(), 2u);
    EXPECT_EQ (open.alerts->failures[1].title, "Preset not loaded");
    EXPECT_TRUE (open.alerts->failures[1].message.contains ("not a Halvane Strell X preset file"));

    // A file that vanished before it was read.
    clickButton (e.loadButton);
    open.dialogs->answer (userPresetFolder().getChildFile ("never-there.hspreset"));
    ASSERT_EQ (open.alerts->failures.size(), 3u);
    EXPECT_TRUE (open.alerts->failures[2].message.contains ("does not exist"));

    // Entries that are no regular file: a device and a FIFO are never read, nor opened to say why.
    const auto zero = userPresetFolder().getChildFile ("zero.hspreset");
    const auto fifo = userPresetFolder().getChildFile ("fifo.hspreset");
    // Both names look like ordinary presets. Reading /dev/zero would never reach an end, and
    // opening a FIFO for reading blocks until a writer appears, so a load that tried either could
    // hang the test instead of failing it.
    ASSERT_EQ (symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& entry : { zero, fifo })
    {
        // Counted anew for each entry, since the list still holds the earlier failures: 3 becomes
        // 4 for the device, then 5 for the FIFO.
        const auto failures = open.alerts->failures.size();
        clickButton (e.loadButton);
        open.dialogs->answer (entry);
        ASSERT_EQ (open.alerts->failures.size(), failures + 1) << entry.getFileName();
        EXPECT_EQ (open.alerts->failures.back().title, "Preset not loaded");
        EXPECT_TRUE (open.alerts->failures.back().message.contains ("cannot be read")) << open.alerts->failures.back().message;
    }

    // What plays is what the bar shows, and the dialog slot is free again.
    EXPECT_EQ (p.getCurrentPresetName(), before);
    EXPECT_EQ (e.presetBox.getText(), presetText);
    EXPECT_EQ (e.categoryBox.getText(), "Pads");
    EXPECT_FALSE (e.isFileDialogPending());
}

// A category as long as a host's project can bring would make a document larger than any preset file that
// is read: the save would only seem to work, so it is refused and told.
TEST (PresetFiles, APresetTooLargeToReadBackIsNotSaved)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();

    auto preset = p.captureCurrentPresetData();
    // Five characters repeated 240000 times make 1200000 bytes of category alone, before any
    // parameter is written.
    preset.category = juce::String::repeatedString ("Long ", 240000);
    p.applyPresetData (preset);
    fireTimer (e);

    const auto file = userPresetFolder().getChildFile ("Too Long.hspreset");
    clickButton (e.saveButton);
    open.dialogs->answer (file);

    ASSERT_EQ (open.alerts->failures.size(), 1u);
    EXPECT_EQ (open.alerts->failures[0].title, "Preset not saved");
    EXPECT_TRUE (open.alerts->failures[0].message.contains ("too large")) << open.alerts->failures[0].message;
    // Refusing has to happen without leaving a partial or oversized file behind, and the preset in
    // the processor keeps its long category.
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (p.getCurrentPresetCategory(), preset.category);

    // The same sound under a usual category saves.
    preset.category = "Pads";
    p.applyPresetData (preset);
    fireTimer (e);
    clickButton (e.saveButton);
    open.dialogs->answer (file);
    // Still the one failure from the refused save; the same target name is usable because nothing
    // was left there.
    EXPECT_EQ (open.alerts->failures.size(), 1u);
    EXPECT_TRUE (file.existsAsFile());
}

// The file is called "glass" but the preset inside it "Glass Choir", and its category is "Pads"
// although the bar must switch to "User". This separates what is read from the document from what
// the file name or the stored category would suggest.
TEST (PresetFiles, LoadShowsTheUserListWithTheLoadedPreset)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();

    auto preset = p.captureCurrentPresetData();
    preset.name = "Glass Choir";
    preset.category = "Pads";
    const auto file = userPresetFolder().getChildFile ("glass.hspreset");
    userPresetFolder().createDirectory();
    // Written directly from the preset data instead of through the save button, so the bar has not
    // been told of this preset before the load.
    ASSERT_TRUE (p.presetDataToValueTree (preset).createXml()->writeTo (file));

    clickButton (e.loadButton);
    ASSERT_EQ (open.dialogs->opened.size(), 1u);
    const auto& request = open.dialogs->opened[0].request;
    EXPECT_EQ (request.title, "Load Halvane Strell X preset");
    EXPECT_EQ (request.initialFile, userPresetFolder());
    EXPECT_NE (request.flags & juce::FileBrowserComponent::openMode, 0);

    open.dialogs->answer (file);
    EXPECT_EQ (p.getCurrentPresetName(), "Glass Choir");
    EXPECT_EQ (e.categoryBox.getText(), "User");
    EXPECT_EQ (e.presetBox.getText().fromFirstOccurrenceOf (" ", false, false), "Glass Choir");
    EXPECT_GT (e.presetBox.getSelectedId(), 0);
    EXPECT_EQ (e.cachedPresetName, "Glass Choir");

    // The timer finds nothing to catch up with.
    const auto syncs = e.getPresetsPageSyncCount();
    // The load has already brought the bar and the Presets page up to date; a second sync here
    // would mean the editor had missed its own change.
    fireTimer (e);
    EXPECT_EQ (e.getPresetsPageSyncCount(), syncs);
}

// While a dialog is pending, further save and load requests are dropped, not queued: four requests
// open one dialog.
TEST (PresetFiles, OneDialogAtATimeAndCancelChangesNothing)
{
    OpenEditor open;
    auto& e = open.editor();

    clickButton (e.saveButton);
    clickButton (e.saveButton);
    clickButton (e.loadButton);
    e.loadPresetFromDisk(); // as the Presets page calls it
    EXPECT_EQ (open.dialogs->opened.size(), 1u);

    const auto name = open.processor().getCurrentPresetName();
    const auto cached = e.cachedPresetName;
    open.dialogs->cancel();
    EXPECT_FALSE (e.isFileDialogPending());
    EXPECT_FALSE (open.dialogs->lastDialogIsOpen()) << "released once answered";
    EXPECT_EQ (open.processor().getCurrentPresetName(), name);
    EXPECT_EQ (e.cachedPresetName, cached);
    EXPECT_TRUE (open.alerts->failures.empty());

    // The cancel freed the slot, so the next click opens a second dialog.
    clickButton (e.loadButton);
    EXPECT_EQ (open.dialogs->opened.size(), 2u);
}

// Two things can outlive the editor: an unanswered dialog and an unanswered question. Each has its
// own scope, so the first fixture is gone before the second is built.
TEST (PresetFiles, ClosingTheWindowWithADialogOrQuestionOpenIsSafe)
{
    {
        OpenEditor open;
        clickButton (open.editor().saveButton);
        ASSERT_TRUE (open.dialogs->lastDialogIsOpen());

        open.close();
        EXPECT_FALSE (open.dialogs->lastDialogIsOpen()) << "the dialog closes with the window";
        // No dialog is left to take the file, so `answer` returns false and nothing is saved.
        EXPECT_FALSE (open.dialogs->answer (userPresetFolder().getChildFile ("Late")));
        EXPECT_FALSE (userPresetFolder().getChildFile ("Late.hspreset").exists());
    }

    {
        OpenEditor open;
        writeText (userPresetFolder().getChildFile ("Twice.hspreset"), "old");
        clickButton (open.editor().saveButton);
        open.dialogs->answer (userPresetFolder().getChildFile ("Twice"));
        // Makes sure the question really is pending; otherwise the unchanged file at the end would
        // prove nothing.
        ASSERT_EQ (open.alerts->questions.size(), 1u);

        open.close();
        open.alerts->answer (true); // a late yes finds no editor
        EXPECT_EQ (userPresetFolder().getChildFile ("Twice.hspreset").loadFileAsString(), "old");
    }
}
