/*
 * Connects the file dialogs and alerts to the processor's preset reading and writing. A save runs
 * from saveCurrentPreset through the dialog to finishSave, which settles the extension and may ask
 * about replacing a file, and ends in writePreset; a load goes from loadPresetFromDisk to
 * finishLoad. Both touch the preset bar only after the processor reports success. The processor
 * reports just success or failure, so the reason shown to the user is worked out afterwards by
 * examining the file and its folder.
 */
#include "editor/PluginEditor.h"

// Saving the current sound as a user preset file and loading one, through a file dialog that returns
// later. One dialog at a time: the pending dialog is held in fileChooser until its result arrives, and a
// closed editor drops it, so a late result finds no editor and does nothing.

namespace
{
const juce::String presetExtension { ".hspreset" };
const juce::String defaultFileName { "Halvane Strell X Preset" };

juce::File presetFolder()
{
    // This only builds the path; it neither creates the folder nor checks that it exists.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Pellory Modular")
        .getChildFile ("Halvane Strell X")
        .getChildFile ("Presets");
}

// The checks go from the folder to the file, and the first that applies is reported. The last
// message is reached by elimination, hence its question about the disk.
juce::String whySaveFailed (const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory())
        return "The folder " + folder.getFullPathName() + " does not exist.";

    if (! folder.hasWriteAccess())
        return "The folder " + folder.getFullPathName() + " is not writable.";

    if (file.exists() && ! file.hasWriteAccess())
        return "The file " + file.getFullPathName() + " is read-only.";

    return "The file " + file.getFullPathName() + " could not be written completely (is the disk full?).";
}

juce::String whyLoadFailed (const juce::File& file)
{
    if (! file.existsAsFile())
        return "The file " + file.getFullPathName() + " does not exist.";

    // Never opened here: opening a FIFO would block the message thread.
    if (! halvane::isRegularFile (file) || ! file.hasReadAccess())
        return "The file " + file.getFullPathName() + " cannot be read.";

    // Reached by elimination: the file exists and can be read, yet the processor refused it.
    return "The file " + file.getFullPathName() + " is not a Halvane Strell X preset file.";
}
} // namespace

void HalvaneStrellAudioProcessorEditor::saveCurrentPreset()
{
    if (fileChooser != nullptr || fileDialogs == nullptr)
        return;

    auto name = audioProcessor.getCurrentPresetName();
    name = juce::File::createLegalFileName (name.isEmpty() ? defaultFileName : name);

    if (name.isEmpty())
        name = defaultFileName;

    halvane::editor::FileDialogRequest request;
    request.title = "Save Halvane Strell X preset";
    request.initialFile = presetFolder().getChildFile (name + presetExtension);
    request.pattern = "*" + presetExtension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    // The returned dialog must be stored, as it is what keeps the dialog alive. The result has to
    // arrive after open has returned: a callback from inside open would clear fileChooser too
    // early, and this assignment would fill it again and block the next dialog.
    fileChooser = fileDialogs->open (request,
                                     [safeThis = SafePointer<HalvaneStrellAudioProcessorEditor> (this)] (const juce::File& file)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->finishSave (file);
                                     });
}

void HalvaneStrellAudioProcessorEditor::loadPresetFromDisk()
{
    if (fileChooser != nullptr || fileDialogs == nullptr)
        return;

    halvane::editor::FileDialogRequest request;
    request.title = "Load Halvane Strell X preset";
    request.initialFile = presetFolder();
    request.pattern = "*" + presetExtension;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser = fileDialogs->open (request,
                                     [safeThis = SafePointer<HalvaneStrellAudioProcessorEditor> (this)] (const juce::File& file)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->finishLoad (file);
                                     });
}

void HalvaneStrellAudioProcessorEditor::finishSave (const juce::File& chosen)
{
    // Free the slot first; the dialog itself lives until this returns.
    const auto dialog = std::move (fileChooser);
    fileChooser = nullptr;

    // An empty file means that the dialog was cancelled.
    if (chosen == juce::File())
        return;

    // An existing extension is replaced, not extended: "Pad.txt" becomes "Pad.hspreset", while
    // "Pad.hspreset" stays as it is.
    const auto file = chosen.hasFileExtension (presetExtension) ? chosen : chosen.withFileExtension (presetExtension);

    // The dialog asked about the name the user typed; adding the extension may point at another file.
    if (file != chosen && file.exists() && alerts != nullptr)
    {
        alerts->confirm ("Replace preset?",
                         file.getFileName() + " already exists in " + file.getParentDirectory().getFullPathName()
                             + ".\nDo you want to replace it?",
                         "Replace",
                         [safeThis = SafePointer<HalvaneStrellAudioProcessorEditor> (this), file] (bool replace)
                         {
                             // The answer comes after finishSave has returned, so the lambda holds
                             // its own copy of the file and checks again that the editor still
                             // exists.
                             if (replace && safeThis != nullptr)
                                 safeThis->writePreset (file);
                         });
        return;
    }

    writePreset (file);
}

void HalvaneStrellAudioProcessorEditor::writePreset (const juce::File& file)
{
    auto category = audioProcessor.getCurrentPresetCategory();

    // These two list names and an empty category are not written to the file; the preset is stored
    // under "User" instead.
    if (category.isEmpty() || category == "All Presets" || category == "Favourites")
        category = "User";

    // The preset takes its name from the file, so what the user typed in the dialog replaces the
    // sound's current name.
    const auto name = file.getFileNameWithoutExtension();

    if (! audioProcessor.saveCurrentPresetToFile (file, name, category))
    {
        // The size is tested before the disk is blamed, because whySaveFailed looks only at the
        // folder and the file.
        if (alerts != nullptr)
            alerts->showFailure ("Preset not saved", audioProcessor.currentPresetFitsInAFile (name, category)
                                                         ? whySaveFailed (file)
                                                         : "The preset is too large to save: its name and category take more than "
                                                           "a preset file may hold (1 MiB).");

        return;
    }

    // The refresh reads this text, so it comes first; a category the library does not list falls
    // back to "All Presets" there.
    categoryBox.setText (category, juce::dontSendNotification);
    refreshPresetControls();
    syncPresetTrackingFromProcessor();
    syncPresetsPage();
}

void HalvaneStrellAudioProcessorEditor::finishLoad (const juce::File& chosen)
{
    // Moved to a local and not simply reset: this code runs inside the dialog's own callback, and
    // destroying the dialog now would destroy the lambda while it is still running.
    const auto dialog = std::move (fileChooser);
    fileChooser = nullptr;

    if (chosen == juce::File())
        return;

    if (! audioProcessor.loadUserPresetFromFile (chosen))
    {
        if (alerts != nullptr)
            alerts->showFailure ("Preset not loaded", whyLoadFailed (chosen));

        return;
    }

    // The bar switches to "User" whatever category the file itself names.
    categoryBox.setText ("User", juce::dontSendNotification);
    refreshPresetControls();
    syncPresetTrackingFromProcessor();
    syncPresetsPage();
}
