// The migration wizard driven as a user: source and destination lists, the object
// lists, the messages that keep a page, and the summary after a migration to the
// PostgreSQL test server, to a destination that refuses the connection and to one
// that nothing can be generated for. Screenshots of the pages go to
// <build>/screenshots/migration.

#include "MigrationSupport.h"

#include "ado/support/TestDatabases.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "explorer/frmDatabaseExplorer.h"
#include "migration/ui/frmStructureMigration.h"
#include "support/ImportSupport.h"

#include "platform/ado/Ado.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace bGlobal;
using namespace migrationtest;

namespace {

struct Wizard : MigrationTest {
    QString source;
    QString pg;
    std::unique_ptr<testdb::PgDatabase> database;

    void SetUp() override {
        MigrationTest::SetUp();
        // The imported SQLite fixture supplies the source database; its connection string becomes
        // the "shop" and "same" entries below.
        source = importtest::SqliteDatabase(QStringLiteral(MORVALEX_SOURCE_DIR "/tests/data/import/fixture-sqlite.sql"));
        // Without a configured server, pg stays empty, but the "pg" entry is still written, so the
        // destination lists the tests expect are the same either way.
        if (testdb::PgConfigured()) {
            database = std::make_unique<testdb::PgDatabase>();
            pg = database->connectionString();
        }
        // A database under a directory that does not exist, with NoCreat=1. RefusedConnection
        // expects its summary to report a connection error that quotes this exact string.
        const QString refused = QStringLiteral("Driver=SQLite3;Database=/nonexistent/morvalex/down.db;NoCreat=1");
        oLHXML = std::make_shared<cXML>();
        // Builds one connection entry whose Name and Key are the same. Only & and " are escaped so
        // the connection string can sit inside a double-quoted attribute; for example a&"b becomes
        // a&amp;&quot;b.
        auto entry = [](const QString& name, int type, const QString& cs) {
            QString e = cs;
            e.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('"'), QStringLiteral("&quot;"));
            return QStringLiteral("<DATABASECONNECTION Name=\"%1\" Key=\"%1\" DatabaseType=\"%2\" ConnectionString=\"%3\" TempXMLFileName=\" \"/>")
                .arg(name)
                .arg(type)
                .arg(e);
        };
        // One group "G" holds five connections in this order: shop, pg, same, xmlfile, down. The
        // tests expect the destination list for shop to leave out both shop and same, which has
        // shop's connection string. They also expect the source list to show all five.
        ASSERT_TRUE(oLHXML->LoadXMLContent(
            QStringLiteral("<DATABASESTRUCTURES Name=\"Database Structures\" Key=\"Database Structures\">"
                           "<DATABASEGROUP Name=\"G\" Key=\"G\">") +
            entry(QStringLiteral("shop"), dbOthers, source) + entry(QStringLiteral("pg"), dbSQLServer65, pg) +
            entry(QStringLiteral("same"), dbOthers, source) + entry(QStringLiteral("xmlfile"), dbMorvalexXML, QStringLiteral("x.xml")) +
            entry(QStringLiteral("down"), dbSQLServer65, refused) + QStringLiteral("</DATABASEGROUP></DATABASESTRUCTURES>")));
        // Group 0, connection 0 is "shop". ShowWizard reads these globals, so a test that sets
        // gGroupIndex to -1 opens the wizard with no fixed source.
        gGroupIndex = 0;
        gConnectionIndex = 0;
        // Imports the fixture's structure under the name "shop" so the objects page has items to
        // list.
        ASSERT_TRUE(importtest::RunImport(source, dbOthers, QStringLiteral("shop")));
    }
    void TearDown() override {
        // The wizard is unloaded first, and deferred deletes are flushed, before the PostgreSQL
        // database is released and the databases are dropped.
        if (frmStructureMigration::exists()) frmStructureMigration::instance().Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        database.reset();
        importtest::DropDatabases();
        MigrationTest::TearDown();
    }

