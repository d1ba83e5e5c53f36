/*
 * Collects the access keys a window offers and presses them the way a user would, so tests can
 * check that no two captions share a key and that each key reaches the control its caption names.
 * VisibleAccessKeys walks the window's menu bars, tab bars, buttons and buddied labels, keeping
 * every caption from which Qt reads a mnemonic. Clashes groups that list by key. PressAndSee sends
 * Alt plus the key through PressAlt and then judges the outcome by the kind of widget that owns
 * the key. Each AccessKey carries the key, the caption, the owning widget and, for bar entries,
 * the entry's index, which PressAndSee compares against afterwards.
 */
#include "support/AccessKeys.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

namespace testsupport {

namespace {

// The letter Qt makes the access key of a caption, or a null QChar.
QChar keyOf(const QString& caption) {
    // QKeySequence::mnemonic reads the letter after a single ampersand; a caption with no such
    // letter gives an empty sequence, and then a null QChar is returned.
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty()) return {};
    const int key = mnemonic[0].key();
    // A QChar holds one UTF-16 unit, so only keys from 1 to 0xFFFF become a letter. The letter is
    // upper-cased so that "&save" and "&Save" count as the same key in Clashes.
    return key > 0 && key < 0x10000 ? QChar(char16_t(key)).toUpper() : QChar();
}

// Captions without an access key are dropped here. index stays -1 for buttons and labels; only
// menu bar and tab bar entries pass their position.
void add(QList<AccessKey>& out, const QString& caption, QWidget* owner, int index = -1) {
    const QChar key = keyOf(caption);
    if (!key.isNull()) out << AccessKey{key, caption, owner, index};
}

// Names a widget in a failure message: its object name, else its class name, else "nothing" when
// there is no widget, as when no widget has the focus.
QString nameOf(const QWidget* w) {
    if (!w) return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

}  // namespace

QList<AccessKey> VisibleAccessKeys(QWidget* window) {
    QList<AccessKey> out;
    // The window itself always counts as shown. Any other widget must be visible relative to the
    // window, so controls on a hidden page or panel are left out even while the window is not on
    // screen.
    const auto shown = [window](QWidget* w) { return w == window || w->isVisibleTo(window); };
    // Menu bar and tab entries keep their index, because their captions belong to actions and tabs
    // rather than to widgets that PressAndSee could test directly.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (shown(bar))
            for (int i = 0; i < bar->actions().size(); ++i)
                if (bar->actions()[i]->isVisible()) add(out, bar->actions()[i]->text(), bar, i);
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        if (shown(bar))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i)) add(out, bar->tabText(i), bar, i);
    // Buttons report their own text and carry no index; hidden tabs and invisible actions are
    // skipped above in the same way that hidden buttons are skipped here.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (shown(button)) add(out, button->text(), button);
    // A label offers a key only when it has a buddy, since without one Alt plus its letter has
    // nowhere to go. This is also why PressAndSee can read the buddy without a null check.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() && shown(label)) add(out, label->text(), label);
    return out;
}

QStringList Clashes(const QList<AccessKey>& keys) {
    // QMap keeps its keys sorted, so the clashes come out in key order. For example, "&Next >" and
    // "&Name" both on N give the single line "N: &Next > | &Name".
    QMap<QChar, QStringList> byKey;
    for (const AccessKey& k : keys) byKey[k.key] << k.caption;
    QStringList out;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1) out << QString(it.key()) + QStringLiteral(": ") + it.value().join(QStringLiteral(" | "));
    return out;
}

// Entries of a menu get the menu as their owner and no index, so PressAndSee answers them with its
// final "no control" message.
QList<AccessKey> MenuAccessKeys(QMenu* menu) {
    QList<AccessKey> out;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator()) add(out, a->text(), menu);
    return out;
}

void PressAlt(QWidget* window, QChar key) {
    // The QPointer becomes null if the key press closes the window, so the wait below stops
    // instead of reading a deleted widget.
    const QPointer<QWidget> held(window);
    // Qt::Key values for letters equal their upper-case code points, hence the toUpper.
    QTest::keyClick(window, Qt::Key(key.toUpper().unicode()), Qt::AltModifier);
    // An animated click ends 100 ms after its press; a machine under load ends it later,
    // so wait on while a button of the window is still held down.
    QTest::qWait(150);
    const auto anyDown = [&held] {
        // A tool button stays down while the menu it opened is shown.
        if (!held || QApplication::activePopupWidget()) return false;
        const QList<QAbstractButton*> buttons = held->findChildren<QAbstractButton*>();
        return std::any_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton* b) { return b->isDown(); });
    };
    // After the first 150 ms, this polls every 20 ms for at most 3 s more and stops as soon as no
    // button of the window is down.
    for (int waited = 0; waited < 3000 && anyDown(); waited += 20) QTest::qWait(20);
}

QString PressAndSee(QWidget* window, const AccessKey& k) {
    if (auto* button = qobject_cast<QAbstractButton*>(k.owner)) {
        // Remembered so that a checkable box can be judged by whether the press actually toggled
        // it.
        const bool wasChecked = button->isChecked();
        // The spy is made before the press so that a click emitted during PressAlt is caught.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        PressAlt(window, k.key);
        // A machine under load may end the click later.
        for (int waited = 0; clicked.isEmpty() && button->isDown() && waited < 2000; waited += 20) QTest::qWait(20);
        // An empty result means the key worked; any text says what happened instead.
        if (clicked.isEmpty()) return QStringLiteral("not clicked; the focus is on ") + nameOf(QApplication::focusWidget());
        // A plain checkable button must flip. An auto-exclusive one, a radio choice, must end up
        // checked, because clicking an already chosen one leaves it as it was.
        if (button->isCheckable() && !button->autoExclusive() && button->isChecked() == wasChecked)
            return QStringLiteral("clicked but not changed");
        if (button->autoExclusive() && !button->isChecked()) return QStringLiteral("clicked but not chosen");
        return {};
    }
    if (auto* label = qobject_cast<QLabel*>(k.owner)) {
        PressAlt(window, k.key);
        QWidget* box = label->buddy();
        QWidget* focus = QApplication::focusWidget();
        // The focus may land on the buddy itself, or reach it through a focus proxy in either
        // direction.
        if (focus && (focus == box || focus->focusProxy() == box || box->focusProxy() == focus)) return {};
        return QStringLiteral("the focus is on ") + nameOf(focus);
    }
    if (auto* bar = qobject_cast<QTabBar*>(k.owner)) {
        PressAlt(window, k.key);
        // Succeeds when the pressed tab became current; for example, the key of tab 2 must leave
        // currentIndex at 2.
        return bar->currentIndex() == k.index ? QString() : QStringLiteral("tab %1 shown").arg(bar->currentIndex());
    }
    if (auto* bar = qobject_cast<QMenuBar*>(k.owner)) {
        PressAlt(window, k.key);
        QWidget* open = QApplication::activePopupWidget();
        // value() gives nullptr for an index outside the list, so an index that no longer matches
        // yields no menu.
        const QMenu* menu = bar->actions().value(k.index) ? bar->actions().value(k.index)->menu() : nullptr;
        // The popup is closed before answering, so the next key press starts with no menu open.
        if (open) open->close();
        return open && open == menu ? QString() : QStringLiteral("opened ") + nameOf(open);
    }
    return QStringLiteral("no control of a kind that answers");
}

}  // namespace testsupport
