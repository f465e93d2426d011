/*
 * Shows message boxes, tips, the about box and the shortcut list, all built in code. The message
 * box, the about box and the list run their own event loop, so their callers wait until they are
 * closed. A tip window is shown without waiting and deletes itself. The tip mask in the settings
 * record links one tip with the next call: a cleared bit keeps that tip away. The shortcut list
 * takes its rows from the menus at the moment it is opened.
 */
#include "ui/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/texts.h"
#include "settings/settings_record.h"
#include "ui/art.h"
#include "ui/ui_texts.h"

namespace vl {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// In scripted mode no widget is created. Each call uses up the front entry of answers, so the
// entries must stand in the order in which the messages come.
MsgResult QtMessageSink::Show(const std::string& caption, const std::string& text,
                              MsgButtons buttons, MsgIcon icon) {
    if (scripted) {
        if (record) record(caption, text);
        if (!answers.empty()) {
            MsgResult r = answers.front();
            answers.erase(answers.begin());
            return r;
        }
        return CautiousAnswer(buttons);
    }
    QMessageBox box(parent);
    // An empty caption falls back to the program title, so the box always has one to show.
    box.setWindowTitle(Q(caption.empty() ? std::string(kAppTitle) : caption));
    box.setText(Q(text));
    box.setIcon(icon == MsgIcon::Error      ? QMessageBox::Critical
                : icon == MsgIcon::Warning  ? QMessageBox::Warning
                : icon == MsgIcon::Question ? QMessageBox::Question
                : icon == MsgIcon::None     ? QMessageBox::NoIcon
                                            : QMessageBox::Information);
    using B = QMessageBox::StandardButton;
    switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(B::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(B::Ok | B::Cancel);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(B::Yes | B::No);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(B::Yes | B::No | B::Cancel);
            break;
        case MsgButtons::RetryCancel:
            box.setStandardButtons(B::Retry | B::Cancel);
            break;
    }
    // Cancel has no case of its own: it and other results end in the default branch, where the
    // answer depends on the button set alone.
    switch (box.exec()) {
        case B::Ok:
            return MsgResult::Ok;
        case B::Yes:
            return MsgResult::Yes;
        case B::No:
            return MsgResult::No;
        case B::Retry:
            return MsgResult::Retry;
        default:
            return CautiousAnswer(buttons);
    }
}

void ShowTipWindow(QWidget* parent, SettingsRecord& settings, int number) {
    // The mask has 32 bits, so a number outside 0 to 31 has no bit, and shifting by it would be
    // undefined.
    if (number < 0 || number > 31) return;
    const uint32_t mask = settings.Get(setting::kTipsMask);
    // The shift binds tighter than the &, so this reads bit number. With mask 0xB (binary 1011)
    // tips 0, 1 and 3 may appear and tip 2 may not. A tip without a text is skipped as well.
    if ((mask >> number & 1u) == 0 || !HasInterfaceText(uitxt::kTip0 + number)) return;
    auto* dlg = new QDialog(parent);
    dlg->setObjectName(QString("Tip%1").arg(number));
    // The dialog outlives this function, so it is created on the heap and frees itself when
    // closed.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(Q(InterfaceText(uitxt::kTipCaption)));
    auto* layout = new QVBoxLayout(dlg);
    auto* row = new QHBoxLayout();
    auto* icon = new QLabel(dlg);
    icon->setPixmap(ArtPixmap("info_other", QSize(40, 44), dlg->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(Q(InterfaceText(uitxt::kTip0 + number)), dlg);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    row->addWidget(icon);
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto* off = new QCheckBox(Q(InterfaceText(uitxt::kTipDontShow)), dlg);
    layout->addWidget(off);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dlg);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    // The signal comes for OK and for closing the window alike, so the box counts either way. The
    // mask is read again here because another tip may have changed it meanwhile. For tip 3, 0xF
    // becomes 0x7.
    QObject::connect(dlg, &QDialog::finished, dlg, [off, number, &settings](int) {
        if (!off->isChecked()) return;
        settings.Set(setting::kTipsMask, settings.Get(setting::kTipsMask) & ~(1u << number));
    });
    dlg->show();
}

void ShowAboutBox(QWidget* parent) {
    QMessageBox box(parent);
    // The '&' marks the access key in menu texts; a window title would show it as a character.
    box.setWindowTitle(Q(InterfaceText(uitxt::kAbout)).remove('&'));
    box.setIconPixmap(
        ArtPixmap("app_icon", QSize(64, 64), parent ? parent->devicePixelRatioF() : 1));
    box.setText(QString("<b>%1</b> %2").arg(kAppTitle, QStringLiteral("5.0")));
    box.setInformativeText(Q(InterfaceText(uitxt::kAboutText)));
    box.exec();
}

std::vector<std::pair<QString, QString>> ShortcutRows(QWidget* mainWindow) {
    std::vector<std::pair<QString, QString>> rows;
    QList<QAction*> seen;
    // The search below also finds submenus as menus of their own, so an entry that opens one can
    // be skipped without losing its actions. An action that appears in several menus is listed
    // once, where it is met first.
    auto walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu() || a->isSeparator() || !a->isVisible() || a->shortcut().isEmpty() ||
                seen.contains(a))
                continue;
            seen.push_back(a);
            QStringList keys;
            // The test above looks at the primary shortcut, but the row names all keys of the
            // action, joined by commas.
            for (const QKeySequence& k : a->shortcuts())
                keys << k.toString(QKeySequence::NativeText);
            rows.emplace_back(a->text().remove('&'), keys.join(", "));
        }
    };
    if (mainWindow)
        for (QMenu* m : mainWindow->findChildren<QMenu*>())
            walk(m);
    return rows;
}

void ShowShortcutList(QWidget* parent) {
    QDialog dlg(parent);
    dlg.setWindowTitle(Q(InterfaceText(uitxt::kKeyboardShortcuts)).remove('&'));
    auto* layout = new QVBoxLayout(&dlg);
    auto* table = new QTableWidget(&dlg);
    table->setColumnCount(2);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const auto& [action, keys] : ShortcutRows(parent)) {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(action));
        table->setItem(row, 1, new QTableWidgetItem(keys));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    // A Close button has the reject role, so the button box reports it through rejected and not
    // accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    dlg.resize(480, 520);
    dlg.exec();
}

}  // namespace vl