    // Opens the wizard for the current connection and runs drive while it is shown.
    void Open(const QString& table, const std::function<void(frmStructureMigration&)>& drive) {
        // The host calls onModal when the wizard goes modal, so drive runs inside ShowWizard. The
        // lambda captures drive by reference, which holds because onModal is cleared as soon as
        // ShowWizard returns, before any later modal window can reach it.
        host->onModal = [&](QObject* window) { drive(*qobject_cast<frmStructureMigration*>(window)); };
        frmStructureMigration::ShowWizard(gGroupIndex, gConnectionIndex, table);
        host->onModal = nullptr;
    }
    static QStringList Items(QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
        return out;
    }
    // Only top-level items and their first column are read.
    static QStringList Items(QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
        return out;
    }
    // If findText misses, it returns -1 and the combo is left with no selection. The click handler
    // is then called directly, as a user's choice would trigger it.
    static void Choose(frmStructureMigration& w, const QString& destination) {
        w.cboDestinationConn->setCurrentIndex(w.cboDestinationConn->findText(destination));
        w.cboDestinationConn_Click();
    }
    // The folder is created on demand, and each call with the same name overwrites the earlier
    // PNG.
    static void Shot(QWidget& w, const QString& name) {
        const QString folder = QStringLiteral(MORVALEX_BINARY_DIR "/screenshots/migration");
        QDir().mkpath(folder);
        w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // From page 1 with a destination chosen to the summary, every object chosen.
    static void MigrateAll(frmStructureMigration& w) {
        // In these tests cmdNavigate[0] closes the wizard, [1] is Back, [2] is Next (labelled
        // Migrate on the objects page) and [3] finishes from the summary.
        w.cmdNavigate[2]->click();
        w.cmdAddAll->click();
        w.cmdNavigate[2]->click();
    }
};

TEST_F(Wizard, SourceFixedDestinationsWithoutIt) {
    Open(QString(), [&](frmStructureMigration& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Migrate Database Structure"));
        Shot(w, QStringLiteral("page-0"));
        // Back is disabled on the first page.
        EXPECT_FALSE(w.cmdNavigate[1]->isEnabled());
        w.cmdNavigate[2]->click();
        EXPECT_EQ(w.Step(), 1);
        // With a fixed source, the wizard shows the name as a label instead of a combo.
        EXPECT_FALSE(w.lblSourceDatabase->isHidden());
        EXPECT_TRUE(w.cboSourceConn->isHidden());
        EXPECT_EQ(w.lblSourceDatabase->text(), QStringLiteral("shop"));
        EXPECT_EQ(Items(w.cboDestinationConn), (QStringList{QStringLiteral("pg"), QStringLiteral("xmlfile"), QStringLiteral("down")}));
        w.cmdNavigate[2]->click();
        // Next without a destination keeps the page and shows this message through the host.
        EXPECT_EQ(host->messages().last(), QStringLiteral("Select a destination database name."));
        EXPECT_EQ(w.Step(), 1);
        Choose(w, QStringLiteral("down"));
        Shot(w, QStringLiteral("page-1"));
        w.cmdNavigate[1]->click();
        EXPECT_EQ(w.Step(), 0);
        w.cmdNavigate[0]->click();
    });
    // After the close button, the wizard must either no longer exist or report itself unloaded.
    EXPECT_FALSE(frmStructureMigration::exists() && !frmStructureMigration::instance().IsUnloaded());
}

TEST_F(Wizard, SourceChosenFromTheList) {
    gGroupIndex = -1;
    Open(QString(), [&](frmStructureMigration& w) {
        w.cmdNavigate[2]->click();
        EXPECT_FALSE(w.cboSourceConn->isHidden());
        // All five connections are offered as sources. No destinations appear until a source is
        // chosen.
        EXPECT_EQ(Items(w.cboSourceConn).size(), 5);
        EXPECT_TRUE(Items(w.cboDestinationConn).isEmpty());
        w.cmdNavigate[2]->click();
        EXPECT_EQ(host->messages().last(), QStringLiteral("Select a source database name."));
        w.cboSourceConn->setCurrentIndex(0);
        w.cboSourceConn_Click();
        EXPECT_EQ(Items(w.cboDestinationConn), (QStringList{QStringLiteral("pg"), QStringLiteral("xmlfile"), QStringLiteral("down")}));
        Choose(w, QStringLiteral("down"));
        w.cmdNavigate[2]->click();
        EXPECT_EQ(w.Step(), 2);
        // Moving past page 1 stores the chosen source's group in the global index.
        EXPECT_EQ(gGroupIndex, 0);
        EXPECT_EQ(Items(w.lsvAvailableObjects).first(), QStringLiteral("O'Brien"));
        w.cmdNavigate[0]->click();
    });
}

// A destination that nothing can be created in says so as soon as it is chosen, before
// any object is picked, and Next waits for one that can receive them.
TEST_F(Wizard, ADestinationThatCannotReceiveObjectsSaysSoWhenChosen) {
    gGroupIndex = -1;
    Open(QString(), [&](frmStructureMigration& w) {
        w.cmdNavigate[2]->click();
        w.cboSourceConn->setCurrentIndex(w.cboSourceConn->findText(QStringLiteral("down")));
        w.cboSourceConn_Click();
        // Source "down" is a dbSQLServer65 entry; no note is shown until a destination is chosen.
        EXPECT_TRUE(w.lblDestinationNote->isHidden());
        const struct {
            const char* destination;
            QString note;  // "" for none
        } cases[] = {
            {"shop", QStringLiteral("Morvalex cannot create database objects in a destination of type OTHERS. "
                                    "Choose another destination.")},
            {"pg", QString()},
            {"xmlfile", QStringLiteral("Morvalex cannot create database objects in a destination of type Morvalex XML. "
                                       "Choose another destination.")},
            {"down", QString()},
        };
        // SCOPED_TRACE tags any failure with the destination name. The two type-based cases
        // (OTHERS for shop, Morvalex XML for xmlfile) show the note and disable Next; the two
        // dbSQLServer65 entries do not.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.destination);
            Choose(w, QLatin1String(c.destination));
            EXPECT_EQ(w.lblDestinationNote->isHidden(), c.note.isEmpty());
            EXPECT_EQ(w.cmdNavigate[2]->isEnabled(), c.note.isEmpty());
            if (!c.note.isEmpty()) {
                EXPECT_EQ(w.lblDestinationNote->text(), c.note);
                // Both refused cases save under one name, so the file keeps the xmlfile page.
                Shot(w, QStringLiteral("page-1-cannot-receive"));
                // Clicking a disabled button does nothing, so the wizard must still be on page 1.
                w.cmdNavigate[2]->click();
                EXPECT_EQ(w.Step(), 1);
            }
        }
        // Back on page 1 from the objects page, such a destination holds Next again.
        Choose(w, QStringLiteral("pg"));
        w.cmdNavigate[2]->click();
        ASSERT_EQ(w.Step(), 2);
        w.cmdNavigate[1]->click();
        Choose(w, QStringLiteral("xmlfile"));
        EXPECT_FALSE(w.cmdNavigate[2]->isEnabled());
        // Another source empties the destination choice, and its note with it.
        w.cboSourceConn->setCurrentIndex(w.cboSourceConn->findText(QStringLiteral("shop")));
        w.cboSourceConn_Click();
        EXPECT_TRUE(w.lblDestinationNote->isHidden());
        EXPECT_TRUE(w.cmdNavigate[2]->isEnabled());
        // The notes are labels on the page, so no message box was raised anywhere in this walk.
        EXPECT_TRUE(host->messages().isEmpty());
        w.cmdNavigate[0]->click();
    });
}

