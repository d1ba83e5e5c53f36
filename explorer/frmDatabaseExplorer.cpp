/*
 * Main explorer window. It owns the connection tree shown from the oLHXML document, the tabbed
 * right panel, menus, toolbars, a busy animation and the state of a running query. One shared
 * instance is shown through Install; Show runs Form_Load once, and Unload tears everything down
 * once. Tree edits go through TreeDocument, then PopulateLHXML rebuilds the tree, SaveHistory
 * stores it, and the selection is restored by its row path. An application-wide event filter
 * routes keys and tree mouse presses to the handlers, and most handlers run their bodies through
 * Trap under a name from source().
 */
#include "explorer/frmDatabaseExplorer.h"

#include "core/TreeFill.h"
#include "core/frmAbout.h"
#include "core/frmSplash.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "explorer/ExplorerWidgets.h"
#include "explorer/NodeSelection.h"
#include "explorer/PaneGeometry.h"
#include "explorer/TreeDocument.h"
#include "platform/ui/Host.h"

#include <QAction>
#include <QApplication>
#include <QThreadPool>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace bGlobal;
using PaneGeometry::px;

namespace {

// Visual Basic key codes and shift masks.
constexpr int vbKeyE = 69;
constexpr int vbKeyF1 = 112;
constexpr int vbKeyF5 = 116;

// F1 to F24 map onto consecutive codes from 112, so F5 gives 116. Qt's letters and digits already
// carry their character codes (Key_E is 69), and every other key gives 0 and is ignored.
int vbKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vbKeyF1 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    return 0;
}

// For example, source("Form_Load") gives "frmDatabaseExplorer.Form_Load".
QString source(const char* procedure) { return QStringLiteral("frmDatabaseExplorer.") + QLatin1String(procedure); }

[[noreturn]] void objectRequired() {
    throw platform::RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object variable or With block variable not set"));
}

// A node's place: its row under each of its ancestors, from the top; empty for none.
QList<int> rowsOf(QTreeWidgetItem* node) {
    // For the third child of the first top-level item, the result is {0, 2}.
    QList<int> rows;
    for (; node; node = node->parent())
        rows.prepend(node->parent() ? node->parent()->indexOfChild(node) : node->treeWidget()->indexOfTopLevelItem(node));
    return rows;
}

// The node at that place, or null when the tree has none there.
QTreeWidgetItem* nodeAt(QTreeWidget* tree, const QList<int>& rows) {
    QTreeWidgetItem* node = nullptr;
    for (int row : rows) {
        // Each node gets EnsureFilled before its children are read, so a path restored after a
        // rebuild can descend into nodes whose children are filled on demand.
        TreeNodes::EnsureFilled(node);
        node = node ? node->child(row) : tree->topLevelItem(row);
        if (!node) return nullptr;
    }
    return node;
}

// The keys loaded into the tree's image list from the icons folder; the same names are used as
// tree image keys, such as CONSOLEROOT for the root.
const QStringList kTreeImageKeys = {
    QStringLiteral("TABLES"), QStringLiteral("TABLE"), QStringLiteral("TRIGGERS"), QStringLiteral("TRIGGER"),
    QStringLiteral("INDEXES"), QStringLiteral("INDEX"), QStringLiteral("VIEWS"), QStringLiteral("VIEW"),
    QStringLiteral("STOREDPROCEDURES"), QStringLiteral("STOREDPROCEDURE"), QStringLiteral("FOREIGNKEYS"),
    QStringLiteral("FOREIGNKEY"), QStringLiteral("CONSOLEROOT"), QStringLiteral("DATABASECONNECTION"),
    QStringLiteral("DATABASECONNECTION_STOPPED"), QStringLiteral("DATABASEGROUP"), QStringLiteral("PRIMARYKEY")};
const QStringList kToolImageKeys = {QStringLiteral("DATABASEGROUP"), QStringLiteral("DATABASECONNECTION"),
                                    QStringLiteral("SAVE"), QStringLiteral("PRINT"), QStringLiteral("STOP"),
                                    QStringLiteral("QUERY"), QStringLiteral("EXECUTE"), QStringLiteral("TEMPLATE")};

