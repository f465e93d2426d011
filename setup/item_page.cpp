/*
 * Holds the working copy behind an item page: it is loaded from the exercise record and the
 * catalogue, changed by the page's actions, and written back on saving. Loading has to come first,
 * because it sets the section and the entry ranges that the other methods use. Edits touch only
 * the working tones, counts and list texts and raise a changed flag; without that flag, saving
 * leaves the catalogue alone. A list index is one less than the catalogue entry it stands for, and
 * a tone count of 0 marks an entry without tones.
 */
#include "setup/item_page.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/texts.h"

namespace vl {

namespace {

// Length of the UTF-8 sequence that starts with byte `c` (1 for a stray byte).
size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8) return 4;
    // Bytes from 0xF8 up fail the test above and land here, where they count as 1, as do
    // continuation bytes at the end.
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

std::string WithoutFirstAmpersand(std::string s) {
    // Only the first ampersand goes: "A&&B" becomes "A&B".
    if (const size_t at = s.find('&'); at != std::string::npos) s.erase(at, 1);
    return s;
}

}  // namespace

std::optional<ItemPageParams> ItemPageParamsFor(int exercise) {
    switch (exercise) {
        case 1:
            return ItemPageParams{CatalogSection::Chords, 120, 28, 0, 516, 521, true, 10013};
        case 2:
        case 3:
            // The first user item, 38, lies past the 37 listed entries, so these pages have no
            // user entries and IsUserEntry is false for every index.
            return ItemPageParams{CatalogSection::Intervals, 37, 38, 1, 515, 520, false, 10013};
        default:
            return std::nullopt;
    }
}

std::string CutToCharacters(std::string_view utf8, size_t maxChars) {
    size_t pos = 0;
    // The minimum keeps a sequence broken off at the end of the text from moving the position past
    // it.
    for (size_t n = 0; n < maxChars && pos < utf8.size(); ++n)
        pos = std::min(utf8.size(), pos + SequenceLength(static_cast<unsigned char>(utf8[pos])));
    return std::string(utf8.substr(0, pos));
}

std::string CutToCodepageBytes(std::string_view utf8, const char* codepage, size_t maxBytes) {
    size_t pos = 0, bytes = 0;
    while (pos < utf8.size()) {
        const size_t len =
            std::min(utf8.size() - pos, SequenceLength(static_cast<unsigned char>(utf8[pos])));
        // The width is counted in the target code page, not in UTF-8: "é" takes two bytes in UTF-8
        // but one in CP1252. Cutting stops at the first character that does not fit, even if a
        // later one would.
        const size_t width = Utf8ToCodepage(utf8.substr(pos, len), codepage).size();
        if (bytes + width > maxBytes) break;
        bytes += width;
        pos += len;
    }
    return std::string(utf8.substr(0, pos));
}

void ItemPageModel::LoadItemPage(int exercise, uint8_t itemInstrument, const tChordData& data,
                                 const tToneExSetup& record) {
    const std::optional<ItemPageParams> params = ItemPageParamsFor(exercise);
    // Thrown before any member changes, so a failed load leaves the page as it was.
    if (!params) throw std::invalid_argument("exercise without an item page");
    params_ = *params;
    PageExercise = exercise;
    ItemInstrument = itemInstrument;
    // Copies the whole section, including entries the page does not list.
    for (int e = 1; e <= kCatalogEntries; ++e) {
        for (int t = 0; t < kTonesPerEntry; ++t)
            WorkStructures[e - 1][t] = data.Tone(params_.section, e, t);
        WorkCounts[e - 1] = data.ToneCount(params_.section, e);
    }
    ItemsChanged = false;
    ItemCount = params_.itemCount;
    FirstUserItem = params_.firstUserItem;
    PreviewStyle = params_.previewStyle;

    playSimultan = record.PlayHarmonic();
    playUp = record.PlayArpeggioUp();
    playDown = record.PlayArpeggioDown();
    OptionWordsCopy = record.Options();
    playTonic = record.PlayTonic();
    // The kind sits in the upper four bits: 0x21 gives 2. Values other than 2 and 3 become 1.
    const int kind = record.TonicByte() >> 4;
    tonicKind = (kind == 2 || kind == 3) ? kind : 1;
    RootsCopy = record.Roots();
    advancedRoots = record.AdvancedRoots();
    toneRange = record.ToneRange();
    voicing = exercise == 1 ? record.Voicing() : 0;
    commonRoot = exercise == 3 && record.CommonRoot();
    removeFifth = record.RemoveFifth();

    entries.assign(ItemCount, {});
    for (int i = 0; i < ItemCount; ++i) {
        Entry& entry = entries[i];
        entry.text = WithoutFirstAmpersand(data.Name(params_.section, i + 1));
        // Both tests are needed: a user entry that has tones but no name stays blank in the list
        // and does not count as empty.
        if (IsUserEntry(i) && entry.text.empty() && WorkCounts[i] == 0) {
            entry.text = InterfaceText(kEmptyEntryText);
            entry.emptyText = true;
        }
        entry.checked = record.Item(i + 1);
    }

    // The dialog offers random roots only and does not play the tonic first.
    advancedRoots = false;
    // These override what was just read from the record, and a later save stores the cleared
    // values.
    playTonic = false;
    removeFifth = false;

    // The first checked entry becomes the current one; with none checked it stays -1.
    current = -1;
    for (int i = 0; i < ItemCount; ++i)
        if (entries[i].checked) {
            current = i;
            break;
        }
}

