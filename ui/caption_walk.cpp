/*
 * Collects the captions on screen into one JSON array by walking Qt's object trees.
 * CaptionsOfVisibleWindows starts AddWidget at each visible top-level widget, which recurses
 * through the child widgets, and AddMenu does the same for the menu bar's menus, open or not.
 * Nothing is cached, so the result holds for the moment of the call.
 */
#include "ui/caption_walk.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTextDocument>

namespace vl {

namespace {

// Parents are followed past the window's edge, so the path of a dialog that has a parent starts at
// that parent's topmost object. Unnamed objects appear by class name.
QString Where(const QWidget* w) {
    QStringList names;
    for (const QObject* o = w; o; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    return names.join('/');
}

void Add(QJsonArray& out, const char* kind, const QString& text, const QString& where,
         bool icon = false) {
    out.append(QJsonObject{{"kind", kind}, {"text", text}, {"where", where}, {"icon", icon}});
}

// Rich text is shown as its plain text.
QString Shown(const QLabel* l) {
    if (l->textFormat() == Qt::PlainText || !Qt::mightBeRichText(l->text())) return l->text();
    QTextDocument d;
    d.setHtml(l->text());
    return d.toPlainText();
}

// A hidden entry is skipped with its whole submenu. The icon flag is set only for entries without
// text, unlike for buttons, which report their icon either way.
void AddMenu(QJsonArray& out, const QMenu* menu, const QString& where) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString here =
            where + "/" + (a->objectName().isEmpty() ? a->text() : a->objectName());
        Add(out, "action", a->text(), here, !a->icon().isNull() && a->text().isEmpty());
        if (a->menu()) AddMenu(out, a->menu(), here);
    }
}

void AddWidget(QJsonArray& out, QWidget* w) {
    if (!w->isVisible()) return;
    const QString where = Where(w);
    if (w->isWindow() && !w->windowTitle().isEmpty()) Add(out, "title", w->windowTitle(), where);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        Add(out, "button", b->text(), where, !b->icon().isNull());
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (!l->pixmap().isNull() || !l->picture().isNull()) return;
        Add(out, "label", Shown(l), where);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        Add(out, "group", g->title(), where);
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i)) Add(out, "tab", t->tabText(i), where, !t->tabIcon(i).isNull());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // The entries are read without opening the list. Those of an editable box are left out.
        if (!c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                Add(out, "item", c->itemText(i), where);
    } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < lw->count(); ++i)
            Add(out, "item", lw->item(i)->text(), where);
    }
    // Child windows are skipped because topLevelWidgets lists them too; following them here would
    // report their captions twice.
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow()) AddWidget(out, cw);
}

}  // namespace

QJsonArray CaptionsOfVisibleWindows() {
    QJsonArray out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Open menus are top-level widgets as well; those of the menu bar are reached through its
        // actions below.
        if (!top->isVisible() || qobject_cast<QMenu*>(top)) continue;
        AddWidget(out, top);
        if (auto* main = qobject_cast<QMainWindow*>(top); main && main->menuBar())
            for (QAction* a : main->menuBar()->actions())
                if (a->isVisible() && a->menu()) {
                    Add(out, "action", a->text(), Where(main) + "/" + a->objectName());
                    AddMenu(out, a->menu(), Where(main) + "/" + a->text());
                }
    }
    return out;
}

}  // namespace vl
