// What the main window shows for the selected tree node: the node click, the current
// connection, the object list with its check marks, sorting and double click. The
// widget-free part is in NodeSelection.

#include "explorer/frmDatabaseExplorer.h"
#include "core/TreeFill.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "explorer/ExplorerWidgets.h"
#include "explorer/NodeSelection.h"
#include "explorer/ObjectList.h"
#include "explorer/XmlHighlighter.h"
#include "platform/ui/Host.h"

#include <QAction>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace bGlobal;

namespace {

// Fills the right-hand panel for the node selected in the left tree. A click decodes the node into
// a NodeValue and makes its connection current through LoadCurrentDB. An object node then shows
// its own details (DisplayInList); any other node shows its children (DisplayChildren) and enables
// menus, toolbar buttons and tabs by level. ProcessTagValue sets miNodeLevel, miNodeIndex and the
// group, connection and table indices that GetLHXPath reads, so it has to run before the paths are
// built. Check marks write the Report attribute into the structure document, and m_fillingList,
// held by ListFill, keeps list fills from counting as ticks.
QString source(const char* procedure) { return QStringLiteral("frmDatabaseExplorer.") + QLatin1String(procedure); }

// Raised where a node or document the code needs is null, so the surrounding Trap or CommandTrap
// gets an error instead of a null being dereferenced.
[[noreturn]] void objectRequired() {
    throw platform::RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object variable or With block variable not set"));
}

// Image key of a connection node whose structure is not loaded; ShowSelection does not click such
// a node, and a click on it at level 3 asks whether to connect.
const QString kStopped = QStringLiteral("DATABASECONNECTION_STOPPED");

// Marks a fill of the object list while it lasts: the check marks it sets are no
// user's ticks.
struct ListFill {
    // Saves the flag's previous value so a nested fill restores it instead of clearing it. For
    // example, DisplayChildren sets the flag to true, a nested guard saves true, and on exit it
    // puts back true.
    explicit ListFill(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~ListFill() { m_flag = m_before; }
    bool& m_flag;
    const bool m_before;
};

// Raised when a key names no node of the tree (GetReportXPath, double click).
[[noreturn]] void elementNotFound() { throw platform::RuntimeError(35601, QStringLiteral("Element not found")); }

}  // namespace

// Collects the tags of all ancestors, nearest parent first, and decodes them with the node's key
// and tag. A null node gives a default NodeValue, whose empty tag makes trvMain_NodeClick stop
// after the status bar.
NodeSelection::NodeValue frmDatabaseExplorer::ValueOf(const QTreeWidgetItem* Node) {
    if (!Node) return {};
    QStringList above;
    for (const QTreeWidgetItem* up = Node->parent(); up; up = up->parent()) above << TreeNodes::Tag(up);
    return NodeSelection::DecodeNode(TreeNodes::Key(Node), TreeNodes::Tag(Node), above);
}

// Wires the object list's header clicks, double clicks and item changes to the handlers below.
void frmDatabaseExplorer::ConnectObjectList() {
    lsvDescription->header()->setSectionsClickable(true);
    connect(lsvDescription->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { lsvDescription_ColumnClick(column); });
    connect(lsvDescription, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { lsvDescription_DblClick(); });
    connect(lsvDescription, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged also fires for text and icon changes and for check states set by code, so
        // only column-0 changes on checkable rows outside a fill count as the user's tick.
        if (!m_fillingList && column == 0 && ObjectList::IsCheckable(item)) lsvDescription_ItemCheck(item);
    });
    // The XML preview shows the document's text, in colour.
    wbXMLPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    wbXMLPreview->setLineWrapMode(QTextEdit::NoWrap);
    new XmlHighlighter(wbXMLPreview->document());
}

// While the form is unloading or closing nothing is rebuilt.
void frmDatabaseExplorer::RefreshTreeKeepingSelection() {
    if (m_unloading || mbClosing) return;
    Trap(source("RefreshTreeKeepingSelection"), [&] {
        // The key is taken before PopulateLHXML because the rebuilt tree holds new items. The node
        // is then found again by key, and a key that is empty or gone falls back to the first
        // top-level item.
        const QString key = TreeNodes::Key(trvMain->currentItem());
        PopulateLHXML();
        ShowSelection(key.isEmpty() ? nullptr : TreeNodes::FindByKey(trvMain, key));
    });
}

