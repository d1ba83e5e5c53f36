// The properties dialog after real imports: the counts of a SQLite database read with
// its engine's catalogue or as OTHERS through a catalogue that reads no procedures and
// triggers, and a PostgreSQL connection whose password never shows. A
// screenshot of the dialog goes under the build folder.

#include "ExplorerFixture.h"
#include "ado/support/TestDatabases.h"
#include "core/TreeFill.h"
#include "explorer/frmProperties.h"
#include "import/cADODB.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

using namespace bGlobal;

namespace {

// Imports a database into the explorer window much as the connection wizard does, right-clicks its
// connection node and opens the properties dialog, then checks the texts the dialog showed. Import
// sets the globals the window reads, adds the connection, has cADODB read the catalogue and write
// the structure XML, saves it and fills the tree. A modal hook captures every named label, the
// connection text and a screenshot, then closes the dialog. The tests check the counts of a SQLite
// file under its own type and as dbOthers, the Refresh and Open All Rows menu entries, and that a
// PostgreSQL password never shows.
QString sourceFile(const char* name) { return QStringLiteral(MORVALEX_SOURCE_DIR "/") + QLatin1String(name); }

// Each test gets a new window from SetUp, and w points at it for the whole test.
struct PropertiesDialog : explorertest::Fixture {
    frmDatabaseExplorer* w = nullptr;

    void SetUp() override {
        Fixture::SetUp();
        testdb::UseTestOdbc();
        w = &OpenWindow();
    }

    // Imports a database as connection name of the first group, as the wizard's Finish
    // does, and opens the properties from the connection's menu; returns every text the
    // dialog showed, by control name.
    QMap<QString, QString> Import(const QString& connectionString, qint16 type, const QString& name) {
        // AddNewDBConnection takes only the connection string, so the group, name and type must be
        // set in these globals before it runs.
        gGroupIndex = 0;
        gDatabaseName = name;
        gDatabaseType = type;
        w->AddNewDBConnection(connectionString);
        // The structure XML must be generated and saved before PopulateLHXML, or the tree would
        // hold no node for the new connection.
        cADODB reader;
        reader.SetConnection(connectionString);
        EXPECT_TRUE(reader.ADOConnect());
        EXPECT_TRUE(reader.GenerateXML());
        SaveTempFile();
        w->PopulateLHXML();
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));

        // The connection node's key is its name followed by "|0|0", so "shop" gives "shop|0|0".
        QTreeWidgetItem* node = TreeNodes::FindByKey(w->trvMain, name + QStringLiteral("|0|0"));
        EXPECT_TRUE(node);
        QMap<QString, QString> shown;
        // An empty map makes every later value check fail instead of dereferencing a null node.
        if (!node) return shown;
        TreeNodes::EnsureVisible(node);
        // Button 2 is a right-click on the node's centre; EnsureVisible runs first so that
        // visualItemRect gives a point on screen.
        w->trvMain_MouseDown(2, 0, w->trvMain->visualItemRect(node).center());
        // The lambda runs while the dialog is modal and must click Close itself, or the menu call
        // below would not return.
        host->onModal = [&](QObject* window) {
            auto* dialog = qobject_cast<frmProperties*>(window);
            ASSERT_TRUE(dialog);
            shown.insert(QStringLiteral("caption"), dialog->windowTitle());
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->objectName().isEmpty()) shown.insert(label->objectName(), label->text());
            shown.insert(QStringLiteral("txtConnectionString"), dialog->txtConnectionString->toPlainText());
            // Resizing and processing events lay out and paint the dialog, so grab() saves a full
            // picture rather than a blank one.
            dialog->resize(dialog->sizeHint());
            dialog->show();
            QCoreApplication::processEvents();
            const QString shots = QStringLiteral(MORVALEX_BINARY_DIR) + QStringLiteral("/screenshots");
            QDir().mkpath(shots);
            EXPECT_TRUE(dialog->grab().save(shots + QStringLiteral("/properties-dialog-") + name + QStringLiteral(".png")));
            dialog->btnClose->click();
        };
        // onModal is cleared right after this call because the lambda holds a reference to the
        // local map, which ends when Import returns.
        w->mnuSubLevel3_Click(7);
        host->onModal = nullptr;
        // The right-click left the level-3 menu open, so it is hidden here.
        w->mnuLevel[3]->hide();
        EXPECT_FALSE(frmProperties::exists());
        return shown;
    }
};