// The table chosen in the tree arrives selected; an empty choice is refused; a
// destination that refuses the connection migrates nothing and says so.
TEST_F(Wizard, PreselectedTableAndAnEmptyChoice) {
    Open(QStringLiteral("orders"), [&](frmStructureMigration& w) {
        w.cmdNavigate[2]->click();
        Choose(w, QStringLiteral("down"));
        w.cmdNavigate[2]->click();
        // On the objects page, Next reads Migrate.
        EXPECT_EQ(w.cmdNavigate[2]->text(), QStringLiteral("Migrate"));
        // The table passed to ShowWizard starts on the selected side and is absent from the
        // available side.
        EXPECT_EQ(Items(w.lsvSelectedObjects), QStringList{QStringLiteral("orders")});
        EXPECT_FALSE(Items(w.lsvAvailableObjects).contains(QStringLiteral("orders")));
        EXPECT_EQ(w.lblAvailableTitle->text(), QStringLiteral("Object(s) available in shop"));
        EXPECT_EQ(w.lblSelectedTitle->text(), QStringLiteral("Object(s) to be transferred to down"));
        Shot(w, QStringLiteral("page-2"));
        w.cmdRemoveAll->click();
        w.cmdNavigate[2]->click();
        EXPECT_EQ(host->messages().last(), QStringLiteral("Please select atleast one object to migrate"));
        // The empty-choice message is shown with the Information icon.
        EXPECT_EQ(host->prompts.last().icon, platform::ui::Icon::Information);
        EXPECT_EQ(w.Step(), 2);
        // Double click moves an item across.
        QTreeWidgetItem* item = w.lsvAvailableObjects->topLevelItem(0);
        w.lsvAvailableObjects->setCurrentItem(item);
        // The signal is emitted by hand after setting the current item, as a real double click
        // would.
        emit w.lsvAvailableObjects->itemDoubleClicked(item, 0);
        EXPECT_EQ(Items(w.lsvSelectedObjects), QStringList{QStringLiteral("O'Brien")});
        w.cmdNavigate[2]->click();
        // A finished migration lands on step 4, the summary.
        EXPECT_EQ(w.Step(), 4);
        EXPECT_EQ(w.lblResultDescription->text(), QStringLiteral("None of batabase objects were migrated."));
        EXPECT_TRUE(w.txtSummary->toPlainText().startsWith(QStringLiteral("Connection failed to copy")));
        // Only finishing is possible from the summary; Back is disabled.
        EXPECT_TRUE(w.cmdNavigate[3]->isEnabled());
        EXPECT_FALSE(w.cmdNavigate[1]->isEnabled());
        w.cmdNavigate[3]->click();
    });
}

