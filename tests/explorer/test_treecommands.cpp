// The tree's context menus: removing connections and groups with the renumbering of
// the tree document, the right click and the menu key on every level, the commands
// behind the four menus (questions, expand and collapse, copy names), what stays
// current after a removal, and the history written at close. Screenshots of the four
// menus go under the build folder.

#include "ExplorerFixture.h"
#include "core/TreeFill.h"
#include "explorer/ExplorerWidgets.h"
#include "explorer/HistoryFile.h"
#include "explorer/NodeSelection.h"
#include "explorer/TreeDocument.h"
#include "explorer/TreeMaintenance.h"
#include "explorer/frmDatabaseGroup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

using namespace bGlobal;
using explorertest::Document;
using explorertest::StructureXml;

// Declares PrintTo for QString inside Qt's namespace, where argument-dependent lookup lets Google
// Test find it, so failed comparisons show the text in quotes instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << qPrintable(s) << '"'; }
QT_END_NAMESPACE

namespace {

using Groups = QList<std::pair<QString, QStringList>>;

// A tree document of the given groups and connections, each connection read from a
// structure document (StructureXml of its name), built as the program builds it.
// It becomes oLHXML. With temporary copies, each connection's structure is also saved
// as its temporary file, so selecting it loads it.
std::shared_ptr<cXML> BuildTree(const Groups& groups, bool withTempFiles = false) {
    // The new document is made oLHXML before anything is added, so the global and the returned
    // pointer name the same document for the whole build.
    auto doc = std::make_shared<cXML>();
    oLHXML = doc;
    for (int g = 0; g < groups.size(); ++g) {
        TreeDocument::AddGroup(*doc, groups[g].first);
        for (const QString& name : groups[g].second) {
            // AddFileConnection gets no group number, so gGroupIndex is set to g before each call;
            // that is how "Gamma" later carries group 1 in its key.
            gGroupIndex = g;
            auto structure = Document(StructureXml(name));
            TreeDocument::AddFileConnection(*doc, *structure);
            if (withTempFiles) {
                // SaveTempFile takes no argument, so the structure is first made oStructureXML,
                // the document it saves.
                oStructureXML = structure;
                SaveTempFile();
            }
        }
    }
    // No connection is current yet.
    oStructureXML.reset();
    // Group 0 with connection -1 is the state the window tests take to mean that no connection is
    // loaded.
    gGroupIndex = 0;
    gConnectionIndex = -1;
    return doc;
}

// The document's text without the times it was made at and the temporary paths.
QString Normalized(cXML& doc) {
    QString text = doc.GetXMLContent();
    // Each match takes its leading space with it, so ` CreatedOn="..."` disappears whole. Two
    // builds of the same groups then compare equal even though their times and temporary paths
    // differ.
    text.remove(QRegularExpression(QStringLiteral(" (CreatedOn|TempXMLFileName)=\"[^\"]*\"")));
    return text;
}

// Adds nothing to the shared fixture: these tests work on tree documents alone and open no window.
struct Maintenance : explorertest::Fixture {};

// Each removal must leave exactly the document that a fresh build of the remaining groups gives,
// with every number shifted down past the removed place.
TEST_F(Maintenance, RemovalsRenumberWhatStaysAsIfItHadBeenBuiltSo) {
    // "P|Q" holds the key separator in its own name, so the middle case checks that renumbering
    // still works on such a name.
    const QStringList three = {QStringLiteral("Alpha"), QStringLiteral("P|Q"), QStringLiteral("Gamma")};
    const Groups before = {{QStringLiteral("First"), {QStringLiteral("X")}},
                           {QStringLiteral("Second"), three},
                           {QStringLiteral("Third"), {QStringLiteral("Y"), QStringLiteral("Z")}}};
    // A negative c drops group g, otherwise connection c of group g; for example without(1, 1)
    // leaves Second with Alpha and Gamma.
    const auto without = [&](int g, int c) {
        Groups out = before;
        if (c < 0)
            out.removeAt(g);
        else
            out[g].second.removeAt(c);
        return out;
    };
    // The last two cases name places past the end; the expected document is then the unchanged
    // one.
    const struct {
        const char* name;
        int g, c;  // c < 0: the group
        Groups after;
    } cases[] = {
        {"first of three connections", 1, 0, without(1, 0)},
        {"middle of three connections", 1, 1, without(1, 1)},
        {"last of three connections", 1, 2, without(1, 2)},
        {"first of three groups", 0, -1, without(0, -1)},
        {"middle of three groups", 1, -1, without(1, -1)},
        {"a connection that is not there", 1, 7, before},
        {"a group that is not there", 5, -1, before},
    };
    // Each case rebuilds the tree because a removal changes the document in place.
    for (const auto& k : cases) {
        auto tree = BuildTree(before);
        if (k.c < 0)
            TreeMaintenance::DeleteDBGroup(*tree, k.g);
        else
            TreeMaintenance::DeleteConnection(*tree, k.g, k.c);
        const QString renumbered = Normalized(*tree);
        // Building the expected tree reassigns oLHXML, but tree still holds the changed document
        // through its own shared pointer.
        EXPECT_EQ(renumbered, Normalized(*BuildTree(k.after))) << k.name;
    }

    // Spot checks of the form: after the first of three connections went.
    auto tree = BuildTree(before);
    TreeMaintenance::DeleteConnection(*tree, 1, 0);
    // Gamma was connection 2 of group 1 and is now connection 1. Its RHXPath becomes "3.1" and its
    // Key "Gamma|1|1" (name, group, connection). The renumbering reaches nested keys too: the
    // first index of table 3 becomes "IX_OD|1|1|3|1".
    const XmlNode moved = tree->FindNode(TreeDocument::ConnectionPath(1, 1));
    EXPECT_EQ(moved.attribute(QStringLiteral("RHXPath")), QStringLiteral("3.1"));
    EXPECT_EQ(moved.attribute(QStringLiteral("Key")), QStringLiteral("Gamma|1|1"));
    EXPECT_EQ(moved.selectSingleNode(QStringLiteral("TABLES/TABLE[3]/INDEXES/INDEX[1]")).attribute(QStringLiteral("Key")),
              QStringLiteral("IX_OD|1|1|3|1"));

    // Removing all groups keeps the root element but empties it, and the group count falls to
    // zero.
    TreeMaintenance::DeleteAllDBGroups(*tree);
    EXPECT_TRUE(tree->FindNode(QStringLiteral("/DATABASESTRUCTURES")));
    EXPECT_EQ(tree->GetNodes(QStringLiteral("/DATABASESTRUCTURES/*")).size(), 0);
    EXPECT_EQ(TreeMaintenance::GroupCount(*tree), 0);
}

TEST_F(Maintenance, RemovingAConnectionsChildrenLeavesTheConnection) {
    auto tree = BuildTree({{QStringLiteral("G"), {QStringLiteral("A")}}});
    const QString path = TreeDocument::ConnectionPath(0, 0);
    // The structure must give the connection children first, otherwise the check below would pass
    // without removing anything.
    ASSERT_GT(tree->FindNode(path).childElements().size(), 0);
    TreeMaintenance::RemoveConnChildren(*tree, path);
    EXPECT_FALSE(tree->FindNode(path).hasChildNodes());
    EXPECT_EQ(tree->FindNode(path).attribute(QStringLiteral("Name")), QStringLiteral("A"));
    // Group 0 has only one connection, so this path finds nothing; the call must simply leave the
    // document as it is.
    TreeMaintenance::RemoveConnChildren(*tree, TreeDocument::ConnectionPath(0, 4));  // none there: nothing
}

// An empty tag gives level 0; a numeric tag gives its leading number, capped at 4 (so "5.2" and
// "9" give 4); any path gives 4. Only a path that ends in a TABLE element counts as a table entry,
// and that excludes views and the indexes, triggers and foreign keys of a table.
TEST_F(Maintenance, TagsChooseTheMenuAndTableEntries) {
    const struct {
        QString tag;
        int level;
        bool table;
    } cases[] = {
        {QString(), 0, false},
        {QStringLiteral("0"), 0, false},
        {QStringLiteral("1"), 1, false},
        {QStringLiteral("2.6"), 2, false},
        {QStringLiteral("3.5"), 3, false},
        {QStringLiteral("4"), 4, false},
        {QStringLiteral("5.2"), 4, false},
        {QStringLiteral("9"), 4, false},
        {QStringLiteral("DATABASE/TABLE[2]"), 4, true},
        {QStringLiteral("DATABASE/TABLE[2]/INDEX[0]"), 4, false},
        {QStringLiteral("DATABASE/TABLE[2]/TRIGGER[0]"), 4, false},
        {QStringLiteral("DATABASE/TABLE[2]/FOREIGNKEY[1]"), 4, false},
        {QStringLiteral("DATABASE/VIEW[0]"), 4, false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(NodeSelection::DecodeNode(QString(), k.tag).MenuLevel(), k.level) << qPrintable(k.tag);
        EXPECT_EQ(TreeMaintenance::IsTableEntry(k.tag), k.table) << qPrintable(k.tag);
    }
}

// ---- the window -------------------------------------------------------------------------

struct Commands : explorertest::Fixture {
    // The window comes from the fixture. migrations records each call the window makes to the
    // migration wizard hook, in order.
    frmDatabaseExplorer* w = nullptr;
    QList<std::tuple<int, int, QString>> migrations;

    void SetUp() override {
        Fixture::SetUp();
        w = &OpenWindow();
        // Replaces the wizard with a recorder, so Migrate can be checked without opening any
        // wizard window.
        frmDatabaseExplorer::ShowMigrationWizard.Provide([this](int g, int c, const QString& table) {
            migrations.append({g, c, table});
        });
    }
    void TearDown() override {
        // An empty provider means no wizard at all, so later tests start without the recorder. One
        // test depends on this to disable Migrate.
        frmDatabaseExplorer::ShowMigrationWizard.Provide({});
        Fixture::TearDown();
    }

    void Show(const Groups& groups) {
        // Temporary files are written so that a later click on a connection can load its
        // structure.
        BuildTree(groups, true);
        w->PopulateLHXML();
        // As a user first sees it: the groups open, the connections closed.
        for (QTreeWidgetItemIterator it(w->trvMain); *it; ++it) (*it)->setExpanded(!(*it)->parent() || !(*it)->parent()->parent());
        // An ASSERT inside a helper returns from Show only; the calling test goes on, with the
        // failure already recorded.
        ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    }
    QTreeWidgetItem* Node(const QString& key) { return TreeNodes::FindByKey(w->trvMain, key); }
    QPoint PointOf(QTreeWidgetItem* node) {
        // The node is made visible and scrolled into view first, because visualItemRect gives an
        // empty rectangle for a row that is not shown.
        TreeNodes::EnsureVisible(node);
        w->trvMain->scrollToItem(node);
        return w->trvMain->visualItemRect(node).center();
    }
    // Right-clicks the node and tells which popup opened (0: none).
    int RightClick(const QString& key) {
        QTreeWidgetItem* node = Node(key);
        EXPECT_TRUE(node) << qPrintable(key);
        // Returns -1 for a missing key so that it never equals 0, the value for "no menu".
        if (!node) return -1;
        // Menus are hidden first so that one left open by an earlier click is not counted as this
        // click's menu.
        CloseMenus();
        // Button 2 is the right button here; button 1, the left one, is used further down and must
        // open nothing.
        w->trvMain_MouseDown(2, 0, PointOf(node));
        return OpenMenu();
    }
    // Returns -1 when more than one menu is visible: with 2 and 3 showing, open goes 2, then -1,
    // and stays -1.
    int OpenMenu() {
        int open = 0;
        for (int i = 1; i <= 4; ++i)
            if (w->mnuLevel[i]->isVisible()) open = open ? -1 : i;
        return open;
    }
    void CloseMenus() {
        for (int i = 1; i <= 4; ++i) w->mnuLevel[i]->hide();
    }
    // The visible items: "+" enabled, "-" disabled, then the caption.
    static QStringList State(const frmDatabaseExplorer::MenuItems& items) {
        QStringList out;
        for (QAction* a : items)
            if (!a->isSeparator() && a->isVisible()) out << (a->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) + a->text();
        return out;
    }
    QStringList Labels() {
        QStringList out;
        for (QTreeWidgetItemIterator it(w->trvMain); *it; ++it) out << (*it)->text(0);
        return out;
    }
    QStringList Expanded() {
        QStringList out;
        for (QTreeWidgetItemIterator it(w->trvMain); *it; ++it)
            if ((*it)->isExpanded()) out << TreeNodes::Key(*it);
        return out;
    }
    // Looks up a toolbar button by its name in tlbAdmin.
    bool Enabled(const char* button) { return frmDatabaseExplorer::Button(w->tlbAdmin, QLatin1String(button))->isEnabled(); }
    // The names the Details list shows, in order.
    QStringList Listed() {
        QStringList out;
        for (int i = 0; i < w->lsvDescription->topLevelItemCount(); ++i) out << w->lsvDescription->topLevelItem(i)->text(0);
        return out;
    }
};

// Three groups: three connections, one connection, and none. The empty group shows a "(No Item)"
// placeholder with the key "NoItem_Empty".
const Groups kShop = {{QStringLiteral("Morvalex Group"), {QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("East")}},
                      {QStringLiteral("Second"), {QStringLiteral("West")}},
                      {QStringLiteral("Empty"), {}}};

TEST_F(Commands, EachLevelOpensItsMenuWithTheCommandsThatFit) {
    Show(kShop);
    // North was imported from a database; the others were opened from structure files,
    // which leave a connection nothing can be run on.
    oLHXML->FindNode(TreeDocument::ConnectionPath(0, 0)).setAttribute(QStringLiteral("ConnectionString"), QStringLiteral("DSN=north"));
    const QString north = QStringLiteral("North|0|0");
    // Each case names the menu that must open (0 for none) and its visible items in order. The two
    // Order Details rows differ only in Open All Rows, which is enabled only under North, the
    // connection with a connection string.
    const struct {
        QString key;
        int menu;
        QStringList state;  // of that menu
    } cases[] = {
        {QStringLiteral("Database Structures"), 1,
         {u"+New &Group"_s, u"+&Remove All Groups"_s, u"-&Expand All Groups"_s, u"+&Collapse All Groups"_s}},
        {QStringLiteral("Second"), 2,
         {u"+New Database &Structure"_s, u"+Re&name Group"_s, u"+&Remove"_s, u"-&Expand All"_s, u"+C&ollapse All"_s, u"+&Copy Names"_s}},
        {north, 3, {u"+Re&fresh"_s, u"+&Remove"_s, u"+E&xpand All"_s, u"-C&ollapse All"_s, u"+&Migrate"_s, u"+&Properties"_s}},
        {QStringLiteral("Order Details|0|0|3"), 4,
         {u"+E&xpand All"_s, u"-C&ollapse All"_s, u"+Copy &Names"_s, u"+&Migrate"_s, u"+Open &All Rows"_s}},
        {QStringLiteral("Order Details|1|0|3"), 4,
         {u"+E&xpand All"_s, u"-C&ollapse All"_s, u"+Copy &Names"_s, u"+&Migrate"_s, u"-Open &All Rows"_s}},
        {QStringLiteral("PK_OD|0|0|3|0"), 4, {u"-E&xpand All"_s, u"-C&ollapse All"_s, u"+Copy &Names"_s, u"-&Migrate"_s, u"-Open &All Rows"_s}},
        {QStringLiteral("Tables|0|0"), 4, {u"-E&xpand All"_s, u"+C&ollapse All"_s, u"+Copy &Names"_s, u"-&Migrate"_s, u"-Open &All Rows"_s}},
        {QStringLiteral("Indexes|0|0|3"), 4, {u"-E&xpand All"_s, u"+C&ollapse All"_s, u"+Copy &Names"_s, u"-&Migrate"_s, u"-Open &All Rows"_s}},
        {QStringLiteral("NoItem_Empty"), 0, {}},
    };
    // Slot 0 is empty so that a menu number can index the array directly.
    const frmDatabaseExplorer::MenuItems* menus[] = {nullptr, &w->mnuSubLevel1, &w->mnuSubLevel2, &w->mnuSubLevel3,
                                                     &w->mnuSubLevel4};
    for (const auto& k : cases) {
        EXPECT_EQ(RightClick(k.key), k.menu) << qPrintable(k.key);
        // A right click also makes the node current, and iCurrentNodeIndex must point to the same
        // node.
        EXPECT_EQ(w->trvMain->currentItem(), Node(k.key)) << qPrintable(k.key);
        EXPECT_EQ(w->iCurrentNodeIndex, TreeNodes::Index(Node(k.key))) << qPrintable(k.key);
        if (k.menu > 0) {
            EXPECT_EQ(State(*menus[k.menu]), k.state) << qPrintable(k.key);
        }
    }
    // The connection's menu made it current, with its type.
    RightClick(QStringLiteral("South|0|1"));
    // Opening a connection's menu loads it: South is group 0, connection 1.
    EXPECT_EQ(std::pair(gGroupIndex, gConnectionIndex), std::pair(0, 1));
    EXPECT_EQ(gDatabaseType, 9);

    // Beside all nodes: nothing.
    QTreeWidgetItem* before = w->trvMain->currentItem();
    CloseMenus();
    // The point lies two pixels above the bottom of the viewport, below the last row of this short
    // tree.
    w->trvMain_MouseDown(2, 0, QPoint(5, w->trvMain->viewport()->height() - 2));
    EXPECT_EQ(OpenMenu(), 0);
    EXPECT_EQ(w->trvMain->currentItem(), before);
    // The left button opens no menu.
    w->trvMain_MouseDown(1, 0, PointOf(Node(north)));
    EXPECT_EQ(OpenMenu(), 0);
    CloseMenus();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

TEST_F(Commands, TheRightClickSetsTheFileMenuAndToolbarByLevel) {
    Show(kShop);
    const struct {
        QString key;
        bool save, newGroup, newDatabase;
    } cases[] = {
        {QStringLiteral("Database Structures"), false, true, false},
        {QStringLiteral("Second"), false, false, true},
        {QStringLiteral("West|1|0"), true, false, true},  // loaded: the saves; the rest as it was
    };
    for (const auto& k : cases) {
        RightClick(k.key);
        // File menu items 1 and 2 follow the save flag, and items 4 and 5 follow the new group and
        // new database flags, matching the two toolbar buttons.
        EXPECT_EQ(w->mnuSubFile.value(1)->isEnabled(), k.save) << qPrintable(k.key);
        EXPECT_EQ(w->mnuSubFile.value(2)->isEnabled(), k.save) << qPrintable(k.key);
        EXPECT_EQ(w->mnuSubFile.value(4)->isEnabled(), k.newGroup) << qPrintable(k.key);
        EXPECT_EQ(w->mnuSubFile.value(5)->isEnabled(), k.newDatabase) << qPrintable(k.key);
        EXPECT_EQ(Enabled("NewGroup"), k.newGroup) << qPrintable(k.key);
        EXPECT_EQ(Enabled("NewDatabase"), k.newDatabase) << qPrintable(k.key);
    }
    CloseMenus();
}

TEST_F(Commands, ASingleGroupCannotBeRemovedNorASingleConnectionMigrated) {
    Show({{QStringLiteral("Only"), {QStringLiteral("Lone")}}});
    // Item 2 of the group menu is Remove, which must stay disabled while only one group exists.
    ASSERT_EQ(RightClick(QStringLiteral("Only")), 2);
    EXPECT_FALSE(w->mnuSubLevel2.value(2)->isEnabled());
    ASSERT_EQ(RightClick(QStringLiteral("Lone|0|0")), 3);
    // Item 6 of the connection menu is Migrate, which is disabled when the connection is alone.
    EXPECT_FALSE(w->mnuSubLevel3.value(6)->isEnabled());
    // Without the migration wizard no Migrate is offered.
    Show(kShop);
    frmDatabaseExplorer::ShowMigrationWizard.Provide({});
    ASSERT_EQ(RightClick(QStringLiteral("North|0|0")), 3);
    EXPECT_FALSE(w->mnuSubLevel3.value(6)->isEnabled());
    ASSERT_EQ(RightClick(QStringLiteral("Customers|0|0|0")), 4);
    // Item 4 of the level 4 menu is its Migrate.
    EXPECT_FALSE(w->mnuSubLevel4.value(4)->isEnabled());
    CloseMenus();
}

TEST_F(Commands, TheRightButtonTheMenuKeyAndShiftF10OpenTheMenu) {
    Show(kShop);
    QTreeWidgetItem* west = Node(QStringLiteral("West|1|0"));
    const QPoint at = PointOf(west);
    // A real press is sent to the viewport, unlike RightClick, so the widget's own event handling
    // is what opens the menu.
    QMouseEvent right(QEvent::MouseButtonPress, at, w->trvMain->viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->trvMain->viewport(), &right);
    EXPECT_EQ(OpenMenu(), 3);
    EXPECT_EQ(w->trvMain->currentItem(), west);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int menu;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier, 3}, {Qt::Key_F10, Qt::ShiftModifier, 3}, {Qt::Key_F10, Qt::NoModifier, 0}};
    for (const auto& k : keys) {
        CloseMenus();
        // Before each key, South is made current; the key must open the menu for the current node,
        // and F10 without Shift must open none.
        w->trvMain->setCurrentItem(Node(QStringLiteral("South|0|1")));
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QApplication::sendEvent(w->trvMain, &press);
        EXPECT_EQ(OpenMenu(), k.menu) << k.key;
    }
    // The keys opened South's menu, so South is the loaded connection.
    EXPECT_EQ(gConnectionIndex, 1);
    CloseMenus();
}

TEST_F(Commands, RemovalsRenumberTheTreeAndLeaveNoStaleConnection) {
    // labels lists only the group and connection levels. listed is the Details list for the node
    // left current, which is the parent of what went.
    const struct {
        const char* name;
        QString key;    // right-clicked
        int menu, item; // the command
        QStringList labels;  // top levels of the tree after it: groups and their connections
        QString current;     // key of the current node after it
        QStringList listed;  // the Details list after it: what the current node holds
    } cases[] = {
        {"first connection", QStringLiteral("North|0|0"), 3, 2,
         {u"Morvalex Group"_s, u"South"_s, u"East"_s, u"Second"_s, u"West"_s, u"Empty"_s, u"(No Item)"_s}, QStringLiteral("Morvalex Group"),
         {u"South"_s, u"East"_s}},
        {"middle connection", QStringLiteral("South|0|1"), 3, 2,
         {u"Morvalex Group"_s, u"North"_s, u"East"_s, u"Second"_s, u"West"_s, u"Empty"_s, u"(No Item)"_s}, QStringLiteral("Morvalex Group"),
         {u"North"_s, u"East"_s}},
        {"last connection", QStringLiteral("East|0|2"), 3, 2,
         {u"Morvalex Group"_s, u"North"_s, u"South"_s, u"Second"_s, u"West"_s, u"Empty"_s, u"(No Item)"_s}, QStringLiteral("Morvalex Group"),
         {u"North"_s, u"South"_s}},
        {"first group", QStringLiteral("Morvalex Group"), 2, 2, {u"Second"_s, u"West"_s, u"Empty"_s, u"(No Item)"_s},
         QStringLiteral("Database Structures"), {u"Second"_s, u"Empty"_s}},
        {"all groups", QStringLiteral("Database Structures"), 1, 3, {}, QStringLiteral("Database Structures"), {}},
    };
    for (const auto& k : cases) {
        Show(kShop);
        // The connection shown on the right is the one that goes (or one in the group).
        w->trvMain_NodeClick(Node(k.menu == 3 ? k.key : QStringLiteral("North|0|0")));
        ASSERT_TRUE(oStructureXML) << k.name;
        ASSERT_GT(w->lsvDescription->topLevelItemCount(), 0) << k.name;
        ASSERT_EQ(RightClick(k.key), k.menu) << k.name;
        // The answer queued ahead is taken by the confirmation question the command asks.
        host->answers.enqueue(platform::ui::Answer::Yes);
        if (k.menu == 1) w->mnuSubLevel1_Click(k.item);
        if (k.menu == 2) w->mnuSubLevel2_Click(k.item);
        if (k.menu == 3) w->mnuSubLevel3_Click(k.item);
        ASSERT_TRUE(errors.isEmpty()) << k.name << qPrintable(errors.join(QLatin1Char('\n')));

        QStringList shown;
        QTreeWidgetItem* root = w->trvMain->topLevelItem(0);
        ASSERT_TRUE(root) << k.name;
        // Only the group and connection levels are collected, in display order, to compare with
        // labels.
        for (int g = 0; g < root->childCount(); ++g) {
            shown << root->child(g)->text(0);
            for (int c = 0; c < root->child(g)->childCount(); ++c) shown << root->child(g)->child(c)->text(0);
        }
        EXPECT_EQ(shown, k.labels) << k.name;
        // Every node's Key and Tag agree with its place.
        for (int g = 0; g < root->childCount(); ++g) {
            QTreeWidgetItem* group = root->child(g);
            // After renumbering, group g is tagged "2.g" and connection c "3.c", with key
            // name|g|c. For example, once North goes, South becomes "South|0|0" with tag 3.0.
            EXPECT_EQ(TreeNodes::Tag(group), QStringLiteral("2.%1").arg(g)) << k.name;
            for (int c = 0; c < group->childCount(); ++c) {
                QTreeWidgetItem* connection = group->child(c);
                // The placeholder of an empty group has its own key and tag form and is skipped.
                if (connection->text(0) == QLatin1String("(No Item)")) continue;
                EXPECT_EQ(TreeNodes::Tag(connection), QStringLiteral("3.%1").arg(c)) << k.name;
                EXPECT_EQ(TreeNodes::Key(connection), connection->text(0) + QStringLiteral("|%1|%2").arg(g).arg(c)) << k.name;
            }
        }
        // Nothing of the removed connection is current or shown.
        EXPECT_EQ(gConnectionIndex, -1) << k.name;
        EXPECT_FALSE(oStructureXML) << k.name;
        EXPECT_TRUE(gDatabaseName.isEmpty() && gServerName.isEmpty() && gPreviewXPath.isEmpty()) << k.name;
        EXPECT_EQ(Listed(), k.listed) << k.name;
        EXPECT_FALSE(w->lsvDescription->isHidden()) << k.name;
        EXPECT_TRUE(w->txtSQLScript->toPlainText().isEmpty()) << k.name;
        EXPECT_EQ(w->wbReport->LocationURL(), QStringLiteral("about:blank")) << k.name;
        EXPECT_FALSE(w->ssRHPanel->isTabEnabled(1)) << k.name;
        EXPECT_EQ(TreeNodes::Key(w->trvMain->currentItem()), k.current) << k.name;
        EXPECT_EQ(TreeNodes::Key(TreeNodes::FindByIndex(w->trvMain, w->iCurrentNodeIndex)), k.current) << k.name;
    }
}

TEST_F(Commands, TheConnectionThatMovesIntoARemovedPlaceShowsItsOwnStructure) {
    Show(kShop);
    w->trvMain_NodeClick(Node(QStringLiteral("North|0|0")));
    // Checks that North itself is loaded, so that loading South later can be told apart.
    ASSERT_EQ(oStructureXML->FindNode(QStringLiteral("DATABASE")).attribute(QStringLiteral("Name")), QStringLiteral("North"));
    RightClick(QStringLiteral("North|0|0"));
    host->answers.enqueue(platform::ui::Answer::Yes);
    w->mnuSubLevel3_Click(2);
    // South now stands at 0|0, where North was current.
    w->trvMain_NodeClick(Node(QStringLiteral("South|0|0")));
    ASSERT_TRUE(oStructureXML);
    // Clicking the connection now at 0|0 must load South's own structure, not the North document
    // loaded earlier at that place.
    EXPECT_EQ(oStructureXML->FindNode(QStringLiteral("DATABASE")).attribute(QStringLiteral("Name")), QStringLiteral("South"));
    EXPECT_EQ(gDatabaseName, QStringLiteral("South"));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

// After a group is named, through the group dialog as a user names it, the tree keeps
// the node the user was at and the Details list shows what that node holds now.
TEST_F(Commands, NamingAGroupLeavesTheDetailsListShowingTheSelection) {
    const QString root = QStringLiteral("Database Structures");
    const struct {
        const char* name;
        QString shown;    // left-clicked first: what the list shows
        QString clicked;  // right-clicked for its menu ("" for the File menu)
        int menu, item;
        QString typed;
        QString current;     // key of the current node after it
        QStringList listed;  // the list after it ("" for as before)
    } cases[] = {
        {"new group from the root's menu", root, root, 1, 0, QStringLiteral("Fourth"), root,
         {u"Morvalex Group"_s, u"Second"_s, u"Empty"_s, u"Fourth"_s}},
        {"new group from the File menu beside a connection", QStringLiteral("North|0|0"), QString(), 0, 4,
         QStringLiteral("Fourth"), QStringLiteral("North|0|0"), {}},
        {"renamed group", root, QStringLiteral("Second"), 2, 1, QStringLiteral("Renamed"), QStringLiteral("Renamed"), {u"West"_s}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Show(kShop);
        // The item is made current before the click handler runs, as a real click does.
        w->trvMain->setCurrentItem(Node(k.shown));  // as a click selects it
        w->trvMain_NodeClick(Node(k.shown));
        const QStringList before = Listed();
        ASSERT_FALSE(before.isEmpty());
        // Each modal window must be the group dialog; the handler types the name and presses OK,
        // as a user would.
        host->onModal = [&](QObject* window) {
            auto* dialog = qobject_cast<frmDatabaseGroup*>(window);
            ASSERT_TRUE(dialog);
            dialog->txtGroupName->setText(k.typed);
            dialog->cmdOK->click();
        };
        // File menu item 4 is New Group; with no right click, the connection chosen before stays
        // current.
        if (k.menu == 0) w->mnuSubFile_Click(k.item);
        else ASSERT_EQ(RightClick(k.clicked), k.menu);
        if (k.menu == 1) w->mnuSubLevel1_Click(k.item);
        if (k.menu == 2) w->mnuSubLevel2_Click(k.item);
        host->onModal = nullptr;
        CloseMenus();
        ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
        ASSERT_TRUE(Labels().contains(k.typed));
        EXPECT_EQ(TreeNodes::Key(w->trvMain->currentItem()), k.current);
        EXPECT_EQ(TreeNodes::Key(TreeNodes::FindByIndex(w->trvMain, w->iCurrentNodeIndex)), k.current);
        // An empty listed means the Details list must be unchanged from before the dialog.
        EXPECT_EQ(Listed(), k.listed.isEmpty() ? before : k.listed);
        // Panel 1 shows the label of the current node, or nothing when no node is current.
        EXPECT_EQ(w->PanelText(1), w->trvMain->currentItem() ? w->trvMain->currentItem()->text(0) : QString());
    }
}

TEST_F(Commands, AnsweringNoChangesNothing) {
    const struct {
        QString key;
        int menu, item;
        QString question;
    } cases[] = {
        {QStringLiteral("South|0|1"), 3, 2, QStringLiteral("Are you sure you want to delete this connection?")},
        {QStringLiteral("Second"), 2, 2, QStringLiteral("Are you sure you want to delete this group?")},
        {QStringLiteral("Database Structures"), 1, 3, QStringLiteral("Are you sure you want to delete all groups?")},
    };
    for (const auto& k : cases) {
        Show(kShop);
        // A table under South is opened and made visible, so the expansion state to be kept is not
        // only the starting one.
        Node(QStringLiteral("Order Details|0|1|3"))->setExpanded(true);
        TreeNodes::EnsureVisible(Node(QStringLiteral("Order Details|0|1|3")));
        w->trvMain_NodeClick(Node(QStringLiteral("South|0|1")));
        RightClick(k.key);
        const QString document = oLHXML->GetXMLContent();
        const QStringList expanded = Expanded();
        const QStringList labels = Labels();
        QTreeWidgetItem* current = w->trvMain->currentItem();
        // The loaded connection is captured by pointer, so answering No must not reload it either.
        const auto globals = std::tuple(gGroupIndex, gConnectionIndex, gDatabaseName, oStructureXML.get());
        const int listed = w->lsvDescription->topLevelItemCount();

        // Earlier prompts are cleared so that exactly one question can be counted for this
        // command.
        host->prompts.clear();
        host->answers.enqueue(platform::ui::Answer::No);
        if (k.menu == 1) w->mnuSubLevel1_Click(k.item);
        if (k.menu == 2) w->mnuSubLevel2_Click(k.item);
        if (k.menu == 3) w->mnuSubLevel3_Click(k.item);
        ASSERT_EQ(host->prompts.size(), 1) << qPrintable(k.key);
        EXPECT_EQ(host->prompts[0].text, k.question);
        // The prompt must carry the fixed title, the question icon and Yes and No buttons.
        EXPECT_EQ(host->prompts[0].title, QStringLiteral("Morvalex 4.0"));
        EXPECT_EQ(host->prompts[0].icon, platform::ui::Icon::Question);
        EXPECT_EQ(host->prompts[0].buttons, platform::ui::Buttons::YesNo);
        EXPECT_EQ(oLHXML->GetXMLContent(), document) << qPrintable(k.key);
        EXPECT_EQ(Expanded(), expanded) << qPrintable(k.key);
        EXPECT_EQ(Labels(), labels) << qPrintable(k.key);
        EXPECT_EQ(w->trvMain->currentItem(), current) << qPrintable(k.key);
        EXPECT_EQ(std::tuple(gGroupIndex, gConnectionIndex, gDatabaseName, oStructureXML.get()), globals) << qPrintable(k.key);
        EXPECT_EQ(w->lsvDescription->topLevelItemCount(), listed) << qPrintable(k.key);
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

// Copy Names joins the child labels with CRLF in reverse order. Tables holds Customers, Orders,
// Products and Order Details, so the clipboard gets them from Order Details back to Customers.
TEST_F(Commands, CopyNamesPutsTheChildLabelsLastFirstOnTheClipboard) {
    Show(kShop);
    const struct {
        QString key;
        int menu;
        QString text;
    } cases[] = {
        {QStringLiteral("Tables|0|0"), 4, QStringLiteral("Order Details\r\nProducts\r\nOrders\r\nCustomers")},
        {QStringLiteral("Morvalex Group"), 2, QStringLiteral("East\r\nSouth\r\nNorth")},
        {QStringLiteral("Customers|0|0|0"), 4, QString()},  // no children: an empty text
    };
    for (const auto& k : cases) {
        // The clipboard is preset so that a command that left it alone would fail the empty case.
        host->clipboard = QStringLiteral("old");
        ASSERT_EQ(RightClick(k.key), k.menu);
        // Item 5 of the group menu and item 2 of the level 4 menu are the Copy Names commands.
        if (k.menu == 2) w->mnuSubLevel2_Click(5);
        if (k.menu == 4) w->mnuSubLevel4_Click(2);
        EXPECT_EQ(host->clipboard, k.text) << qPrintable(k.key);
    }
    CloseMenus();
}

TEST_F(Commands, ExpandAllOpensEveryNodeBelowAndCollapseAllClosesThemAndTheNode) {
    Show(kShop);
    // Collects the keys of top and every node below it that has children; these are the nodes
    // Expand All must open.
    const auto withChildren = [&](QTreeWidgetItem* top) {
        QStringList out;
        for (QTreeWidgetItemIterator it(w->trvMain); *it; ++it) {
            bool below = false;
            for (QTreeWidgetItem* p = *it; p; p = p->parent()) below = below || p == top;
            if (below && (*it)->childCount() > 0) out << TreeNodes::Key(*it);
        }
        return out;
    };
    QTreeWidgetItem* root = w->trvMain->topLevelItem(0);
    RightClick(QStringLiteral("Database Structures"));
    // Item 4 of the root menu expands every group and everything below it.
    w->mnuSubLevel1_Click(4);
    EXPECT_EQ(Expanded(), withChildren(root));
    // A connection: its subtree closes and so does the connection; the rest stays.
    QTreeWidgetItem* south = Node(QStringLiteral("South|0|1"));
    RightClick(QStringLiteral("South|0|1"));
    // Item 4 of the connection menu is Collapse All and item 3 is Expand All; each acts only below
    // South, so North stays open.
    w->mnuSubLevel3_Click(4);
    for (const QString& key : withChildren(south)) EXPECT_FALSE(Node(key)->isExpanded()) << qPrintable(key);
    EXPECT_TRUE(Node(QStringLiteral("North|0|0"))->isExpanded());
    RightClick(QStringLiteral("South|0|1"));
    w->mnuSubLevel3_Click(3);
    for (const QString& key : withChildren(south)) EXPECT_TRUE(Node(key)->isExpanded()) << qPrintable(key);
    RightClick(QStringLiteral("Database Structures"));
    // Item 5 of the root menu collapses everything, the root included.
    w->mnuSubLevel1_Click(5);
    EXPECT_EQ(Expanded(), QStringList());
    CloseMenus();
}

TEST_F(Commands, MigrateHandsTheConnectionAndTheTableToTheWizard) {
    Show(kShop);
    RightClick(QStringLiteral("South|0|1"));
    // Migrate on a connection passes its group and connection with an empty table name; on a
    // table, the table's own connection and its name.
    w->mnuSubLevel3_Click(6);
    RightClick(QStringLiteral("Orders|1|0|1"));  // a table of West
    w->mnuSubLevel4_Click(4);
    ASSERT_EQ(migrations.size(), 2);
    EXPECT_EQ(migrations[0], std::tuple(0, 1, QString()));
    EXPECT_EQ(migrations[1], std::tuple(1, 0, QStringLiteral("Orders")));
    CloseMenus();
}

TEST_F(Commands, TheHistoryWrittenAtCloseReadsBackToTheTreeLeftByARemoval) {
    Show(kShop);
    RightClick(QStringLiteral("South|0|1"));
    host->answers.enqueue(platform::ui::Answer::Yes);
    w->mnuSubLevel3_Click(2);
    RightClick(QStringLiteral("Second"));
    host->answers.enqueue(platform::ui::Answer::Yes);
    w->mnuSubLevel2_Click(2);
    ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    const QStringList shown = [&] {
        QStringList out;
        // All includes collapsed and hidden items. The test keeps the root, the groups and the
        // connections, at depth three or less, with key and tag.
        for (QTreeWidgetItemIterator it(w->trvMain, QTreeWidgetItemIterator::All); *it; ++it)
            if (!(*it)->parent() || !(*it)->parent()->parent() || !(*it)->parent()->parent()->parent())
                out << TreeNodes::Key(*it) + QLatin1Char(' ') + TreeNodes::Tag(*it);
        return out;
    }();
    // Closing the window writes the history file that Load reads back.
    w->Unload();

    cXML history, tree;
    ASSERT_EQ(HistoryFile::Load(history, tree).found, HistoryFile::Found::Read);
    // The root's entry is fixed, since the document is read only from its groups down.
    QStringList read{QStringLiteral("Database Structures 1")};
    for (const XmlNode& group : tree.GetNodes(QStringLiteral("/DATABASESTRUCTURES/DATABASEGROUP"))) {
        read << group.attribute(QStringLiteral("Key")) + QLatin1Char(' ') + group.attribute(QStringLiteral("RHXPath"));
        for (const XmlNode& c : group.childElements())
            read << c.attribute(QStringLiteral("Key")) + QLatin1Char(' ') + c.attribute(QStringLiteral("RHXPath"));
        // An empty group reads as its placeholder: "NoItem_" plus the group's key, with an empty
        // tag.
        if (group.childElements().isEmpty()) read << QStringLiteral("NoItem_") + group.attribute(QStringLiteral("Key")) + QLatin1Char(' ');
    }
    EXPECT_EQ(read, shown);
    // South gone leaves East at connection 1 with tag 3.1, and Second gone moves Empty to tag 2.1.
    // A group's key is its bare name.
    EXPECT_EQ(read, QStringList({u"Database Structures 1"_s, u"Morvalex Group 2.0"_s, u"North|0|0 3.0"_s, u"East|0|1 3.1"_s, u"Empty 2.1"_s,
                                 u"NoItem_Empty "_s}));
}

TEST_F(Commands, ScreenshotsOfTheFourMenus) {
    Show(kShop);
    const QString shots = QStringLiteral(MORVALEX_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    // One key per level, in order, so the key at index level - 1 opens menu level.
    const char* keys[] = {"Database Structures", "Second", "North|0|0", "Orders|0|0|1"};
    for (int level = 1; level <= 4; ++level) {
        ASSERT_EQ(RightClick(QLatin1String(keys[level - 1])), level);
        QMenu* menu = w->mnuLevel[level];
        // Pending events are handled so the menu is laid out and painted before it is grabbed.
        QCoreApplication::processEvents();
        const QString file = shots + QStringLiteral("/tree-menu-level%1.png").arg(level);
        EXPECT_TRUE(menu->grab().save(file)) << qPrintable(file);
    }
    CloseMenus();
}

}  // namespace