void frmDatabaseExplorer::ShowSelection(QTreeWidgetItem* Node) {
    if (!Node) Node = trvMain->topLevelItem(0);
    if (!Node) return;
    // Expands every ancestor so the selected node is visible.
    for (QTreeWidgetItem* up = Node->parent(); up; up = up->parent()) up->setExpanded(true);
    trvMain->setCurrentItem(Node);
    iCurrentNodeIndex = TreeNodes::Index(Node);
    // Asking again whether to connect would come out of nowhere.
    if (TreeNodes::ImageKey(Node) == kStopped) return;
    trvMain_NodeClick(Node);
}

void frmDatabaseExplorer::trvMain_NodeClick(QTreeWidgetItem* Node) {
    CommandTrap(source("trvMain_NodeClick"), [&] {
        if (!Node) objectRequired();
        miLastNodeIndex = TreeNodes::Index(Node);
        sbPanels[1]->setText(Node->text(0));
        const NodeSelection::NodeValue node = ValueOf(Node);
        // A node without a tag only updates the status bar.
        if (node.tag.isEmpty()) return;
        QToolButton* newDatabase = Button(tlbAdmin, QStringLiteral("NewDatabase"));
        QToolButton* newGroup = Button(tlbAdmin, QStringLiteral("NewGroup"));

        // Object nodes skip the level handling: the tag itself is the structure path, and it
        // becomes gPreviewXPath.
        if (node.IsObject()) {
            // An object: its details, its script or its columns.
            SetListCheckBoxes(false);
            // When the connection cannot be made current, nothing further is shown; a failed load
            // has already cleared the list.
            if (!LoadCurrentDB(node)) return;
            DisplayInList(node.key, node.tag);
            if (PreviewTabShown()) PreviewHTML(node.tag);
            for (int tab : {1, 2, 3}) ssRHPanel->setTabEnabled(tab, true);
            OfferExecute();
            gPreviewXPath = node.tag;
            return;
        }

        ProcessTagValue(node, Node);
        // Level 1 allows a new group but not a new database, level 2 the reverse. The menu entries
        // are addressed only by position.
        switch (miNodeLevel) {
        case 1:
            mnuSubFile.value(1)->setEnabled(false);
            mnuSubFile.value(2)->setEnabled(false);
            mnuSubFile.value(5)->setEnabled(false);
            mnuSubFile.value(4)->setEnabled(true);
            newDatabase->setEnabled(false);
            newGroup->setEnabled(true);
            break;
        case 2:
            mnuSubFile.value(1)->setEnabled(false);
            mnuSubFile.value(2)->setEnabled(false);
            mnuSubFile.value(5)->setEnabled(true);
            mnuSubFile.value(4)->setEnabled(false);
            newDatabase->setEnabled(true);
            newGroup->setEnabled(false);
            break;
        case 3:
            if (TreeNodes::ImageKey(Node) == kStopped) {
                // Its structure is not loaded in this run: read it again, or leave
                // everything shown as it is.
                const auto answer = platform::ui::host().message(
                    QStringLiteral("The database '") + Node->text(0) + QStringLiteral("' is not connected. Do you want to connect?"),
                    platform::ui::Icon::Question, platform::ui::Buttons::YesNo, kAppTitle);
                // Any answer but Yes disables two entries and leaves the list and preview as they
                // were.
                if (answer != platform::ui::Answer::Yes) {
                    mnuSubFile.value(1)->setEnabled(false);
                    mnuSubFile.value(2)->setEnabled(false);
                    return;
                }
                // A successful refresh refocuses the node, which handles it anew.
                RefreshDatabaseConnection(true);
                return;
            }
            newDatabase->setEnabled(false);
            newGroup->setEnabled(false);
            break;
        default: break;
        }
        // Levels 5 to 7 record the node index as gTableIndex, which GetLHXPath reads for deeper
        // paths.
        if (miNodeLevel >= 5 && miNodeLevel <= 7) gTableIndex = miNodeIndex;
        // The LHX path addresses the tree document for the child list; the XPath addresses the
        // structure document for the preview.
        const QString sLHXPath = GetLHXPath(miNodeLevel);
        const QString sXPath = GetXPath(miNodeLevel);
        DisplayChildren(sLHXPath);
        // Below level 3 there is no connection, so the list gets no check boxes. From level 3 on,
        // the boxes are turned on after the rows are added, and CheckAll then sets every row's
        // mark from the structure, whatever check state the fill used.
        if (miNodeLevel < 3) {
            SetListCheckBoxes(false);
        } else {
            if (!LoadCurrentDB(node)) return;
            SetListCheckBoxes(true);
            CheckAll();
        }
        if (miNodeLevel >= 3) {
            for (int tab : {1, 2, 3}) ssRHPanel->setTabEnabled(tab, true);
            OfferExecute();
            if (PreviewTabShown()) PreviewHTML(sXPath);
        } else {
            // The first tab is made current before tabs 1 to 3 are disabled, so the current tab is
            // never a disabled one.
            ssRHPanel->setCurrentIndex(0);
            for (int tab : {1, 2, 3}) ssRHPanel->setTabEnabled(tab, false);
        }
        gPreviewXPath = sXPath;
    });
}

