// The shared files of the data folder: Users.da5 (with its backup Users.re5), Common.da5,
// Class.da5 and Chord.da5, one input holding all five (fuzz_support.h SplitFiles).
#include "music/catalog.h"
#include "store/user_store.h"
#include "tests/fuzz/fuzz_support.h"

// Spreads one input over the five shared files in an emptied scratch folder, then runs the store's
// readers over them. Checksums must hold for the listed users and for the one looked up as ANNA.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    const auto files = vl::fuzz::SplitFiles(data, size, 5);
    const auto& dir = vl::fuzz::ScratchFolder();
    vl::UserStore store(dir);
    vl::fuzz::WriteBytes(store.UsersFile(), files[0]);
    vl::fuzz::WriteBytes(store.UsersBackupFile(), files[1]);
    vl::fuzz::WriteBytes(store.CommonFile(), files[2]);
    vl::fuzz::WriteBytes(store.ClassFile(), files[3]);
    vl::fuzz::WriteBytes(store.ChordFile(), files[4]);

    for (const auto& u : store.AllUsers())
        VL_FUZZ_CHECK(u.record.CrcOk());
    if (auto u = store.FindUser(0, "ANNA", true)) VL_FUZZ_CHECK(u->CrcOk());
    (void)store.FindUser(3, {}, false);
    store.LoadCommonBlock();
    const uint16_t a = store.NextUniqueId(2);
    const uint16_t b = store.NextUniqueId(2);
    // Zero is let through on either side, so two zeros pass; two nonzero ids must differ.
    VL_FUZZ_CHECK(a == 0 || b == 0 || a != b);
    store.LoadClasses();
    (void)store.ClassNameOf(1);
    vl::tChordData catalog = vl::BuiltInCatalog();
    // Custom names are read on top of the built-in catalogue.
    store.LoadCustomNames(catalog);
    return 0;
}