QString animationFile() { return AppPath() + QStringLiteral("/images/gears.svg"); }

// A procedure of the load path: a component that cannot be created ends the program
// after its own message; anything else is sorted as every trap sorts it.
template <class F>
void loadGuard(const QString& src, F&& body) {
    // The body runs once; only std::exception types are caught here.
    try {
        body();
    } catch (const std::exception& e) {
        const long n = Describe(e).first;
        // Only these two error numbers end the program, with exit code 1; every other error goes
        // to CommandError.
        if (n == 429 || n == 339) {
            Critical(QStringLiteral("Activex controls required for Morvalex is not installed properly, \r\nCheck and try again later."));
            platform::ui::endProgram(1);
        }
        CommandError(e, src);
    }
}

}  // namespace

// ---- the shared instance ---------------------------------------------------------------

void frmDatabaseExplorer::Install() {
    // Lets the splash screen show the shared window, loading it on first use.
    frmSplash::showMainWindow.Provide([] { instance().Show(); });
}

frmDatabaseExplorer::frmDatabaseExplorer() {
    setObjectName(QStringLiteral("frmDatabaseExplorer"));
    setWindowTitle(kAppTitle);
    // Closing must not destroy the window; Unload schedules its deletion itself.
    setAttribute(Qt::WA_DeleteOnClose, false);

    imlTreeIcons = new ImageList(this);
    imlTreeIcons->setObjectName(QStringLiteral("imlTreeIcons"));
    imlTreeIcons->LoadFolder(AppPath() + QStringLiteral("/images/icons"), kTreeImageKeys);
    imlToolImage = new ImageList(this);
    imlToolImage->setObjectName(QStringLiteral("imlToolImage"));
    imlToolImage->LoadFolder(AppPath() + QStringLiteral("/images/icons"), kToolImageKeys);

    tmAnimate = new QTimer(this);
    tmAnimate->setObjectName(QStringLiteral("tmAnimate"));
    // The animation is refreshed every 250 ms while it runs.
    tmAnimate->setInterval(250);
    connect(tmAnimate, &QTimer::timeout, this, &frmDatabaseExplorer::tmAnimate_Timer);

    BuildMenus();
    BuildToolbar();
    BuildPanes();
    BuildStatusBar();
    ConnectObjectList();

    // The design's client area is 11880 x 8190 twips; the menu bar comes on top.
    resize(px(11880), px(8190) + menuBar()->sizeHint().height());
    setMinimumSize(640, 420);

    // The window sees keys before its controls do.
    qApp->installEventFilter(this);
}

void frmDatabaseExplorer::Show() {
    // Form_Load runs only on the first Show.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    // A window that is no longer the shared instance, or is unloading, is not shown again.
    if (IsSharedInstance() && !m_unloading) show();
}

void frmDatabaseExplorer::Unload() {
    // Guards against re-entry, since Unload calls close and closeEvent calls Unload.
    if (m_unloading) return;
    m_unloading = true;
    // A preview's worker writes no file once the temporary files are cleared away.
    AbandonPendingPreview();
    // Waits for the abandoned preview worker before the unload steps below clear the temporary
    // files.
    if (m_previewThread) m_previewThread->waitForDone();
    // A window that was never loaded skips the query-unload and unload handlers.
    if (m_loaded) {
        Form_QueryUnload();
        Form_Unload();
    }
    tmAnimate->stop();
    if (m_clock) m_clock->stop();
    ReleaseInstance();
    // close re-enters closeEvent, which sees m_unloading and only accepts.
    if (isVisible()) close();
    deleteLater();
}

void frmDatabaseExplorer::closeEvent(QCloseEvent* e) {
    // Closing never is refused: the history is written and the window unloads. A
    // statement still running is cancelled first; the window closes once it has ended.
    if (m_queryRunning && !m_unloading) {
        // The close is refused for now; m_closeAfterQuery records that it was asked for.
        m_closeAfterQuery = true;
        cmdCancelQuery_Click();
        e->ignore();
        return;
    }
    if (!m_unloading) Unload();
    e->accept();
}