// Non-code nodes only load their connection, and only when they have a key. Code nodes set the
// level and, when present, the index. Every level but 2 then loads its connection.
bool frmDatabaseExplorer::ProcessTagValue(const NodeSelection::NodeValue& node, const QTreeWidgetItem* Node) {
    return TrapValue(source("ProcessTagValue"), [&]() -> bool {
        if (!Node) objectRequired();
        if (!node.isCode) return node.key.isEmpty() ? false : LoadCurrentDB(node);

        miNodeLevel = qint16(node.level);
        if (node.hasIndex) miNodeIndex = node.index;
        if (miNodeLevel != 2) return LoadCurrentDB(node);

        // A group: a new connection of it takes the position after its last one (its
        // "(No Item)" placeholder is no connection).
        gGroupIndex = miNodeIndex;
        // For example, a group with two connections and no placeholder gives 2, and one holding
        // only its "NoItem_" child gives 0.
        int connections = 0;
        for (int i = 0; i < Node->childCount(); ++i)
            if (!TreeNodes::Key(Node->child(i)).startsWith(QLatin1String("NoItem_"))) ++connections;
        gConnectionIndex = connections;
        return true;
    }, false);
}

// A key without "|" belongs to no connection, so the result is false.
bool frmDatabaseExplorer::LoadCurrentDB(const NodeSelection::NodeValue& node) {
    return TrapValue(source("LoadCurrentDB"), [&]() -> bool {
        if (!node.key.contains(QLatin1Char('|'))) return false;
        // The node's place in the tree tells the connection's positions even when a
        // name holds "|"; outside a connection the key is read field by field.
        int g = node.group, c = node.connection;
        if (!node.InConnection() && !NodeSelection::PositionsOfKey(node.key, g, c)) return false;
        // A connection that was already current and one just loaded both give true; only a missing
        // connection or a failed load give false.
        switch (NodeSelection::MakeCurrent(g, c)) {
        case NodeSelection::Load::NoConnection: return false;
        case NodeSelection::Load::LoadFailed:
            // Nothing of the connection selected before stays shown under this one.
            ObjectList::Clear(lsvDescription);
            gPreviewXPath.clear();
            ShowEmptyPreviews();
            platform::ui::host().message(QStringLiteral("Your database structure could not be loaded. Select the database and "
                                                        "choose Refresh to read its structure again."),
                                         platform::ui::Icon::Information, platform::ui::Buttons::Ok, kAppTitle);
            return false;
        case NodeSelection::Load::AlreadyCurrent:
        case NodeSelection::Load::Loaded: break;
        }
        return true;
    }, false);
}