TEST_F(Wizard, RefusedConnection) {
    Open(QString(), [&](frmStructureMigration& w) {
        w.cmdNavigate[2]->click();
        Choose(w, QStringLiteral("down"));
        MigrateAll(w);
        EXPECT_EQ(w.lblResultDescription->text(), QStringLiteral("None of batabase objects were migrated."));
        // The summary reports the failure, the error text and the destination's connection string
        // after "Query Failed:".
        EXPECT_EQ(w.txtSummary->toPlainText(),
                  QStringLiteral("Connection failed to copy\nError Description: Error connecting to database check whether "
                                 "your server is active\nQuery Failed: Driver=SQLite3;Database=/nonexistent/morvalex/down.db;NoCreat=1"));
        w.cmdNavigate[3]->click();
    });
}

TEST_F(Wizard, MigratesToPostgres) {
    // Guards the test on a configured PostgreSQL test server.
    MORVALEX_REQUIRE_TEST_PG();
    Open(QString(), [&](frmStructureMigration& w) {
        w.cmdNavigate[2]->click();
        Choose(w, QStringLiteral("pg"));
        w.cmdNavigate[2]->click();
        w.cmdAddAll->click();
        // Drop the foreign key of order_lines: everything else arrives.
        const auto found = w.lsvSelectedObjects->findItems(QStringLiteral("fk_lines_orders"), Qt::MatchExactly);
        // The foreign key name appears as two entries in the selected list, and both are removed.
        ASSERT_EQ(found.size(), 2);
        for (QTreeWidgetItem* item : found) {
            w.lsvSelectedObjects->setCurrentItem(item);
            // itemClicked is emitted so the wizard records the selection before cmdRemoveR2L moves
            // it back.
            emit w.lsvSelectedObjects->itemClicked(item, 0);
            w.cmdRemoveR2L->click();
        }
        w.cmdNavigate[2]->click();
        EXPECT_EQ(w.Step(), 4);
        Shot(w, QStringLiteral("page-4"));
        EXPECT_EQ(w.lblResultDescription->text(), QStringLiteral("Database objects selected have been migrated successfully."));
        // The summary lists the created objects, comma-separated, in the order shown, and ends by
        // naming the destination.
        EXPECT_TRUE(w.txtSummary->toPlainText().startsWith(QStringLiteral("O'Brien, customers, ux_customers_name, FK_orders_customers, ")));
        EXPECT_TRUE(w.txtSummary->toPlainText().endsWith(QStringLiteral(" have been created in pg\n\n")));
        // The progress bar must have moved during the run.
        EXPECT_GT(w.ProgressTwips(), 0);
        EXPECT_TRUE(w.AllQueries().contains(QStringLiteral("Create Table customers(")));
        w.cmdNavigate[3]->click();
    });
    // Checks the server directly after the wizard has closed. Of the two foreign keys,
    // fk_lines_orders was left out, so only FK_orders_customers should exist: a count of 1 in the
    // public schema.
    platform::ado::Connection connection;
    connection.Open(pg);
    auto rs = connection.Execute(QStringLiteral("SELECT count(*) FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace "
                                                "WHERE n.nspname = 'public' AND c.contype = 'f'"));
    EXPECT_EQ(rs->Fields(0).toInt(), 1);
}