TEST_F(PropertiesDialog, CountsTheObjectsOfAnImportedSqliteDatabase) {
    // The SQLite catalogue queries are loaded into oQueriesXML before Import, which reads the
    // database through them.
    ASSERT_TRUE(oQueriesXML->LoadXMLFile(sourceFile("tests/data/import/catalogue-sqlite.xml")));
    testdb::SqliteFile db(testsupport::ReadFile(sourceFile("tests/data/import/fixture-sqlite.sql")));
    // The dialog shows this global as the server name, which the check against db.path() below
    // confirms.
    gServerName = db.path();
    const auto shown = Import(db.connectionString(), 2, QStringLiteral("shop"));
    const QStringList counts = {shown.value(QStringLiteral("lblTablesCount")), shown.value(QStringLiteral("lblIndexesCount")),
                                shown.value(QStringLiteral("lblTriggersCount")), shown.value(QStringLiteral("lblViewsCount")),
                                shown.value(QStringLiteral("lblStoredProceduresCount"))};
    // The order is tables, indexes, triggers, views and procedures, as the fixture SQL creates
    // them.
    EXPECT_EQ(counts, QStringList({u"4"_s, u"4"_s, u"1"_s, u"1"_s, u"0"_s}));
    EXPECT_EQ(shown.value(QStringLiteral("caption")), QStringLiteral("Morvalex 4.0 Vizavodizo"));
    EXPECT_EQ(shown.value(QStringLiteral("txtConnectionString")), db.connectionString());
    EXPECT_EQ(shown.value(QStringLiteral("lblDatabaseNameValue")), QStringLiteral("shop"));
    EXPECT_EQ(shown.value(QStringLiteral("lblServerNameValue")), db.path());
    EXPECT_EQ(shown.value(QStringLiteral("lblServerTypeValue")), QStringLiteral("SQL Server 7.0"));
    EXPECT_EQ(shown.value(QStringLiteral("lblCreatedByValue")), gCurrentUser);
    EXPECT_FALSE(shown.value(QStringLiteral("lblCreatedOnValue")).isEmpty());
    for (const char* setting : {"lblLangValue", "lblMaxConnValue", "lblMaxPrecision", "lblTimeOutValue"})
        EXPECT_EQ(shown.value(QLatin1String(setting)), QStringLiteral("N/A")) << setting;
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

// Through a connection string of one's own whose catalogue entries for procedures and
// triggers hold only their places, those are not read: the dialog says so instead of
// counting none; the kinds read count as before.
TEST_F(PropertiesDialog, KindsTheConnectionDoesNotReadAreNotCountedAsNone) {
    ASSERT_TRUE(oQueriesXML->LoadXMLFile(sourceFile("tests/data/import/catalogue-sqlite.xml")));
    testdb::SqliteFile db(testsupport::ReadFile(sourceFile("tests/data/import/fixture-sqlite.sql")));
    gServerName = db.path();
    // It is the same file as in the first test, read as dbOthers. Triggers and procedures show
    // "not read", while the other counts stay the same.
    const auto shown = Import(db.connectionString(), dbOthers, QStringLiteral("shop"));
    const QStringList counts = {shown.value(QStringLiteral("lblTablesCount")), shown.value(QStringLiteral("lblIndexesCount")),
                                shown.value(QStringLiteral("lblTriggersCount")), shown.value(QStringLiteral("lblViewsCount")),
                                shown.value(QStringLiteral("lblStoredProceduresCount"))};
    EXPECT_EQ(counts, QStringList({u"4"_s, u"4"_s, u"not read"_s, u"1"_s, u"not read"_s}));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

TEST_F(PropertiesDialog, RefreshAndOpenAllRowsRunFromTheTreesMenus) {
    ASSERT_TRUE(oQueriesXML->LoadXMLFile(sourceFile("tests/data/import/catalogue-sqlite.xml")));
    testdb::SqliteFile db(testsupport::ReadFile(sourceFile("tests/data/import/fixture-sqlite.sql")));
    gServerName = db.path();
    Import(db.connectionString(), 2, QStringLiteral("shop"));
    const auto rightClick = [&](const QString& key) {
        QTreeWidgetItem* node = TreeNodes::FindByKey(w->trvMain, key);
        EXPECT_TRUE(node) << qPrintable(key);
        if (!node) return;
        TreeNodes::EnsureVisible(node);
        w->trvMain_MouseDown(2, 0, w->trvMain->visualItemRect(node).center());
    };

    // Refresh reads the database again: a table made since shows up.
    db.exec(QStringLiteral("CREATE TABLE added_later (x INTEGER);"));
    // Refresh is entry 0 of the level-3 menu on the connection node. The table created after the
    // import must then appear in oLHXML.
    rightClick(QStringLiteral("shop|0|0"));
    ASSERT_TRUE(w->mnuSubLevel3.value(0)->isEnabled());
    w->mnuSubLevel3_Click(0);
    ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    EXPECT_TRUE(oLHXML->FindNode(QStringLiteral("/DATABASESTRUCTURES/DATABASEGROUP[0]/DATABASECONNECTION[0]/TABLES/TABLE[@Name $eq$ 'added_later']")));

    // Open All Rows on a table runs its statement on the query tab.
    const auto found = w->trvMain->findItems(QStringLiteral("customers"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    rightClick(TreeNodes::Key(found.first()));
    ASSERT_TRUE(w->mnuSubLevel4.value(5)->isEnabled());
    // Open All Rows is entry 5 of the level-4 menu. The statement should land in txtQuery, and the
    // right-hand panel should switch to page 3.
    w->mnuSubLevel4_Click(5);
    EXPECT_TRUE(w->txtQuery->toPlainText().contains(QStringLiteral("customers"))) << qPrintable(w->txtQuery->toPlainText());
    EXPECT_EQ(w->ssRHPanel->currentIndex(), 3);
    // Both right-clicks leave menus open, so levels 1 to 4 are all hidden.
    for (int i = 1; i <= 4; ++i) w->mnuLevel[i]->hide();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

TEST_F(PropertiesDialog, APostgresConnectionNeverShowsItsPassword) {
    MORVALEX_REQUIRE_TEST_PG();
    testdb::PgDatabase db(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY);"));
    // The checks below only mean something if there is a real password to search for.
    const QString password = testdb::PgServerFacts().password;
    ASSERT_FALSE(password.isEmpty());
    const auto shown = Import(db.connectionString(), dbOthers, QStringLiteral("pg"));
    ASSERT_FALSE(shown.isEmpty());
    // Every captured text is searched, the caption and all labels included, not just the
    // connection string.
    for (auto it = shown.begin(); it != shown.end(); ++it)
        EXPECT_FALSE(it.value().contains(password)) << qPrintable(it.key());
    QString expected = db.connectionString();
    // The expected text is the original string with its "PWD=" pair replaced by "Password=******".
    expected.replace(QStringLiteral("PWD=") + password, QStringLiteral("Password=******"));
    EXPECT_EQ(shown.value(QStringLiteral("txtConnectionString")), expected);
    EXPECT_EQ(shown.value(QStringLiteral("lblTablesCount")), QStringLiteral("1"));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

}  // namespace
