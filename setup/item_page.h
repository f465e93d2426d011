// The rules of the item page of the setup window (chord identification, interval identification
// and interval comparison): which catalogue items are asked, the play styles, the tone range of
// the random roots, the common root, and the user's own chords. The page widget shows this state
// and forwards clicks; everything it stores goes through LoadItemPage and SaveItemPage here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "music/chord_data.h"
#include "setup/setup_record.h"

namespace vl {

// What a page of an item exercise lists and offers.
struct ItemPageParams {
    CatalogSection section = CatalogSection::Chords;
    int itemCount = 0;      // entries listed
    int firstUserItem = 0;  // entries from here to itemCount are the user's own
    uint8_t previewStyle = 0;
    int itemMenuText = 0;  // caption of the item menu
    int newItemText = 0;   // caption of the new-item action, followed by "..."
    bool newEnabled = false;
    int helpTopic = 0;
};

// The parameters of exercises 1, 2 and 3; nothing for exercises without an item page.
std::optional<ItemPageParams> ItemPageParamsFor(int exercise);

inline constexpr int kEmptyEntryText = 510;
inline constexpr int kEditorNameLength = 50;  // characters the chord editor's name field takes

// Cuts `utf8` to whole characters whose form in `codepage` takes at most `maxBytes` bytes, so a
// name never ends in half a character.
std::string CutToCodepageBytes(std::string_view utf8, const char* codepage, size_t maxBytes);
// Cuts `utf8` to at most `maxChars` characters.
std::string CutToCharacters(std::string_view utf8, size_t maxChars);

class ItemPageModel {
  public:
    struct Entry {
        std::string text;        // the list text: the name, or the empty-entry text
        bool emptyText = false;  // the list shows the empty-entry text
        bool checked = false;
    };

    // The code page names are stored in (the language's); tests may set another.
    const char* nameCodepage = "CP1252";

    int32_t PageExercise = -1;
    uint8_t ItemInstrument = 1;
    int FirstUserItem = 0;
    std::array<std::array<tToneDef, kTonesPerEntry>, kCatalogEntries> WorkStructures{};
    std::array<uint8_t, kCatalogEntries> WorkCounts{};
    int ItemCount = 0;
    tExOptionWords OptionWordsCopy;
    tRootsSetup RootsCopy;
    uint8_t PreviewStyle = 0;
    bool ItemsChanged = false;
    bool ShowTonesByItem = false;

    // The controls' state.
    std::vector<Entry> entries;  // list index i is catalogue entry i + 1
    bool playSimultan = false, playUp = false, playDown = false;
    bool advancedRoots = false;  // the advanced root choice (hidden; cleared on every load)
    int toneRange = 0;           // 0 one octave, 1 two, 2 three octaves
    bool playTonic = false;      // hidden; cleared on every load
    int tonicKind = 1;           // 1 base tones, 2 cadence, 3 root chord
    int voicing = 0;             // exercise 1
    bool commonRoot = false;     // exercise 3
    bool removeFifth = false;    // hidden; cleared on every load
    int current = -1;            // list index of the current entry, -1 none

    // Fills the page from exercise `exercise`'s record and the catalogue's section.
    void LoadItemPage(int exercise, uint8_t itemInstrument, const tChordData& data,
                      const tToneExSetup& record);
    // Writes the page into the record and, when the user's entries changed, into the catalogue.
    // Returns ItemsChanged.
    bool SaveItemPage(int exercise, tToneExSetup& record, tChordData& data);

    const ItemPageParams& Params() const { return params_; }
    bool Loaded() const { return PageExercise >= 1; }
    bool IsUserEntry(int index) const {
        return index >= FirstUserItem - 1 && index >= 0 && index < ItemCount;
    }
    bool CommonRootEnabled() const { return PageExercise == 3; }
    bool VoicingEnabled() const { return PageExercise == 1; }

    // The item actions for the current entry.
    bool CanPlay() const { return current >= 0 && current < ItemCount; }
    bool CanEdit() const { return CanPlay() && IsUserEntry(current); }
    bool CanDelete() const { return CanEdit(); }
    bool CanAddNew() const { return Loaded() && params_.newEnabled; }

    void SetCurrent(int index) { current = (index >= 0 && index < ItemCount) ? index : -1; }
    void SetChecked(int index, bool on);

    void SelectAllItems();
    void DeselectAllItems();

    // The tones of entry `index` (at most 12).
    std::vector<tToneDef> Tones(int index) const;
    // The first empty user entry, which a new chord goes into; -1 when there is none.
    int NewItemIndex() const;
    // The name the chord editor starts with: the list text cut to 50 characters, or empty for
    // an empty entry.
    std::string EditorName(int index) const;
    // The editor's result for user entry `index`: its tones and its name.
    void ApplyEdit(int index, std::span<const tToneDef> tones, const std::string& name);
    // Empties user entry `index`; its check mark stays until the page is saved.
    void DeleteItem(int index);

  private:
    ItemPageParams params_;
};

}  // namespace vl