// Changing the check boxes inside a fill keeps the resulting itemChanged signals from writing
// Report values.
void frmDatabaseExplorer::SetListCheckBoxes(bool bOn) {
    const ListFill fill(m_fillingList);
    // Remembered so that DisplayChildren adds rows with or without boxes to match.
    m_listCheckBoxes = bOn;
    ObjectList::SetCheckBoxes(lsvDescription, bOn);
}

void frmDatabaseExplorer::DisplayChildren(const QString& sLHXPath) {
    Trap(source("DisplayChildren"), [&] {
        ssRHPanel->setTabEnabled(0, true);
        ssRHPanel->setCurrentIndex(0);
        const ListFill fill(m_fillingList);
        ObjectList::Clear(lsvDescription);
        lsvDescription->show();
        txtSQLScript->hide();
        // By this point the list is already cleared, so a missing tree document leaves it empty.
        if (!oLHXML) objectRequired();
        // The structure pointer may be null when no structure is loaded.
        const NodeSelection::ListContent content = NodeSelection::ChildrenOf(*oLHXML, sLHXPath, oStructureXML.get());
        for (const auto& column : content.columns) ObjectList::AddColumn(lsvDescription, column.key, column.caption);
        for (const auto& row : content.rows) {
            QTreeWidgetItem* item = ObjectList::AddItem(lsvDescription, row.text, row.key, row.cells, row.imageKey,
                                                        imlTreeIcons->Image(row.imageKey), m_listCheckBoxes);
            // Each row keeps its structure path for ReportPathOf.
            ObjectList::SetPath(item, row.path);
            if (m_listCheckBoxes) {
                item->setToolTip(0, QStringLiteral("Check to include in report"));
                // A row is ticked only when its Report value is 1.
                item->setCheckState(0, row.report == 1 ? Qt::Checked : Qt::Unchecked);
            }
        }
        // A sort chosen earlier is reapplied only when its column exists in the new list. For
        // example, a sort on column 3 is skipped for a two-column list.
        if (m_listSorted && m_listSortKey < lsvDescription->columnCount())
            lsvDescription->sortItems(m_listSortKey, m_listSortOrder);
        ObjectList::FitColumns(lsvDescription);
    });
}

void frmDatabaseExplorer::DisplayInList(const QString&, const QString& sXPath) {
    Trap(source("DisplayInList"), [&] {
        ssRHPanel->setTabEnabled(0, true);
        ssRHPanel->setCurrentIndex(0);
        // A shared empty document stands in when no structure is loaded, so DetailsOf always gets
        // a reference.
        static cXML noStructure;
        const NodeSelection::ObjectDetails details = NodeSelection::DetailsOf(oStructureXML ? *oStructureXML : noStructure, sXPath);
        const ListFill fill(m_fillingList);
        ObjectList::Clear(lsvDescription);
        // Nothing to show here: the document preview takes the place of the details.
        const auto previewInstead = [&] {
            ssRHPanel->setTabEnabled(1, true);
            ssRHPanel->setCurrentIndex(1);
            ssRHPanel->setTabEnabled(0, false);
        };
        // Script objects show their text in the script box instead of the list. When the object is
        // not found, the preview tab takes over.
        if (details.view == NodeSelection::DetailView::Script) {
            lsvDescription->hide();
            txtSQLScript->show();
            txtSQLScript->setPlainText(details.script);
            if (!details.found) previewInstead();
            return;
        }
        lsvDescription->show();
        txtSQLScript->hide();
        // When an object is not found, only the columns view switches to the preview; other views
        // leave an empty list on the first tab.
        if (!details.found) {
            if (details.view == NodeSelection::DetailView::Columns) previewInstead();
            return;
        }
        for (const auto& column : details.list.columns) ObjectList::AddColumn(lsvDescription, column.key, column.caption);
        for (const auto& row : details.list.rows)
            ObjectList::AddItem(lsvDescription, row.text, row.key, row.cells, row.imageKey,
                                row.imageKey.isEmpty() ? QIcon() : imlTreeIcons->Image(row.imageKey), false);
        if (m_listSorted && m_listSortKey < lsvDescription->columnCount())
            lsvDescription->sortItems(m_listSortKey, m_listSortOrder);
        ObjectList::FitColumns(lsvDescription);
    });
}

