#pragma once

// What the Presets page asks of the editor that holds it: the preset bar's operations, the file dialogs and
// the current preset's name and category the editor keeps. The page knows the editor only through this.

namespace halvane::editor
{
class PresetPageHost
{
public:
    virtual ~PresetPageHost() = default;

    // The preset bar: re-list it for the current preset; show the current preset's name and favourite star
    // (after a preset the page made up); the star's own action, which tells the user when it fails.
    virtual void refreshPresetControls() = 0;
    virtual void showCurrentPresetInBar() = 0;
    virtual void toggleFavourite() = 0;

    // The file dialogs, one at a time, shared with the preset bar.
    virtual void saveCurrentPreset() = 0;
    virtual void loadPresetFromDisk() = 0;

    // Takes the processor's current preset name and category into the editor's cache.
    virtual void rememberCurrentPreset() = 0;
};
} // namespace halvane::editor