// The main window's procedure opens the wizard for a connection and a table.
TEST_F(Wizard, OpenedByTheMainWindow) {
    frmStructureMigration::Install();
    bool shown = false;
    host->onModal = [&](QObject* window) {
        auto* w = qobject_cast<frmStructureMigration*>(window);
        // An ASSERT inside this void lambda returns from the lambda only. shown then stays false,
        // so the check after Provide fails as well.
        ASSERT_NE(w, nullptr);
        shown = true;
        EXPECT_EQ(w->sSelectedTable, QStringLiteral("orders"));
        EXPECT_EQ(w->lblSourceDatabase->text(), QStringLiteral("shop"));
        w->cmdNavigate[0]->click();
    };
    // MigrateStructure is given connection 0 of group 0 and the table "orders". The wizard appears
    // only once ShowMigrationWizard is provided.
    frmDatabaseExplorer::instance().MigrateStructure(0, 0, QStringLiteral("orders"));
    frmDatabaseExplorer::ShowMigrationWizard.Provide({});
    EXPECT_TRUE(shown);
}

// The progress page, shown while a migration runs (one object at a time).
TEST_F(Wizard, ProgressPageRepaints) {
    Open(QString(), [&](frmStructureMigration& w) {
        w.cmdNavigate[2]->click();
        Choose(w, QStringLiteral("down"));
        w.cmdNavigate[2]->click();
        w.cmdAddAll->click();
        // The wizard is shown and page 3 is made visible by hand: the progress page is only
        // visible while a migration is running, which this test does not start.
        w.show();
        for (size_t i = 0; i < w.fraStep.size(); ++i) w.fraStep[i]->setVisible(i == 3);
        w.lblStatus->setText(QStringLiteral("customers is Migrating"));
        // A fixed bar geometry and status text give the screenshot a mid-run look.
        w.shpProgress->setGeometry(2, 2, 120, 18);
        Shot(w, QStringLiteral("page-3"));
        w.cmdNavigate[0]->click();
    });
}

}  // namespace