// Expects the same exercise that was loaded: the argument only decides whether the voicing or the
// common root is written, while the section and ranges come from the load.
bool ItemPageModel::SaveItemPage(int exercise, tToneExSetup& record, tChordData& data) {
    // Every empty entry is unchecked, the last one too; with nothing left, entry 1 is asked.
    int checked = 0;
    for (int i = 0; i < ItemCount; ++i) {
        if (WorkCounts[i] == 0) entries[i].checked = false;
        if (entries[i].checked) ++checked;
    }
    if (checked == 0 && ItemCount > 0) entries[0].checked = true;
    for (int i = 0; i < ItemCount; ++i)
        record.SetItem(i + 1, entries[i].checked);

    record.SetPlayStyles(playSimultan, playUp, playDown);
    // Starts from the words read at load time, so the parts not set below go back unchanged.
    tExOptionWords words = OptionWordsCopy;
    words.AllowedOptions = 0xFFFFFFFFu;
    words.OptionValues1 = tExOptionWords::WithByte(words.OptionValues1, 0, 3);
    words.OptionValues1 = tExOptionWords::WithByte(words.OptionValues1, 1, 3);
    record.SetOptions(words);
    // Adds 16 for advanced roots to a range of 0 to 2. As loading clears the advanced choice, the
    // byte is just the range unless it was set again.
    record.SetRootByte(
        static_cast<uint8_t>((advancedRoots ? 16 : 0) + std::clamp(toneRange, 0, 2)));
    record.Roots() = RootsCopy;
    // The reverse of the split done on loading: kind 3 without playing the tonic gives 48, and 48
    // >> 4 is 3 again.
    record.SetTonicByte(static_cast<uint8_t>((playTonic ? 1 : 0) + 16 * tonicKind));
    if (exercise == 1) record.SetVoicing(voicing);
    if (exercise == 3) record.SetCommonRoot(commonRoot);
    record.SetRemoveFifth(removeFifth);

    if (ItemsChanged) {
        // Built-in entries cannot be changed here, so only the user's entries are written back.
        for (int i = FirstUserItem - 1; i < ItemCount; ++i) {
            // The empty-entry text is only for display, so it is saved as an empty name; otherwise
            // the next load would take it for a real one. Other names are cut by bytes, since the
            // code page decides how many a character takes.
            const std::string name =
                entries[i].emptyText
                    ? std::string()
                    : CutToCodepageBytes(entries[i].text, nameCodepage, kNameLength);
            data.SetName(params_.section, i + 1, name);
            for (int t = 0; t < kTonesPerEntry; ++t)
                data.SetTone(params_.section, i + 1, t, WorkStructures[i][t]);
            data.SetToneCount(params_.section, i + 1, WorkCounts[i]);
        }
    }
    return ItemsChanged;
}

void ItemPageModel::SetChecked(int index, bool on) {
    if (index >= 0 && index < ItemCount) entries[index].checked = on;
}

void ItemPageModel::SelectAllItems() {
    if (!Loaded()) return;
    // Only adds check marks, so entries already checked stay so. Testing the count is what skips
    // empty entries, whose display text is not a name.
    for (int i = 0; i < ItemCount; ++i)
        if (WorkCounts[i] > 0 && !entries[i].text.empty()) entries[i].checked = true;
}

void ItemPageModel::DeselectAllItems() {
    if (!Loaded()) return;
    for (Entry& e : entries)
        e.checked = false;
}

std::vector<tToneDef> ItemPageModel::Tones(int index) const {
    if (index < 0 || index >= ItemCount) return {};
    // The count is a byte from the catalogue and may exceed the slot, so it is limited before it
    // is used as an end position.
    const int n = std::min<int>(WorkCounts[index], kTonesPerEntry);
    return {WorkStructures[index].begin(), WorkStructures[index].begin() + n};
}

int ItemPageModel::NewItemIndex() const {
    if (!CanAddNew()) return -1;
    // Only the count decides, so an entry that has a name but no tones is also free to be reused.
    for (int i = FirstUserItem - 1; i < ItemCount; ++i)
        if (WorkCounts[i] == 0) return i;
    return -1;
}

std::string ItemPageModel::EditorName(int index) const {
    if (index < 0 || index >= ItemCount || entries[index].emptyText) return {};
    return CutToCharacters(entries[index].text, kEditorNameLength);
}

void ItemPageModel::ApplyEdit(int index, std::span<const tToneDef> tones, const std::string& name) {
    if (!IsUserEntry(index)) return;
    const size_t n = std::min<size_t>(tones.size(), kTonesPerEntry);
    // Clears the whole slot, so that old tones beyond the new count are not saved with the entry.
    WorkStructures[index] = {};
    std::copy_n(tones.begin(), n, WorkStructures[index].begin());
    WorkCounts[index] = static_cast<uint8_t>(n);
    Entry& entry = entries[index];
    const std::string cut = CutToCharacters(name, kEditorNameLength);
    // An entry with a name but no tones keeps its name in the list, yet its count of 0 makes
    // saving uncheck it.
    entry.emptyText = n == 0 && cut.empty();
    entry.text = entry.emptyText ? InterfaceText(kEmptyEntryText) : cut;
    ItemsChanged = true;
}

void ItemPageModel::DeleteItem(int index) {
    if (!IsUserEntry(index)) return;
    // The tones stay in the working copy, but a count of 0 makes Tones return none and lets
    // NewItemIndex offer the entry again.
    WorkCounts[index] = 0;
    entries[index].text = InterfaceText(kEmptyEntryText);
    entries[index].emptyText = true;
    ItemsChanged = true;
}

}  // namespace vl