bool frmDatabaseExplorer::eventFilter(QObject* watched, QEvent* e) {
    // While a query runs, input the helper drops never reaches the handlers below.
    if (m_queryRunning && DropInputWhileQueryRuns(watched, e)) return true;
    // The tree's menu key and Shift+F10 open the selected node's context menu; the
    // tree has no other context menu.
    if (trvMain && (watched == trvMain || watched == trvMain->viewport())) {
        // Context-menu events on the tree are swallowed, so only the keys below open a menu.
        if (e->type() == QEvent::ContextMenu) return true;
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
                trvMain_ContextKey();
                return true;
            }
        }
    }
    switch (e->type()) {
    case QEvent::KeyPress:
        if (watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            QWidget* focus = QApplication::focusWidget();
            // A key goes first to the focus widget (or to the window without one);
            // the window takes it there, before the control does.
            const bool first = focus && focus->window() == this ? w == focus : w == this;
            if (w->window() == this && first) {
                auto* key = static_cast<QKeyEvent*>(e);
                // Only keys vbKeyCode maps (function keys, letters, digits) reach Form_KeyDown.
                if (const int code = vbKeyCode(key->key())) Form_KeyDown(code, vbShift(key->modifiers()));
            }
        }
        break;
    case QEvent::Resize:
        // The main area and the query page are laid out by hand on each resize.
        if (watched == m_mainArea) LayoutMainArea();
        if (watched == m_queryPage) LayoutQueryPage();
        break;
    case QEvent::MouseButtonPress:
        if (trvMain && watched == trvMain->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(e);
            // The position is in the tree viewport's coordinates.
            trvMain_MouseDown(vbButton(mouse->button()), vbShift(mouse->modifiers()), mouse->position().toPoint());
        }
        break;
    default: break;
    }
    // The event is always passed on, so the controls still receive it.
    return QMainWindow::eventFilter(watched, e);
}