void frmDatabaseExplorer::CheckAll() {
    Trap(source("CheckAll"), [&] {
        const ListFill fill(m_fillingList);
        // Only top-level rows are marked. Each row's mark comes from the structure at its own
        // report path.
        for (int i = 0; i < lsvDescription->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lsvDescription->topLevelItem(i);
            const bool marked = NodeSelection::ReportMark(oStructureXML.get(), ReportPathOf(item));
            item->setCheckState(0, marked ? Qt::Checked : Qt::Unchecked);
        }
    });
}

// Finds the tree node with the key, decodes it and returns its structure path. When no node has
// the key, an error is raised and the result is an empty string.
QString frmDatabaseExplorer::GetReportXPath(const QString& sKey) {
    return TrapValue(source("GetReportXPath"), [&] {
        const QTreeWidgetItem* node = TreeNodes::FindByKey(trvMain, sKey);
        if (!node) elementNotFound();
        return ValueOf(node).StructurePath();
    }, QString());
}

QString frmDatabaseExplorer::ReportPathOf(QTreeWidgetItem* Item) {
    // The path the item was listed with names its own object even when another
    // object's node has the same key (an index and a trigger of one name and place).
    const QString path = ObjectList::Path(Item);
    return path.isEmpty() ? GetReportXPath(ObjectList::Key(Item)) : path;
}

void frmDatabaseExplorer::SelectChildren(int iReport, const XmlNodeList& oNodes) {
    // Every node of the list gets the same Report value.
    Trap(source("SelectChildren"), [&] { NodeSelection::SetReport(oNodes, iReport); });
}

void frmDatabaseExplorer::lsvDescription_ItemCheck(QTreeWidgetItem* Item) {
    Trap(source("lsvDescription_ItemCheck"), [&] {
        if (!Item) objectRequired();
        // Only a full check counts as 1; unchecked or partly checked rows give 0.
        const int value = Item->checkState(0) == Qt::Checked ? 1 : 0;
        const QString path = ReportPathOf(Item);
        // Without a loaded structure document or a path, the tick changes only the row.
        if (!oStructureXML || !oStructureXML->HasDocument() || path.isEmpty()) return;
        const XmlNodeList nodes = oStructureXML->GetNodes(path);
        if (!nodes.isEmpty()) SelectChildren(value, nodes);
    });
}

void frmDatabaseExplorer::lsvDescription_ColumnClick(int ColumnHeader) {
    Trap(source("lsvDescription_ColumnClick"), [&] {
        // The order flips on every click, even on a different column. For example, after an
        // ascending sort on column 1, a click on column 2 sorts it descending.
        m_listSortOrder = m_listSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_listSortKey = ColumnHeader;
        m_listSorted = true;
        lsvDescription->header()->setSortIndicatorShown(true);
        lsvDescription->sortItems(m_listSortKey, m_listSortOrder);
    });
}

void frmDatabaseExplorer::lsvDescription_DblClick() {
    Trap(source("lsvDescription_DblClick"), [&] {
        QTreeWidgetItem* item = lsvDescription->currentItem();
        // A double click counts only on a current row that is also selected, and rows without a
        // key are ignored.
        if (!item || !item->isSelected()) return;
        const QString key = ObjectList::Key(item);
        if (key.isEmpty()) return;
        QTreeWidgetItem* node = TreeNodes::FindByKey(trvMain, key);
        if (!node) elementNotFound();
        // The node is expanded and handled as if clicked, but the tree's current item is not
        // moved.
        node->setExpanded(true);
        trvMain_NodeClick(node);
    });
}

QString frmDatabaseExplorer::GetLHXPath(qint16 level) {
    // The path depends on the three global indices that ProcessTagValue and trvMain_NodeClick set
    // for the current node.
    return TrapValue(source("GetLHXPath"), [&] { return NodeSelection::LHXPath(level, gGroupIndex, gConnectionIndex, gTableIndex); },
                     QString());
}

