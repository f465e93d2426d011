// Common.da5 (the id counters) and Class.da5 (the classes, only ever read here).
#include <algorithm>

#include "base/files.h"
#include "base/messages.h"
#include "store/data_file.h"
#include "store/store_texts.h"
#include "store/user_store.h"

namespace vl {
namespace {
constexpr size_t kCommonSize = TFileCommonV5::kSize;
}

void UserStore::LoadCommonBlock() {
    auto file = OpenDataFileForRead(CommonFile());
    if (!file) return;  // reported; the in-memory block stays
    TFileCommonV5 block;
    size_t got = 0;
    try {
        got = file->ReadAt(0, block.b);
    } catch (const FileError& e) {
        ShowErrorBox(e.what());
        return;
    }
    // Gives up the read lock first: SaveCommonBlock opens the same file for writing, and its
    // exclusive lock would find this one still held, even within one program.
    file.reset();
    // A file that is too short, such as the empty one that opening creates, is replaced by the
    // defaults.
    if (got == kCommonSize) {
        common_ = block;
    } else {
        common_ = DefaultCommonBlock();
        SaveCommonBlock(false);
    }
}

bool UserStore::SaveCommonBlock(bool keepCounters) {
    std::string message = StoreText(kTextCannotSaveCommon);
    auto file = OpenDataFileForWrite(CommonFile(), message);
    if (!file) return false;
    try {
        TFileCommonV5 onDisk;
        size_t got = file->ReadAt(0, onDisk.b);
        TFileCommonV5 block = common_;
        // The four bytes from kNextClassId on are taken from the disk, since ids may have been
        // handed out there after common_ was loaded; writing the older values back would hand them
        // out twice. With keepCounters the values in memory win.
        if (got == kCommonSize && !keepCounters) {
            std::copy_n(onDisk.b.begin() + TFileCommonV5::kNextClassId, 4,
                        block.b.begin() + TFileCommonV5::kNextClassId);
        }
        file->Replace(block.b);
        common_ = block;
        return true;
    } catch (const FileError& e) {
        ShowErrorBox(message, e.what());
        return false;
    }
}

// Reads, raises and writes the counter under one write lock, so two programs cannot draw the same
// number. The file holds the next free id: 7 on disk returns 7 and leaves 8. The last id given out
// is 65534, and 0 means failure.
uint16_t UserStore::NextUniqueId(int kind) {
    std::string message = StoreText(kTextCannotWriteIds);
    auto file = OpenDataFileForWrite(CommonFile(), message);
    if (!file) return 0;
    try {
        TFileCommonV5 block;
        size_t got = file->ReadAt(0, block.b);
        if (got == 0) {
            block = DefaultCommonBlock();  // a new data folder
        } else if (got < kCommonSize) {
            ShowErrorBox("Error assigning unique ID for user");
            block = common_;
        }
        size_t off = kind == 1 ? TFileCommonV5::kNextClassId : TFileCommonV5::kNextUserId;
        uint16_t id = block.get<uint16_t>(off);
        if (id == 0 || id == UINT16_MAX) {
            // Handing out 0, or counting past the top, would give two users or classes one id.
            ShowErrorBox("Error assigning unique ID for user", StoreText(kTextNoFreeId));
            return 0;
        }
        block.set<uint16_t>(off, static_cast<uint16_t>(id + 1));
        file->Replace(block.b);
        common_ = block;
        return id;
    } catch (const FileError& e) {
        ShowErrorBox(message, e.what());
        return 0;
    }
}

void UserStore::LoadClasses() {
    const auto read = ReadWholeDataFile(ClassFile());
    // Leaves before the list is cleared, so a failed read keeps the old classes; if none were
    // loaded yet, the next ClassNameOf tries again.
    if (!read) return;
    classes_.clear();
    for (const auto& c : LoadRecords<TFileClassV5>(*read))
        if (c.Id() != 0) classes_.push_back(c);
    std::stable_sort(classes_.begin(), classes_.end(),
                     [](const auto& a, const auto& b) { return a.Name() < b.Name(); });
    classesLoaded_ = true;
}

std::string UserStore::ClassNameOf(int classId) {
    if (!classesLoaded_) LoadClasses();
    for (const auto& c : classes_)
        if (c.Id() == classId) return c.Name();
    return {};
}

}  // namespace vl