void frmDatabaseExplorer::PopupBelow(QToolButton* button, QMenu* menu) {
    if (!button || !menu) return;
    // Opens the menu at the button's bottom-left corner.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// ---- load and unload ---------------------------------------------------------------------

void frmDatabaseExplorer::Form_Load() {
    loadGuard(source("Form_Load"), [&] {
        // Qt layouts keep the controls laid out when the window is resized.
        gHelpFile = AppPath() + QStringLiteral("/help/index.html");
        setWindowTitle(kAppTitle + QLatin1Char(' ') + kCompany);
        ssRHPanel->setCurrentIndex(0);
        EnableMainQuery(false);
        // These four menu items are shown explicitly on load.
        for (QAction* a : {mnuSubLevel3.value(6), mnuSubLevel4.value(4), mnuSubLevel4.value(3), mnuSubLevel4.value(5)})
            a->setVisible(true);
        ssRHPanel->setTabVisible(3, true);
        mnuMainQuery->menuAction()->setVisible(true);
        wbAnimation->Navigate(QStringLiteral("about:blank"));
        if (wbReport->Busy()) wbReport->Stop();
        wbReport->Navigate(QStringLiteral("about:blank"));
        wbXMLPreview->Navigate(QStringLiteral("about:blank"));
        mnuSubPreviewTool.value(1)->setEnabled(false);
        MapToolbarImages();
        // Each load starts with new, empty tree and history documents.
        oLHXML = std::make_shared<cXML>();
        oHistoryXML = std::make_shared<cXML>();
        // Tabs 1 to 3 start disabled, leaving only the first tab usable.
        for (int tab : {1, 2, 3}) ssRHPanel->setTabEnabled(tab, false);
        // FocusConnection looks the tree node up by this index.
        iCurrentNodeIndex = 1;
        ssRHPanel->setCurrentIndex(0);
        SaveMenus(false);
        LoadHistoryXML();
        ssRHPanel->setCurrentIndex(0);
        AddCSSFileNames();
        // Command-line handling runs last, after the history has been loaded.
        HandleCLP();
    });
}

void frmDatabaseExplorer::Form_Unload() {
    Trap(source("Form_Unload"), [&] {
        mQueryConnection.reset();
        // Temporary files are kept when gErrorOccurred is set.
        if (!gErrorOccurred) ClearAllTemporaryFiles();
        UnloadAllForms(FormName());
    });
}

// ---- the tree document -------------------------------------------------------------------

void frmDatabaseExplorer::RenameCurrentGroup(const QString& sPGroupName) {
    Trap(source("RenameCurrentGroup"), [&] {
        if (!oLHXML) objectRequired();
        TreeDocument::RenameGroup(*oLHXML, gGroupIndex, sPGroupName);
        // The renamed group has a new key but keeps its place.
        const QList<int> selected = rowsOf(trvMain->currentItem());
        PopulateLHXML();
        SaveHistory();
        // If the old place no longer exists, nodeAt gives null and ShowSelection receives null.
        ShowSelection(nodeAt(trvMain, selected));
    });
}

void frmDatabaseExplorer::PopulateLHXML() {
    Trap(source("PopulateLHXML"), [&] {
        // The tree is cleared and re-rooted, and gShownNames is emptied before the nodes are shown
        // again.
        AddTreeViewRoot();
        gShownNames.clear();
        if (!oLHXML) objectRequired();
        // Without a document, DisplayNodes receives a null node.
        const XmlNode node = oLHXML->HasDocument() ? oLHXML->FindNode(QStringLiteral("DATABASESTRUCTURES")) : XmlNode();
        DisplayNodes(*this, node);
    });
}

void frmDatabaseExplorer::AddNewGroupName(const QString& sPGroupName) {
    Trap(source("AddNewGroupName"), [&] {
        if (!oLHXML) objectRequired();
        TreeDocument::AddGroup(*oLHXML, sPGroupName);
        // The new group comes last: every other node keeps its place.
        const QList<int> selected = rowsOf(trvMain->currentItem());
        PopulateLHXML();
        SaveHistory();
        ShowSelection(nodeAt(trvMain, selected));
    });
}

void frmDatabaseExplorer::AddNewDBConnection(const QString& sConnectionString) {
    Trap(source("AddNewDBConnection"), [&] {
        if (!oLHXML) objectRequired();
        // Unlike the group methods, this neither rebuilds the tree nor saves the history.
        TreeDocument::AddDBConnection(*oLHXML, sConnectionString);
    });
}

void frmDatabaseExplorer::AddTreeViewRoot() {
    Trap(source("AddTreeViewRoot"), [&] {
        TreeNodes::Clear(trvMain);
        QTreeWidgetItem* root = TreeNodes::Add(trvMain, nullptr, QStringLiteral("Database Structures"),
                                               QStringLiteral("Morvalex Database Structures"), QStringLiteral("CONSOLEROOT"),
                                               imlTreeIcons->Image(QStringLiteral("CONSOLEROOT")));
        TreeNodes::EnsureVisible(root);
        TreeNodes::SetTag(root, QStringLiteral("1"));
    });
}

bool frmDatabaseExplorer::GenerateLHXML() {
    // Returns true on success and false when Trap catches an error.
    return TrapValue(source("GenerateLHXML"), [&] {
        if (!oLHXML || !oStructureXML) objectRequired();
        TreeDocument::AddFileConnection(*oLHXML, *oStructureXML);
        return true;
    }, false);
}

void frmDatabaseExplorer::FetchXMLDBInfo() {
    Trap(source("FetchXMLDBInfo"), [&] {
        // Without a structure document nothing is read and the globals stay as they were.
        if (oStructureXML) TreeDocument::FetchXMLDBInfo(*oStructureXML);
    });
}

void frmDatabaseExplorer::FocusConnection() {
    Trap(source("FocusConnection"), [&] {
        QTreeWidgetItem* node = TreeNodes::FindByIndex(trvMain, iCurrentNodeIndex);
        // A missing node raises error 35600 inside Trap.
        if (!node) throw platform::RuntimeError(35600, QStringLiteral("Index out of bounds"));
        trvMain->setCurrentItem(node);
        trvMain_NodeClick(node);
    });
}

void frmDatabaseExplorer::MigrateStructure(int iGroup, int iConnection, const QString& sSelectedTable) {
    Trap(source("MigrateStructure"), [&] {
        const NodeSelection::Load load = NodeSelection::MakeCurrent(iGroup, iConnection);
        // Only these two load results stop the wizard; every other result goes on to show it.
        if (load == NodeSelection::Load::NoConnection || load == NodeSelection::Load::LoadFailed) return;
        ShowMigrationWizard(iGroup, iConnection, sSelectedTable);
    });
}

// ---- menus, toolbars and panes ----------------------------------------------------------

void frmDatabaseExplorer::SaveMenus(bool bEnable) {
    Trap(source("SaveMenus"), [&] {
        Button(tlbAdmin, QStringLiteral("SaveReport"))->setEnabled(bEnable);
        // Stops two keys short of the last key, so with keys 0 to 5 only items 0 to 3 change and
        // the last two are left alone.
        if (!mnuSubReport.isEmpty())
            for (int i = mnuSubReport.firstKey(); i <= mnuSubReport.lastKey() - 2; ++i)
                if (QAction* item = mnuSubReport.value(i)) item->setEnabled(bEnable);
        mnuSubFile.value(1)->setEnabled(bEnable);
        mnuSubFile.value(2)->setEnabled(bEnable);
    });
}

void frmDatabaseExplorer::EnableMainQuery(bool bEnable) {
    Trap(source("EnableMainQuery"), [&] {
        for (QAction* item : std::as_const(mnuSubMainQuery))
            if (!item->isSeparator()) item->setEnabled(bEnable);
        OfferExecute();
    });
}

void frmDatabaseExplorer::OfferExecute() {
    // A connection opened from a structure file has no connection string: nothing can
    // run on it, so Execute is not offered there.
    const bool runs = CurrentConnectionRuns();
    if (QToolButton* execute = Button(tlbExecute, QStringLiteral("Execute"))) execute->setEnabled(runs);
    // Menu item 7 needs both a runnable connection and item 0 enabled, so it follows
    // EnableMainQuery.
    if (QAction* execute = mnuSubMainQuery.value(7)) execute->setEnabled(runs && mnuSubMainQuery.value(0)->isEnabled());
}

void frmDatabaseExplorer::EnableControls(bool bEnable) {
    Trap(source("EnableControls"), [&] {
        trvMain->setEnabled(bEnable);
        tlbAdmin->setEnabled(bEnable);
        // The top-level menus are disabled with the tree and admin toolbar while the animation
        // runs.
        for (QMenu* menu : {mnuApplication, mnuMainQuery, mnuReport, mnuHelp}) menu->menuAction()->setEnabled(bEnable);
    });
}

void frmDatabaseExplorer::StartAnimation() {
    Trap(source("StartAnimation"), [&] {
        const QString picture = animationFile();
        // Without the animation file, nothing happens and the controls stay enabled.
        if (!QFileInfo::exists(picture)) return;
        ssRHPanel->setCurrentIndex(0);
        tmAnimate->start();
        // StopAnimation re-enables the controls disabled here.
        EnableControls(false);
        wbAnimation->Navigate(picture);
        pctAnimation->show();
        pctAnimation->raise();
    });
}

void frmDatabaseExplorer::StopAnimation() {
    Trap(source("StopAnimation"), [&] {
        tmAnimate->stop();
        pctAnimation->hide();
        EnableControls(true);
        wbAnimation->Navigate(QStringLiteral("about:blank"));
    });
}

void frmDatabaseExplorer::tmAnimate_Timer() {
    Trap(source("tmAnimate_Timer"), [&] { wbAnimation->Refresh(); });
}

void frmDatabaseExplorer::Form_KeyDown(int KeyCode, int Shift) {
    Trap(source("Form_KeyDown"), [&] {
        // F5, or E with shift mask 2, runs the execute button.
        if (KeyCode == vbKeyF5 || (KeyCode == vbKeyE && Shift == 2)) {
            // The execute button runs the command; it is disabled with its tab.
            if (ssRHPanel->isTabEnabled(3)) Button(tlbExecute, QStringLiteral("Execute"))->click();
        } else if (KeyCode == vbKeyF1) {
            KeyHelp();
        }
    });
}

void frmDatabaseExplorer::KeyHelp() {
    Trap(source("KeyHelp"), [&] {
        const QWidget* active = QApplication::focusWidget();
        // The focused control's help context wins when it belongs to this window and is not zero;
        // otherwise the window's own context is used.
        int context = active && active->window() == this ? active->property("HelpContextID").toInt() : 0;
        if (context == 0) context = property("HelpContextID").toInt();
        ShowHelp(context);
    });
}

void frmDatabaseExplorer::mnuSubHelp_Click(int Index) {
    Trap(source("mnuSubHelp_Click"), [&] {
        switch (Index) {
        // Item 0 takes the same path as pressing F1.
        case 0: Form_KeyDown(vbKeyF1, 0); break;
        case 3: frmAbout::ShowDialog(this); break;
        default: break;
        }
    });
}

void frmDatabaseExplorer::tlbAdmin_ButtonClick(QToolButton* Button) {
    Trap(source("tlbAdmin_ButtonClick"), [&] {
        // Object names are compared in upper case, and a null button matches none of them.
        const QString key = Button ? Button->objectName().toUpper() : QString();
        if (key == QLatin1String("NEWGROUP"))
            mnuSubFile_Click(4);
        else if (key == QLatin1String("NEWDATABASE"))
            mnuSubFile_Click(5);
        else if (key == QLatin1String("SAVEREPORT"))
            PopupBelow(Button, mnuToolbar);
    });
}

void frmDatabaseExplorer::tlbAdmin_ButtonDropDown(QToolButton* Button) {
    Trap(source("tlbAdmin_ButtonDropDown"), [&] { PopupBelow(Button, mnuToolbar); });
}

void frmDatabaseExplorer::ssRHPanel_Click(int) {
    Trap(source("ssRHPanel_Click"), [&] {
        // The tab index decides the action; tabs 1 and 2 preview gPreviewXPath.
        switch (ssRHPanel->currentIndex()) {
        case 0: EnableMainQuery(false); break;
        case 1:
        case 2:
            PreviewHTML(gPreviewXPath);
            EnableMainQuery(false);
            break;
        case 3: {
            // Returning here only leaves the Trap body, so the query menus keep their previous
            // state.
            if (!oLHXML || !oLHXML->HasDocument()) return;
            // The query tab shows the connection at gGroupIndex and gConnectionIndex, as last set
            // by the connection methods.
            const XmlNode connection = oLHXML->FindNode(QStringLiteral("/DATABASESTRUCTURES/DATABASEGROUP[%1]/DATABASECONNECTION[%2]")
                                                            .arg(gGroupIndex)
                                                            .arg(gConnectionIndex));
            if (!connection || !connection.hasAttribute(QStringLiteral("Name"))) return;
            lblCurrentDatabaseName->setText(QStringLiteral("Database Name: ") + connection.attribute(QStringLiteral("Name")));
            EnableMainQuery(true);
            update();
            break;
        }
        default: break;
        }
    });
}

// ---- import progress -----------------------------------------------------------------------

void frmDatabaseExplorer::oADO_WhileImporting(QString& ObjectName, QString&, QString& ImportStatus,
                                              qint16& iIncrementValue, QString& DisplayMessage, bool& Cancel) {
    Trap(source("oADO_WhileImporting"), [&] {
        // processEvents may delete this window, and the QPointer detects that afterwards.
        QPointer<frmDatabaseExplorer> self(this);
        QCoreApplication::processEvents();
        if (!self) {
            Cancel = true;
            return;
        }
        // Cancel always mirrors mbClosing, so the import stops when the window is closing.
        Cancel = mbClosing;
        if (mbClosing) return;
        QString message = !DisplayMessage.isEmpty() ? DisplayMessage : ImportStatus + QLatin1Char(' ') + ObjectName;
        // An "imported" status replaces the message with the count, e.g. 12 gives "12 objects
        // imported.".
        if (ImportStatus.compare(QLatin1String("imported"), Qt::CaseInsensitive) == 0)
            message = QString::number(iIncrementValue) + QStringLiteral(" objects imported.");
        // Progress text goes to the second status-bar panel.
        sbPanels[1]->setText(message);
    });
}
