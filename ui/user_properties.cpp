// The user properties dialog: two fields that never take more than the record can store.
#include "ui/user_properties.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/texts.h"
#include "store/records.h"
#include "ui/dialog_texts.h"

namespace vl {

namespace {

// Measures the converted text, because the other lengths differ: "é" is two bytes in UTF-8 but one
// in Windows-1252.
size_t StoredBytes(const QString& text) {
    return Utf8ToCp1252(text.toStdString()).size();
}

// Keeps a field within its stored length while the user types or pastes.
void LimitField(QLineEdit* edit, size_t maxBytes) {
    // A character takes at least one stored byte, and at most two UTF-16 units.
    edit->setMaxLength(static_cast<int>(2 * maxBytes));
    // textEdited is emitted for the user's edits only, so the setText below does not call this
    // handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maxBytes](const QString& text) {
        const QString cut = CutToStoredBytes(text, maxBytes);
        if (cut.size() == text.size()) return;
        // Taken before setText, which moves the cursor to the end, and limited to the shortened
        // text.
        const int cursor = std::min<int>(edit->cursorPosition(), static_cast<int>(cut.size()));
        edit->setText(cut);
        edit->setCursorPosition(cursor);
    });
}

}  // namespace

// Grows a prefix one character at a time and converts it again at each step. It stops at the first
// character that does not fit and does not look for narrower ones later, so the result is always a
// start of the text.
QString CutToStoredBytes(const QString& text, size_t maxBytes) {
    if (StoredBytes(text) <= maxBytes) return text;
    // Character by character (a character outside the basic plane is two UTF-16 units).
    QString kept;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken whole; a high surrogate at the very end counts as one unit.
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString next = kept + text.mid(i, len);
        if (StoredBytes(next) > maxBytes) break;
        kept = next;
        i += len;
    }
    return kept;
}

// Trimming comes first, so that leading spaces do not use up stored bytes. The cut is repeated
// here because the dialog's limit acts only on text the user edits.
void SetUserProperties(TFileUserV5& user, const QString& fullName, const QString& email) {
    user.SetFullName(CutToStoredBytes(fullName.trimmed(), kFullNameBytes).toStdString());
    user.SetEmail(CutToStoredBytes(email.trimmed(), kEmailBytes).toStdString());
}

// The record is changed only after OK. Cancel returns false and leaves it alone, and so does an
// exception while the dialog is built, after an error box.
bool EditUserProperties(QWidget* parent, TFileUserV5& user) {
    try {
        QDialog dialog(parent);
        dialog.setObjectName("TUserProperties");
        dialog.setWindowTitle(
            QString::fromStdString(InterfaceText(dlgtxt::kUserPropertiesCaption)));
        auto* layout = new QVBoxLayout(&dialog);
        auto* form = new QFormLayout;
        auto* name = new QLineEdit(QString::fromStdString(user.FullName()), &dialog);
        name->setObjectName("fullName");
        auto* email = new QLineEdit(QString::fromStdString(user.Email()), &dialog);
        email->setObjectName("email");
        LimitField(name, kFullNameBytes);
        LimitField(email, kEmailBytes);
        name->setMinimumWidth(320);
        form->addRow(QString::fromStdString(InterfaceText(dlgtxt::kFullName)), name);
        auto* hint =
            new QLabel(QString::fromStdString(InterfaceText(dlgtxt::kFullNameHint)), &dialog);
        hint->setWordWrap(true);
        form->addRow(QString(), hint);
        form->addRow(QString::fromStdString(InterfaceText(dlgtxt::kEmail)), email);
        layout->addLayout(form);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted) return false;
        // The texts are read while the dialog still exists, as it owns both fields and destroys
        // them on return.
        SetUserProperties(user, name->text(), email->text());
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox("Error initializing User properties form", e.what());
        return false;
    }
}

}  // namespace vl
