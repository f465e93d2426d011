// The user properties dialog: the full name and the e-mail address of the current user, kept
// in the user record as String[31] and String[127] of the Windows-1252 code page.
#pragma once

#include <QString>
#include <cstddef>

class QWidget;

namespace vl {

struct TFileUserV5;

inline constexpr size_t kFullNameBytes = 31;
inline constexpr size_t kEmailBytes = 127;

// The longest start of `text` whose stored form (Windows-1252, as the user records hold it)
// fits in `maxBytes`; the cut falls between characters, never inside one.
QString CutToStoredBytes(const QString& text, size_t maxBytes);

// The two texts, cut to their fields, into the record (the checksum is the store's to set when
// it saves the record).
void SetUserProperties(TFileUserV5& user, const QString& fullName, const QString& email);

// The dialog on the record; true on OK, when the record holds the new texts. The caller saves
// the user.
bool EditUserProperties(QWidget* parent, TFileUserV5& user);

}  // namespace vl
