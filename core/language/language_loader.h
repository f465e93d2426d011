// Loading a language file into the interface texts and passing them on to their places.
//
// Every text of the file goes into the interface-text table (base/texts.h). The places that
// show texts take them from there in handlers they register here: after a pass over the
// file, each handler whose group is part of the pass runs once. A pass of the main texts
// (group 1) first gives the music vocabulary its names (tone names, solfege, chord suffixes);
// the kernel's handler then fills its catalogue's names (FillCatalogNames) and the windows
// compose their texts (exercise menu, time-limit items, add-interval items ...).
#pragma once

#include <filesystem>
#include <functional>

namespace vl {

// Text groups of a pass: the main program, the settings dialog, the microphone wizard.
enum TextGroup : int {
    kMainTexts = 1,
    kSettingsTexts = 2,
    kMicWizardTexts = 4,
    kAllTextGroups = 255,
};

// The message texts of a file that cannot be read: caption 5005, text 5010 (then the name).
inline constexpr int kLanguageErrorCaptionText = 5005;
inline constexpr int kLanguageErrorText = 5010;

// Runs with the group mask of the pass. An exception it throws is reported and the other
// handlers still run.
using ComposedTextsHandler = std::function<void(int groups)>;

// Registers a handler for the groups in `groupMask` (a window registers when it is created and
// unregisters when it goes away). Handlers run in the order they were registered. Returns an
// id for UnregisterComposedTexts.
int RegisterComposedTexts(int groupMask, ComposedTextsHandler handler);
void UnregisterComposedTexts(int id);

// Reads the file (in the code page of the language it is named after) and applies its texts;
// returns whether it could be read. A file that cannot be read is reported in a message box
// (texts 5005 and 5010 with the file name) and every text keeps its value.
bool LoadLanguageFile(const std::filesystem::path& file, int groups = kAllTextGroups);

}  // namespace vl
