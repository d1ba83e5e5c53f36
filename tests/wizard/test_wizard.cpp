// The import wizard driven as a user drives it, offscreen with the scripted host:
// choosing a source, the panels, Next through the import to the summary and Finish,
// cancelling during the import, the close questions of every page, and bad input.

#include "ado/support/TestDatabases.h"
#include "core/StartupInfo.h"
#include "core/TreeFill.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "explorer/ExplorerWidgets.h"
#include "explorer/HistoryFile.h"
#include "explorer/TreeDocument.h"
#include "explorer/frmDatabaseExplorer.h"
#include "platform/ui/QtHost.h"
#include "support/AccessKeys.h"
#include "support/WizardSupport.h"
#include "reports/ui/ReportOptionFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QMessageBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

using namespace bGlobal;
using platform::ui::Answer;
using platform::ui::Buttons;
using platform::ui::Icon;
using wizardtest::WizardTest;

namespace {

// The exact Base palette colour of a box shown greyed; greyed compares against it with equality.
const QColor kGrey(214, 211, 206);

// A box counts as greyed only when it is both disabled and painted kGrey, and as white only when
// it is both enabled and painted white. A box that is disabled but still white fails both checks.
bool greyed(QWidget* box) { return !box->isEnabled() && box->palette().color(QPalette::Base) == kGrey; }
bool white(QWidget* box) { return box->isEnabled() && box->palette().color(QPalette::Base) == QColor(Qt::white); }

// The expected enabled states of Back, Next and Finish, plus the caption on Next. Cancel is not
// part of the struct because expectButtons requires it enabled on every page.
struct ButtonStates {
    bool back, next, finish;
    QString nextCaption;
};

// The trace names the step, so a failure inside a loop over pages tells which page it came from.
void expectButtons(frmDatabaseConnection& w, const ButtonStates& s) {
    SCOPED_TRACE("page " + std::to_string(w.Step()));
    EXPECT_TRUE(w.cmdNavigate[0]->isEnabled());
    EXPECT_EQ(w.cmdNavigate[1]->isEnabled(), s.back);
    EXPECT_EQ(w.cmdNavigate[2]->isEnabled(), s.next);
    EXPECT_EQ(w.cmdNavigate[3]->isEnabled(), s.finish);
    EXPECT_EQ(w.cmdNavigate[2]->text(), s.nextCaption);
}

// Returns the index of the shown step frame among the six, or -1 when none is shown. If a second
// frame is also shown, the test fails, and the last one found is returned.
int visiblePage(frmDatabaseConnection& w) {
    int shown = -1;
    for (int i = 0; i < 6; ++i)
        if (w.fraStep[i]->isVisible()) {
            EXPECT_EQ(shown, -1) << "two pages shown";
            shown = i;
        }
    return shown;
}

// Reads the c-th connection of the first group from the global oLHXML, so it sees whatever
// document the test or the wizard last put there.
XmlNode connection(int c) {
    return oLHXML->FindNode(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[0]/DATABASECONNECTION[%1]").arg(c));
}

// A structure document as the program saves one, small enough to read at a glance.
QString structureText(const QString& name = QStringLiteral("shop")) {
    // Only %1, the database name, varies. The rest is fixed so the tests can count on server
    // "srv", two tables, one view, three indexes across both tables, one trigger on orders, and no
    // procedures.
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n"
               "<DATABASE Name=\"\" DatabaseEngine=\"OTHERS\" DatabaseType=\"12\" DatabaseName=\"%1\" ServerName=\"srv\" "
               "Time=\"1/2/2024 10:00:00\" CreatedOn=\"1/2/2024 10:00:00\" ServerType=\"OTHERS\" CreatedBy=\"ann\">"
               "<TABLE Name=\"customers\" CreatedOn=\"\" Report=\"1\" Migrate=\"0\">"
               "<COLUMN Name=\"id\"/><INDEX Name=\"pk_customers\" Report=\"1\" Migrate=\"0\"/></TABLE>"
               "<TABLE Name=\"orders\" CreatedOn=\"\" Report=\"1\" Migrate=\"0\">"
               "<INDEX Name=\"ix_orders_customer\" Report=\"1\" Migrate=\"0\"/>"
               "<INDEX Name=\"ix_orders_date\" Report=\"1\" Migrate=\"0\"/>"
               "<TRIGGER Name=\"trg_orders\" Report=\"1\" Migrate=\"0\"/></TABLE>"
               "<VIEW Name=\"v_orders\" CreatedOn=\"\" Report=\"1\" Migrate=\"0\"/>"
               "</DATABASE>\n")
        .arg(name);
}

// The fixture adds the routes most tests take to the summary page. Each helper opens a fresh
// wizard through Open and returns it on whatever page it reached, so callers check Step before
// relying on it.
class Wizard : public WizardTest {
protected:
    // Page 1 -> import of the build's sample database -> page 3.
    frmDatabaseConnection& ImportSample() {
        // Next on the data-source page both connects and imports, so on success the wizard comes
        // back on page 3 with the sample's structure in oStructureXML.
        frmDatabaseConnection& w = Open();
        ChooseType(w, dbOthers);
        w.txtConnectionString->setText(SampleConnectionString());
        Click(w, 2);
        return w;
    }
    // A tree holding one connection (stored, short name shortName), kept as treeBefore,
    // then Next on the connection-string page with typed; the "already connected"
    // question, if it comes, is answered with answer.
    QString treeBefore;
    // The stored connection is named after gDatabaseName when it is added, so passing the typed
    // database's name as shortName makes only the address decide whether the "already connected"
    // question comes.
    frmDatabaseConnection& ConnectBeside(const QString& stored, const QString& shortName, const QString& typed, Answer answer) {
        // A fresh document with one group replaces whatever earlier cases left, so each call
        // starts from exactly one connection.
        host->prompts.clear();
        oLHXML = std::make_shared<cXML>();
        TreeDocument::AddGroup(*oLHXML, QStringLiteral("Morvalex Group"));
        gGroupIndex = 0;
        gDatabaseName = shortName;
        TreeDocument::AddDBConnection(*oLHXML, stored);
        treeBefore = TreeText();
        // The answer is queued before Open so it is waiting when Next asks. If nothing asks, it is
        // cleared afterwards so it cannot answer a later, unrelated question.
        host->answers.enqueue(answer);
        frmDatabaseConnection& w = Open();
        ChooseType(w, dbOthers);
        w.txtConnectionString->setText(typed);
        Click(w, 2);
        host->answers.clear();  // when nothing asked
        return w;
    }
    frmDatabaseConnection& OpenStructureFile(const QString& text = structureText()) {
        // The file is written under the test's own folder and given to the path box of the XML
        // type. Next then reads it instead of connecting to a server.
        const QString path = app.file(QStringLiteral("shop.xml"));
        testsupport::WriteFile(path, text);
        frmDatabaseConnection& w = Open();
        ChooseType(w, dbMorvalexXML);
        w.txtXMLPath->setText(path);
        Click(w, 2);
        return w;
    }
};

}  // namespace

// ---- pages, panels and greyed boxes ----------------------------------------------------------

TEST_F(Wizard, PagesTitleBandsAndTheTypeList) {
    // The title reads the same on every page; page 0 shows no title band at all.
    frmDatabaseConnection& w = Open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Morvalex 4.0 Vizavodizo"));
    EXPECT_EQ(visiblePage(w), 0);
    // Not every step has a band, so the null entries are skipped.
    for (QFrame* band : w.pctTitle)
        if (band) {
            EXPECT_FALSE(band->isVisible());
        }
    EXPECT_EQ(w.cmdNavigate[0]->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(w.cmdNavigate[1]->text(), QStringLiteral("< &Back"));
    EXPECT_EQ(w.cmdNavigate[3]->text(), QStringLiteral("&Finish"));
    // Next is checked here by its object name and in expectButtons by its caption, because its
    // caption changes to "&More >>" on the summary page.
    EXPECT_EQ(w.cmdNavigate[2]->objectName(), QStringLiteral("cmdNavigate_2"));
    expectButtons(w, {false, true, false, QStringLiteral("&Next >")});

    Click(w, 2);
    EXPECT_EQ(visiblePage(w), 1);
    ASSERT_TRUE(w.pctTitle[1]->isVisible());
    EXPECT_EQ(w.lblMainTitle[1]->text(), QStringLiteral("Choose the database that you want to document"));
    expectButtons(w, {true, true, false, QStringLiteral("&Next >")});

    // Fourteen entries: the prompt at index 0 and the types 1 to 13. Every panel stays disabled
    // while the prompt is chosen.
    ASSERT_EQ(w.cboDBTypes->count(), 14);
    EXPECT_EQ(w.cboDBTypes->itemText(0), QStringLiteral("Choose a data source type"));
    EXPECT_EQ(w.cboDBTypes->currentIndex(), 0);
    for (QFrame* panel : w.pctDBConnInfo) EXPECT_FALSE(panel->isEnabled());
    // For each type, the combo's text, DBType() and the global gDatabaseType must agree. Only the
    // panel that gDBPanelIndex maps the type to is visible, while all six become enabled.
    for (int type = 1; type <= 13; ++type) {
        w.cboDBTypes->setCurrentIndex(type);
        EXPECT_EQ(w.cboDBTypes->currentText(), gDBTypeNames.at(type));
        EXPECT_EQ(w.DBType(), type);
        EXPECT_EQ(gDatabaseType, type);
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(w.pctDBConnInfo[p]->isVisible(), p == gDBPanelIndex.at(type)) << type << " panel " << p;
            EXPECT_TRUE(w.pctDBConnInfo[p]->isEnabled());
        }
    }
    // Going back to the prompt disables every panel again.
    w.cboDBTypes->setCurrentIndex(0);
    for (QFrame* panel : w.pctDBConnInfo) EXPECT_FALSE(panel->isEnabled());

    // Back returns to page 0 and hides page 1's band, with the buttons as they were at the start.
    Click(w, 1);
    EXPECT_EQ(visiblePage(w), 0);
    EXPECT_FALSE(w.pctTitle[1]->isVisible());
    expectButtons(w, {false, true, false, QStringLiteral("&Next >")});
}

TEST_F(Wizard, GreyedBoxesFollowTheirSwitches) {
    frmDatabaseConnection& w = Open();
    // With no database path, the password box and all three workgroup boxes are greyed. Typing a
    // path makes all four white, and clearing it greys them again.
    ChooseType(w, dbAccessXP);
    for (QLineEdit* box : {w.txtAccessPassword, w.txtWKGPDatabasePath, w.txtWKGPLoginName, w.txtWKGPPassword})
        EXPECT_TRUE(greyed(box)) << box->objectName().toStdString();
    w.txtDatabasePath->setText(QStringLiteral("/data/shop.mdb"));
    for (QLineEdit* box : {w.txtAccessPassword, w.txtWKGPDatabasePath, w.txtWKGPLoginName, w.txtWKGPPassword})
        EXPECT_TRUE(white(box)) << box->objectName().toStdString();
    w.txtDatabasePath->clear();
    EXPECT_TRUE(greyed(w.txtWKGPPassword));

    // Option 0 greys the login and password boxes and disables the blank-password box. Option 1
    // enables them, unless blank password is ticked, which keeps the password box greyed.
    ChooseType(w, dbSQLServer2000);
    w.optSQLAuthentication[0]->setChecked(true);
    EXPECT_TRUE(greyed(w.txtSQLLoginName));
    EXPECT_TRUE(greyed(w.txtSQLPassword));
    EXPECT_FALSE(w.chkSQLBlankPassword->isEnabled());
    // Ticked while option 0 is on, so switching to option 1 must still leave the password greyed
    // because of it.
    w.chkSQLBlankPassword->setChecked(true);
    w.optSQLAuthentication[1]->setChecked(true);
    EXPECT_TRUE(white(w.txtSQLLoginName));
    EXPECT_TRUE(greyed(w.txtSQLPassword)) << "a blank password needs no box";
    EXPECT_TRUE(w.chkSQLBlankPassword->isEnabled());
    w.chkSQLBlankPassword->setChecked(false);
    EXPECT_TRUE(white(w.txtSQLPassword));

    // The dbOracle9i panel follows optORAAuthentication the same way; its blank-password box is
    // not touched here.
    ChooseType(w, dbOracle9i);
    w.optORAAuthentication[0]->setChecked(true);
    EXPECT_TRUE(greyed(w.txtORALoginName));
    EXPECT_TRUE(greyed(w.txtORAPassword));
    w.optORAAuthentication[1]->setChecked(true);
    EXPECT_TRUE(white(w.txtORAPassword));

    // On the dbIBMDB2 panel, only the blank-password box governs the password box.
    ChooseType(w, dbIBMDB2);
    w.chkDB2BlankPassword->setChecked(true);
    EXPECT_TRUE(greyed(w.txtDB2Password));
    w.chkDB2BlankPassword->setChecked(false);
    EXPECT_TRUE(white(w.txtDB2Password));
}

TEST_F(Wizard, RefreshFillsTheAccessPanelForEveryAccessType) {
    // Open with "REFRESH" fills the wizard from the globals. Each of the three access types must
    // select its own combo entry and show the same five stored values.
    for (qint16 type : {dbAccessXP, dbAccess2000, dbAccess97}) {
        SCOPED_TRACE(type);
        // The globals are set before Open because the refresh reads them when the wizard is built.
        gDatabaseType = type;
        gDataSource = QStringLiteral("/data/shop.mdb");
        gAccessPassword = QStringLiteral("s3cret");
        gWorkgroupDBPath = QStringLiteral("/data/system.mdw");
        gLoginName = QStringLiteral("ADMIN");
        gPassword = QStringLiteral("pw");
        // A new wizard for each type, since the previous one is unloaded at the end of each pass.
        frmDatabaseConnection& w = Open(QStringLiteral("REFRESH"));
        EXPECT_EQ(w.cboDBTypes->currentIndex(), type);
        EXPECT_EQ(w.DBType(), type);
        EXPECT_EQ(w.txtDatabasePath->text(), QStringLiteral("/data/shop.mdb"));
        EXPECT_EQ(w.txtAccessPassword->text(), QStringLiteral("s3cret"));
        EXPECT_EQ(w.txtWKGPDatabasePath->text(), QStringLiteral("/data/system.mdw"));
        EXPECT_EQ(w.txtWKGPLoginName->text(), QStringLiteral("ADMIN"));
        EXPECT_EQ(w.txtWKGPPassword->text(), QStringLiteral("pw"));
        EXPECT_TRUE(white(w.txtWKGPLoginName)) << "a stored path enables the workgroup boxes";
        // Unloaded and settled before the next pass, so the next Open builds a new wizard from the
        // changed gDatabaseType.
        w.Unload();
        Settle();
    }
    // Without a stored workgroup file the workgroup boxes stay empty.
    gDatabaseType = dbAccessXP;
    // An empty workgroup path leaves the login box empty, even though gLoginName still holds
    // "ADMIN" from the loop.
    gWorkgroupDBPath.clear();
    frmDatabaseConnection& w = Open(QStringLiteral("REFRESH"));
    EXPECT_TRUE(w.txtWKGPLoginName->text().isEmpty());
}

TEST_F(Wizard, TheServerAndDatabaseListsOfTheSqlServerPanel) {
    frmDatabaseConnection& w = Open();
    ChooseType(w, dbSQLServer2000);
    // gServerName differs in case from the listed "SalesServer", yet that entry must become
    // current, so the matching ignores case.
    gServerName = QStringLiteral("salesserver");
    // The dropdown handler is called directly. The three names come from the scripted host's
    // environment; sorting without regard to case makes the comparison independent of the order in
    // which they were found.
    w.cboSQLServerName_DropDown();
    QStringList listed;
    for (int i = 0; i < w.cboSQLServerName->count(); ++i) listed << w.cboSQLServerName->itemText(i);
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("ClosedPort"), QStringLiteral("SalesServer"), QStringLiteral("wh.example.lan")}));
    EXPECT_EQ(w.cboSQLServerName->currentText(), QStringLiteral("SalesServer")) << "the current server is chosen";

    // The database list asks the chosen server; one that does not answer lists nothing
    // and says nothing. Without a login under SQL Server authentication it is not asked.
    w.cboSQLServerName->setEditText(QStringLiteral("ClosedPort"));
    // Option 1 with an empty login: the server must not be asked at all, and the typed database
    // text must survive the dropdown.
    w.optSQLAuthentication[1]->setChecked(true);
    w.cboSQLDatabaseName->setEditText(QStringLiteral("typed"));
    w.cboSQLDatabaseName_DropDown();
    EXPECT_EQ(w.cboSQLDatabaseName->count(), 0);
    EXPECT_EQ(w.cboSQLDatabaseName->currentText(), QStringLiteral("typed"));
    // Once a login is given, the server is asked, but "ClosedPort" does not answer, so the list
    // stays empty and no message reaches the host.
    w.txtSQLLoginName->setText(QStringLiteral("sa"));
    w.cboSQLDatabaseName_DropDown();
    EXPECT_EQ(w.cboSQLDatabaseName->count(), 0);
    EXPECT_TRUE(host->messages().isEmpty());
}

TEST_F(Wizard, FileChoosersFillTheirBoxes) {
    frmDatabaseConnection& w = Open();
    ChooseType(w, dbAccessXP);
    // host->paths answers the open dialogs in order: a file, an empty string for a cancelled
    // dialog, a pattern, then the workgroup file and the XML file.
    host->paths << QStringLiteral("/data/shop.mdb") << QString() << QStringLiteral("/data/*.mdb")
                << QStringLiteral("/data/system.mdw") << QStringLiteral("/data/shop.xml");
    w.cmdOpen[0]->click();
    EXPECT_EQ(w.txtDatabasePath->text(), QStringLiteral("/data/shop.mdb"));
    w.cmdOpen[0]->click();  // cancelled
    w.cmdOpen[0]->click();  // the placeholder came back
    // Neither the cancelled dialog nor the pattern replaced the first path.
    EXPECT_EQ(w.txtDatabasePath->text(), QStringLiteral("/data/shop.mdb"));
    w.cmdOpen[1]->click();
    EXPECT_EQ(w.txtWKGPDatabasePath->text(), QStringLiteral("/data/system.mdw"));
    w.cmdXMLOpen->click();
    EXPECT_EQ(w.txtXMLPath->text(), QStringLiteral("/data/shop.xml"));
    // Each open dialog's filter is recorded as its prompt's text. Five dialogs give five filters,
    // the first three for the database box.
    QStringList filters;
    for (const auto& p : host->prompts)
        if (p.kind == QLatin1String("open")) filters << p.text;
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Microsoft Access Database | *.mdb"), QStringLiteral("Microsoft Access Database | *.mdb"),
                                    QStringLiteral("Microsoft Access Database | *.mdb"),
                                    QStringLiteral("Microsoft Access System Database | *.mdw"), QStringLiteral("XML Files | *.xml")}));
}

// ---- importing a database -----------------------------------------------------------------------

TEST_F(Wizard, OthersSqliteFileFromNextToFinish) {
    frmDatabaseConnection& w = Open();
    ChooseType(w, dbOthers);
    // Leading blanks must be dropped: the tree and gConnectionString later hold
    // SampleConnectionString() without them.
    w.txtConnectionString->setText(QStringLiteral("  ") + SampleConnectionString());
    Click(w, 2);

    // On failure, the host's messages are printed, since they tell why the wizard stayed on page
    // 1.
    ASSERT_EQ(w.Step(), 3) << host->messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(host->messages().isEmpty()) << host->messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(visiblePage(w), 3);
    // On the summary page, Back is disabled, Finish is enabled, and Next reads "More >>".
    expectButtons(w, {false, true, true, QStringLiteral("&More >>")});
    EXPECT_TRUE(w.Imported());
    EXPECT_GT(w.ProgressTwips(), 0);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("XML generated, please click finish to view the structure in database explorer"));

    // Counts nodes of the just-imported structure by path; the same helper feeds the expected
    // summary, so views and indexes need not be fixed numbers.
    const auto count = [](const char* path) { return int(oStructureXML->GetNodes(QLatin1String(path)).size()); };
    // The sample holds 12 tables. Its indexes are only required to outnumber them.
    EXPECT_EQ(count("/DATABASE/TABLE"), 12);
    EXPECT_GT(count("/DATABASE/TABLE/INDEX"), 12);
    const QString summary = w.GenerateSummary();
    // The file names the connection; its four triggers are counted, and SQLite has no
    // stored procedures.
    EXPECT_EQ(summary, QStringLiteral("Server Name: \r\nDatabase Name: sample\r\nNumber of Tables: 12\r\n"
                                      "Number of Views: %1\r\nNumber of Stored procedures: 0\r\nNumber of Triggers: 4\r\n"
                                      "Number of Indexes: %2\r\n")
                           .arg(count("/DATABASE/VIEW"))
                           .arg(count("/DATABASE/TABLE/INDEX")));
    // The summary box shows the same text with line feeds only, so the carriage returns are
    // removed before comparing.
    EXPECT_EQ(w.txtSummary->toPlainText().trimmed(), QString(summary).remove(QLatin1Char('\r')).trimmed());

    // The connection is in the tree document with its folders; Finish records the copy.
    ASSERT_EQ(ConnectionKeys(), QStringList{QStringLiteral("sample|0|0")});
    // The stored string is the trimmed one, which ties back to the blanks typed above.
    EXPECT_EQ(connection(0).attribute(QStringLiteral("ConnectionString")), SampleConnectionString());
    EXPECT_EQ(gConnectionString, SampleConnectionString());
    EXPECT_EQ(oLHXML->GetNodes(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[0]/DATABASECONNECTION[0]/TABLES/TABLE")).size(), 12);
    // No copy exists before Finish: TempXMLFileName is empty or blank until then.
    EXPECT_TRUE(connection(0).attribute(QStringLiteral("TempXMLFileName")).trimmed().isEmpty());

    // Finish (button 3) unloads and destroys the wizard. Only then must the copy be a file under
    // gTempPath holding the sample's tables.
    Click(w, 3);
    EXPECT_TRUE(w.IsUnloaded());
    EXPECT_FALSE(frmDatabaseConnection::exists());
    const QString copy = connection(0).attribute(QStringLiteral("TempXMLFileName"));
    ASSERT_TRUE(QFileInfo(copy).isFile()) << copy.toStdString();
    EXPECT_TRUE(copy.startsWith(gTempPath));
    EXPECT_TRUE(testsupport::ReadFile(copy).contains(QStringLiteral("<TABLE Name=\"books\"")));
    // The main window shows the new connection.
    EXPECT_TRUE(TreeNodes::FindByKey(frmDatabaseExplorer::instance().trvMain, QStringLiteral("sample|0|0")));
    Settle();
}

// A database server through a connection string of one's own, PostgreSQL and MariaDB
// alike: the import completes, and the summary counts the connection's database only.
TEST_F(Wizard, OthersDatabaseServerFromNextToFinish) {
    // One schema for both servers gives two tables and one view. The index count depends on the
    // engine, so the summary's expected number is read from oStructureXML.
    const QString sql = QStringLiteral(
        "CREATE TABLE authors (author_id integer PRIMARY KEY, name varchar(80) NOT NULL CHECK (name <> ''));"
        "CREATE TABLE books (book_id integer PRIMARY KEY, author_id integer NOT NULL REFERENCES authors (author_id),"
        " title varchar(200) NOT NULL, price numeric(8,2) CHECK (price >= 0));"
        "CREATE INDEX ix_books_title ON books (title);"
        "CREATE VIEW v_books AS SELECT b.title, a.name FROM books b JOIN authors a ON a.author_id = b.author_id;");
    for (const bool mariadb : {false, true}) {
        SCOPED_TRACE(mariadb ? "MariaDB" : "PostgreSQL");
        // The PostgreSQL half has run by then.
        if (mariadb) MORVALEX_REQUIRE_TEST_MY();
        else MORVALEX_REQUIRE_TEST_PG();
        // Only one of the two holders is filled in each pass, and it lasts until the end of that
        // pass.
        std::unique_ptr<testdb::PgDatabase> pg;
        std::unique_ptr<testdb::MyDatabase> my;
        if (mariadb) my = std::make_unique<testdb::MyDatabase>(sql);
        else pg = std::make_unique<testdb::PgDatabase>(sql);
        const QString name = mariadb ? my->name() : pg->name();
        const QString server = mariadb ? testdb::MyServerFacts().host : testdb::PgServerFacts().host;
        frmDatabaseConnection& w = Open();
        ChooseType(w, dbOthers);
        w.txtConnectionString->setText(mariadb ? my->connectionString() : pg->connectionString());
        Click(w, 2);
        ASSERT_EQ(w.Step(), 3) << host->messages().join(QLatin1Char('|')).toStdString();
        // The ODBC keys name the server and the database; procedures and triggers are
        // read, and there are none.
        EXPECT_EQ(w.GenerateSummary(), QStringLiteral("Server Name: %1\r\nDatabase Name: %2\r\nNumber of Tables: 2\r\n"
                                                      "Number of Views: 1\r\nNumber of Stored procedures: 0\r\n"
                                                      "Number of Triggers: 0\r\nNumber of Indexes: %3\r\n")
                                           .arg(server, name)
                                           .arg(oStructureXML->GetNodes(QStringLiteral("/DATABASE/TABLE/INDEX")).size()));
        Click(w, 3);
        // Connections pile up across passes: the MariaDB pass finds the PostgreSQL one still in
        // the tree, so its own is the last, at index size - 1.
        ASSERT_EQ(ConnectionKeys().size(), mariadb ? 2 : 1);
        const int at = int(ConnectionKeys().size()) - 1;
        EXPECT_EQ(oLHXML->GetNodes(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[0]/DATABASECONNECTION[%1]/TABLES/TABLE").arg(at)).size(), 2);
        EXPECT_TRUE(QFileInfo(connection(at).attribute(QStringLiteral("TempXMLFileName"))).isFile());
        Settle();
    }
}

// A MariaDB connection is named after the database its server connected to, whichever
// of the driver's keys names it and whatever the name holds; a string that names no
// database is told as a database that does not exist is, and nothing is imported.
TEST_F(Wizard, AMariadbConnectionIsNamedAsItsServerNamesItsDatabase) {
    MORVALEX_REQUIRE_TEST_MY();
    const testdb::MyDatabase plain(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY)"));
    // Made with the second argument "semi;colon". Its name is written in braces below, because a
    // bare ';' would end the key in a connection string.
    const testdb::MyDatabase braced(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY)"), QStringLiteral("semi;colon"));
    const testdb::MyServer server = testdb::MyServerFacts();
    // The string of the test server with the database part given.
    const auto withDatabase = [&](const QString& part) {
        // %3 is the database part including its own trailing ';', or empty when the string has no
        // database key at all.
        return QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;%3Uid=%4;Pwd=%5")
            .arg(server.host)
            .arg(server.port)
            .arg(part, server.user, server.password);
    };
    // A data source whose entries name plain's database, so a string naming only the DSN still
    // reaches it.
    testdb::AddDataSource(QStringLiteral("mariadb_with_database"),
                          {QStringLiteral("Driver=MariaDB Unicode"), QStringLiteral("Server=") + server.host,
                           QStringLiteral("Port=%1").arg(server.port), QStringLiteral("Database=") + plain.name()});
    const QString check = QStringLiteral("Please check the server name and database name and try again.");
    const struct {
        const char* what;
        QString connectionString;
        QString name;  // empty: refused with 'check'
    } cases[] = {
        {"the driver's own key", withDatabase(QStringLiteral("DB=%1;").arg(plain.name())), plain.name()},
        {"a name in braces", withDatabase(QStringLiteral("Database={%1};").arg(braced.name())), braced.name()},
        {"a data source's database", QStringLiteral("DSN=mariadb_with_database;Uid=%1;Pwd=%2").arg(server.user, server.password),
         plain.name()},
        {"no database", withDatabase(QString()), QString()},
        {"an empty database", withDatabase(QStringLiteral("Database=;")), QString()},
        {"a database that does not exist", withDatabase(QStringLiteral("Database=no_such_database;")), QString()},
    };
    // Each case compares against the tree text and the connection count taken just before it,
    // because the accepted cases add connections.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->prompts.clear();
        const QString before = TreeText();
        const int connections = int(ConnectionKeys().size());
        frmDatabaseConnection& w = Open();
        ChooseType(w, dbOthers);
        w.txtConnectionString->setText(c.connectionString);
        Click(w, 2);
        // A refused case shows one message whose first paragraph is check, stays on page 1 with no
        // reader, and leaves the tree as it was.
        if (c.name.isEmpty()) {
            ASSERT_EQ(host->messages().size(), 1);
            EXPECT_EQ(host->messages().first().section(QStringLiteral("\r\n\r\n"), 0, 0), check);
            EXPECT_EQ(w.Step(), 1);
            EXPECT_FALSE(w.HasReader());
            EXPECT_EQ(TreeText(), before);
            w.Unload();
        } else {
            ASSERT_EQ(w.Step(), 3) << host->messages().join(QLatin1Char('|')).toStdString();
            // The summary names the database as the server reports it; for example, braced.name()
            // appears without the braces it was typed in.
            EXPECT_TRUE(w.GenerateSummary().contains(QStringLiteral("\r\nDatabase Name: %1\r\nNumber of Tables: 1\r\n").arg(c.name)));
            Click(w, 3);
            ASSERT_EQ(ConnectionKeys().size(), connections + 1);
            // The new connection sits at the old count; for instance, with two connections before,
            // it is at index 2.
            EXPECT_EQ(connection(connections).attribute(QStringLiteral("Name")), c.name);
            EXPECT_EQ(oStructureXML->FindNode(QStringLiteral("DATABASE")).attribute(QStringLiteral("DatabaseName")), c.name);
        }
        Settle();
    }
}

TEST_F(Wizard, AStructureXmlFileFromNextToFinish) {
    frmDatabaseConnection& w = OpenStructureFile();
    ASSERT_EQ(w.Step(), 3) << host->messages().join(QLatin1Char('|')).toStdString();
    // The counts follow structureText: two tables, one view, one trigger on orders, three indexes
    // across both tables, and no procedures.
    EXPECT_FALSE(w.HasReader()) << "a structure file needs no catalogue reader";
    EXPECT_EQ(gStructureFilePath, app.file(QStringLiteral("shop.xml")));
    EXPECT_TRUE(w.GenerateSummary().contains(QStringLiteral("Database Name: shop\r\nNumber of Tables: 2\r\nNumber of Views: 1\r\n"
                                                            "Number of Stored procedures: 0\r\nNumber of Triggers: 1\r\n"
                                                            "Number of Indexes: 3\r\n")))
        << w.GenerateSummary().toStdString();
    Click(w, 3);
    ASSERT_EQ(ConnectionKeys(), QStringList{QStringLiteral("shop|0|0")});
    // A connection from a file is marked SourceType FILE and keeps the file's path in XMLFile.
    EXPECT_EQ(connection(0).attribute(QStringLiteral("SourceType")), QStringLiteral("FILE"));
    EXPECT_EQ(connection(0).attribute(QStringLiteral("XMLFile")), app.file(QStringLiteral("shop.xml")));
    EXPECT_TRUE(QFileInfo(connection(0).attribute(QStringLiteral("TempXMLFileName"))).isFile());
    Settle();
}

// A structure saved as XML (which carries no Report marks) and imported again through
// "Morvalex XML" is marked as an import marks it: the preview of each of its tables and
// views shows the object, and Save as HTML reports every table, index and view.
TEST_F(Wizard, AStructureSavedAsXmlAndImportedAgainReportsEveryObject) {
    // The sample is imported and finished first, so the explorer has a current connection to save.
    frmDatabaseConnection& first = ImportSample();
    ASSERT_EQ(first.Step(), 3) << host->messages().join(QLatin1Char('|')).toStdString();
    Click(first, 3);
    Settle();
    frmDatabaseExplorer& explorer = frmDatabaseExplorer::instance();
    QDir().mkpath(app.file(QStringLiteral("out")));
    const QString saved = app.file(QStringLiteral("out/sample.xml"));
    // The save dialog's answer is queued before the menu call; entry 2 of the report menu then
    // writes the XML to that path.
    host->paths.enqueue(saved);
    explorer.mnuSubReport_Click(2);
    ASSERT_TRUE(QFileInfo(saved).isFile());
    // The saved XML holds no Report marks, which is the condition the rest of this test is about.
    ASSERT_FALSE(testsupport::ReadFile(saved).contains(QStringLiteral("Report=")));
    const auto names = [](const char* path) {
        QStringList list;
        for (const XmlNode& node : oStructureXML->GetNodes(QLatin1String(path))) list << node.attribute(QStringLiteral("Name"));
        return list;
    };
    // The names are taken before the re-import, so the second import can be compared with the
    // first.
    const QStringList tables = names("/DATABASE/TABLE"), views = names("/DATABASE/VIEW"), indexes = names("/DATABASE/TABLE/INDEX");
    ASSERT_FALSE(tables.isEmpty() || views.isEmpty() || indexes.isEmpty());

    host->answers.enqueue(Answer::Yes);  // the sample is connected already: connect again
    frmDatabaseConnection& again = Open();
    ChooseType(again, dbMorvalexXML);
    again.txtXMLPath->setText(saved);
    Click(again, 2);
    ASSERT_EQ(again.Step(), 3) << host->messages().join(QLatin1Char('|')).toStdString();
    Click(again, 3);
    Settle();
    // gConnectionIndex points at the connection the re-import added, since the tree now holds the
    // first one too.
    ASSERT_EQ(connection(gConnectionIndex).attribute(QStringLiteral("SourceType")), QStringLiteral("FILE"));
    EXPECT_EQ(names("/DATABASE/TABLE"), tables);

    // Every table and view of the re-imported connection, previewed from its tree node.
    const QString items = QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[%1]/DATABASECONNECTION[%2]/").arg(gGroupIndex).arg(gConnectionIndex);
    int previewed = 0;
    for (const char* folder : {"TABLES/TABLE", "VIEWS/VIEW"}) {
        for (const XmlNode& item : oLHXML->GetNodes(items + QLatin1String(folder))) {
            const QString name = item.attribute(QStringLiteral("Name"));
            SCOPED_TRACE(name.toStdString());
            QTreeWidgetItem* node = TreeNodes::FindByKey(explorer.trvMain, item.attribute(QStringLiteral("Key")));
            ASSERT_TRUE(node);
            // The click makes the node current. ssRHPanel is then moved from page 0 to page 1, and
            // the text of wbReport on that page is read.
            explorer.trvMain_NodeClick(node);
            explorer.ssRHPanel->setCurrentIndex(0);
            explorer.ssRHPanel->setCurrentIndex(1);
            const QString shown = explorer.wbReport->toPlainText();
            EXPECT_FALSE(shown.contains(QStringLiteral("Nothing to show"))) << shown.left(300).toStdString();
            EXPECT_TRUE(shown.contains(name));
            ++previewed;
        }
    }
    // Every table and view had a tree node and was previewed.
    EXPECT_EQ(previewed, tables.size() + views.size());

    // Save as HTML, one file: every table, index and view, counted and named.
    gMultiplePages = false;
    const QString report = app.file(QStringLiteral("out/sample.html"));
    host->paths.enqueue(report);
    explorer.mnuSubReport_Click(1);
    const QString html = testsupport::ReadFile(report);
    ASSERT_FALSE(html.isEmpty());
    EXPECT_FALSE(html.contains(QStringLiteral("This report holds no objects.")));
    // The badges count the same tables and views that the structure held.
    EXPECT_TRUE(html.contains(QStringLiteral("Tables <span class=\"badge\">%1</span>").arg(tables.size())));
    EXPECT_TRUE(html.contains(QStringLiteral("Views <span class=\"badge\">%1</span>").arg(views.size())));
    for (const QString& name : tables + indexes + views) EXPECT_TRUE(html.contains(name)) << name.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

// The summary of a structure file names what the file documents, whatever a connection
// tried before it in the same wizard, or the explorer's current one, left behind.
TEST_F(Wizard, TheSummaryOfAStructureFileNamesTheFilesServer) {
    // Each case leaves something behind on page 1 before the file is chosen in the same wizard.
    const struct {
        const char* name;
        std::function<void(frmDatabaseConnection&)> before;  // on page 1, before the file is chosen
    } cases[] = {
        {"after a connection that failed",
         [&](frmDatabaseConnection& w) {
             // Port 1 on the local host does not answer, so Next stays on page 1, but gServerName
             // now holds the server it tried.
             ChooseType(w, dbOthers);
             w.txtConnectionString->setText(
                 QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;UID=u;PWD=p"));
             Click(w, 2);
             ASSERT_EQ(w.Step(), 1);
             ASSERT_EQ(gServerName, QStringLiteral("127.0.0.1"));
         }},
        {"with another connection current",
         [&](frmDatabaseConnection&) {
             // Globals of some other current connection, which the file's summary must not borrow.
             gServerName = QStringLiteral("elsewhere");
             gDataSource = QStringLiteral("elsewhere.db");
         }},
    };
    const QString path = app.file(QStringLiteral("shop.xml"));
    testsupport::WriteFile(path, structureText());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmDatabaseConnection& w = Open();
        c.before(w);
        ChooseType(w, dbMorvalexXML);
        w.txtXMLPath->setText(path);
        Click(w, 2);
        ASSERT_EQ(w.Step(), 3) << host->messages().join(QLatin1Char('|')).toStdString();
        // The server and database come from the file's own ServerName and DatabaseName attributes,
        // in the summary text and in the box alike.
        EXPECT_TRUE(w.GenerateSummary().startsWith(QStringLiteral("Server Name: srv\r\nDatabase Name: shop\r\n")))
            << w.GenerateSummary().toStdString();
        EXPECT_TRUE(w.txtSummary->toPlainText().startsWith(QStringLiteral("Server Name: srv\nDatabase Name: shop\n")));
        host->answers.enqueue(Answer::No);  // do not import it
        // Cancel on page 3 asks the import question, and the queued No keeps the structure out of
        // the tree.
        Click(w, 0);
        Settle();
    }
    // After both cases, No has kept every connection out of the tree.
    EXPECT_TRUE(ConnectionKeys().isEmpty());
}

// On every page and data-source panel a key is claimed once, and each key reaches what
// its caption names: a box, a choice, a button (the navigation buttons go where they
// say).
TEST_F(Wizard, EachAccessKeyOfEveryPageIsClaimedOnceAndReachesItsControl) {
    // Joins clash lines so an empty result compares as "" and a failure prints every clash.
    const auto text = [](const QStringList& list) { return list.join(QStringLiteral("; ")).toStdString(); };
    const auto describe = [](const QList<testsupport::AccessKey>& keys) {
        QStringList out;
        for (const auto& k : keys) out << QString(k.key) + QLatin1Char('=') + k.caption;
        return out.join(QStringLiteral(", ")).toStdString();
    };
    // Presses every key that is not a navigation button; reset puts back what a key
    // changed (a choice, a ticked box) before the next.
    const auto pressAll = [&](frmDatabaseConnection& w, const std::function<void()>& reset) {
        // The keys are gathered from what is visible now, so each page or panel is checked as it
        // is shown.
        const QList<testsupport::AccessKey> keys = testsupport::VisibleAccessKeys(&w);
        EXPECT_EQ(text(testsupport::Clashes(keys)), "") << describe(keys);
        for (const auto& k : keys) {
            // Navigation buttons are skipped because pressing them would leave the page under
            // check; the test presses their keys itself with PressAlt.
            if (std::find(w.cmdNavigate.begin(), w.cmdNavigate.end(), k.owner) != w.cmdNavigate.end()) continue;
            SCOPED_TRACE(qPrintable(k.caption));
            // reset runs before every press so each key starts from the same state, for example
            // with the type chosen again after a key moved the combo.
            reset();
            EXPECT_EQ(testsupport::PressAndSee(&w, k).toStdString(), "");
        }
    };

    frmDatabaseConnection& w = Open();
    // Key presses go to the active window, so the wizard is made active before the first Alt
    // press.
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(text(testsupport::Clashes(testsupport::VisibleAccessKeys(&w))), "");
    // Alt+N is Next's key and moves from page 0 to page 1.
    testsupport::PressAlt(&w, u'N');
    ASSERT_EQ(w.Step(), 1);
    // Each panel once, by the first type that shows it.
    QSet<QFrame*> panelsSeen;
    // Types that share a panel are skipped after the first one, so each of the six panels is
    // pressed exactly once.
    for (int type = 1; type < w.cboDBTypes->count(); ++type) {
        SCOPED_TRACE(qPrintable(w.cboDBTypes->itemText(type)));
        w.cboDBTypes->setCurrentIndex(type);
        // The first visible panel is taken as the panel of this type; a type always shows one
        // panel, as the page test checks.
        QFrame* panel = *std::find_if(w.pctDBConnInfo.begin(), w.pctDBConnInfo.end(), [&](QFrame* f) { return f->isVisibleTo(&w); });
        if (panelsSeen.contains(panel)) continue;
        panelsSeen.insert(panel);
        pressAll(w, [&] {
            w.cboDBTypes->setCurrentIndex(type);
            // Option 1, unticked blank boxes and a database path keep the login, password and
            // workgroup boxes enabled, so the keys of their labels can reach them.
            for (QRadioButton* option : {w.optSQLAuthentication[1], w.optORAAuthentication[1]}) option->setChecked(true);
            for (QCheckBox* blank : {w.chkSQLBlankPassword, w.chkORABlankPassword, w.chkDB2BlankPassword}) blank->setChecked(false);
            w.txtDatabasePath->setText(QStringLiteral("shop.mdb"));
        });
    }
    EXPECT_EQ(panelsSeen.size(), 6);
    // Alt+B is Back's key and returns to page 0.
    testsupport::PressAlt(&w, u'B');
    EXPECT_EQ(w.Step(), 0);

    // The report pages, after a structure file.
    const QString path = app.file(QStringLiteral("shop.xml"));
    testsupport::WriteFile(path, structureText());
    // The report pages need a finished import, which a structure file gives without a server.
    ChooseType(w, dbMorvalexXML);
    w.txtXMLPath->setText(path);
    Click(w, 2);
    ASSERT_EQ(w.Step(), 3) << host->messages().join(QLatin1Char('|')).toStdString();
    // Page 3 is only checked for clashes; its keys are not pressed.
    EXPECT_EQ(text(testsupport::Clashes(testsupport::VisibleAccessKeys(&w))), "");
    Click(w, 2);
    ASSERT_EQ(w.Step(), 4);
    // Before each press on page 4, reset picks output type 1, ticks both options and chooses the
    // last style sheet entry.
    pressAll(w, [&] {
        w.optOutputType[1]->setChecked(true);
        w.options->chkGenerateMultipleXML->setChecked(true);
        w.options->chkOwnXSL->setChecked(true);
        w.options->cboStyleSheet->setCurrentIndex(w.options->cboStyleSheet->count() - 1);  // "Custom"
    });
    // The options are put back to their plain state before Next moves on to page 5.
    w.options->chkOwnXSL->setChecked(false);
    w.options->chkGenerateMultipleXML->setChecked(false);
    w.options->cboStyleSheet->setCurrentIndex(0);
    Click(w, 2);
    ASSERT_EQ(w.Step(), 5) << host->messages().join(QLatin1Char('|')).toStdString();
    // Page 5 needs nothing put back between presses.
    pressAll(w, [] {});
    // Cancel asks whether to import; No leaves the tree without the connection.
    host->answers.enqueue(Answer::No);
    // Alt+C is Cancel's key; on page 5 it asks the import question that the queued No answers.
    testsupport::PressAlt(&w, u'C');
    Settle();
    EXPECT_FALSE(frmDatabaseConnection::exists());
    EXPECT_TRUE(ConnectionKeys().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

// "Next >" answers Alt+N on every page that offers it ("More >>" Alt+M on the summary);
// in the connection-string box Alt+N goes on as Next does instead of typing an "n".
TEST_F(Wizard, NextAnswersItsAccessKeyOnEveryPage) {
    // Unlike PressAlt, this sends the key to the given widget, so the focused box sees it first,
    // and it waits only the fixed 150 ms.
    const auto pressAlt = [](QWidget* focus, Qt::Key key) {
        QTest::keyClick(focus, key, Qt::AltModifier);
        QTest::qWait(150);  // an animated click ends 100 ms after its press
    };
    const QString path = app.file(QStringLiteral("shop.xml"));
    testsupport::WriteFile(path, structureText());
    frmDatabaseConnection& w = Open();
    QApplication::setActiveWindow(&w);
    pressAlt(&w, Qt::Key_N);
    ASSERT_EQ(w.Step(), 1);
    ChooseType(w, dbOthers);
    const QString typed = QStringLiteral("Driver=NoSuchDriver;Database=x");
    w.txtConnectionString->setText(typed);
    w.txtConnectionString->setFocus();
    // Sent to the line edit itself: the text must stay exactly as typed, and Next must run and
    // fail on the missing driver, leaving page 1.
    pressAlt(w.txtConnectionString, Qt::Key_N);
    EXPECT_EQ(w.txtConnectionString->text().toStdString(), typed.toStdString());
    ASSERT_EQ(host->messages().size(), 1);
    EXPECT_TRUE(host->messages().first().startsWith(QStringLiteral("Selected provider does not exist")));
    EXPECT_EQ(w.Step(), 1);

    ChooseType(w, dbMorvalexXML);
    w.txtXMLPath->setText(path);
    w.txtXMLPath->setFocus();
    // Alt+N from the XML path box reads the file and reaches page 3.
    pressAlt(w.txtXMLPath, Qt::Key_N);
    ASSERT_EQ(w.Step(), 3) << qPrintable(host->messages().join(QLatin1Char('|')));
    // On the summary, Next's caption is "&More >>", so its key is M.
    pressAlt(&w, Qt::Key_M);
    ASSERT_EQ(w.Step(), 4);
    pressAlt(&w, Qt::Key_N);
    EXPECT_EQ(w.Step(), 5);
    host->answers.enqueue(Answer::No);
    // Unloading on page 5 asks the import question, and the queued No keeps the structure out of
    // the tree.
    w.Unload();
    Settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Wizard, DecliningToOpenAStructureFileAgainAddsAndChangesNothing) {
    // The tree already holds "shop" as its current connection, with its own copy.
    gDatabaseName = QStringLiteral("shop");
    // The stored string's driver and path differ from the file, yet the question comes, so a
    // structure file counts as connected by its database name.
    TreeDocument::AddDBConnection(*oLHXML, QStringLiteral("Driver=SQLite3;Database=/x/shop.db"));
    // A copy name of its own, which must survive the declined question untouched.
    connection(0).setAttribute(QStringLiteral("TempXMLFileName"), QStringLiteral("/keep/me.xml"));
    const QString before = TreeText();
    // No to "connect again" keeps the wizard on page 1.
    host->answers.enqueue(Answer::No);
    frmDatabaseConnection& w = OpenStructureFile();
    EXPECT_EQ(host->messages(), QStringList{QStringLiteral("This database is already connected, do you want to connect again?")});
    EXPECT_EQ(w.Step(), 1) << "back on the data-source page";
    // Cancel on page 1 asks nothing, so the tree text must match exactly, kept copy name included.
    Click(w, 0);
    EXPECT_EQ(TreeText(), before);
}

// A connection in the tree counts as the one being connected only when it leads to the
// same driver, server, port and database; a login, the order of the keys or the case of
// a name do not make it another.
TEST_F(Wizard, AlreadyConnectedMeansTheWholeAddress) {
    MORVALEX_REQUIRE_TEST_PG();
    testdb::PgDatabase db(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY);"));
    const testdb::PgServer s = testdb::PgServerFacts();
    struct Case {
        const char* name;
        QString stored;  // the connection already in the tree
        bool asks;
    } cases[] = {
        {"the same database name on another port of the host",
         QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;UID=u;PWD=p").arg(s.host).arg(s.port + 1).arg(db.name()),
         false},
        {"the same database name on another host",
         QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.2;Port=%1;Database=%2;UID=u;PWD=p").arg(s.port).arg(db.name()),
         false},
        {"the same address, another login and key order",
         QStringLiteral("database=%3;uid=other;Port=%2;SERVER=%1;Driver={PostgreSQL Unicode}").arg(s.host).arg(s.port).arg(db.name()),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored connection carries db's name, so only the address decides; the queued No
        // answers the question when it comes.
        frmDatabaseConnection& w = ConnectBeside(c.stored, db.name(), db.connectionString(), Answer::No);
        // When asked, No keeps page 1 and the tree. When not asked, the import runs and a second
        // connection is added.
        if (c.asks) {
            EXPECT_EQ(host->messages(), QStringList{QStringLiteral("This database is already connected, do you want to connect again?")});
            EXPECT_EQ(w.Step(), 1);
            EXPECT_EQ(TreeText(), treeBefore);
        } else {
            EXPECT_TRUE(host->messages().isEmpty()) << host->messages().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(w.Step(), 3);
            EXPECT_EQ(ConnectionKeys().size(), 2);
        }
        w.Unload();
        Settle();
    }
}

// "Already connected" means the database the driver reaches, read as that driver reads
// its connection string: its own names for the keys, whether braces, quotes and blanks
// count, the engine's default port and case rules for database names, a file by its full
// path, a data source's own entries. The question comes before any connection is made;
// a string that is not asked about is connected (and here refused: no such database).
TEST_F(Wizard, AlreadyConnectedMeansTheDatabaseTheDriverReaches) {
    MORVALEX_REQUIRE_TEST_PG();
    MORVALEX_REQUIRE_TEST_MY();
    const testdb::PgServer p = testdb::PgServerFacts();
    const testdb::MyServer m = testdb::MyServerFacts();
    // Builds a string for the test PostgreSQL server with tail appended; the driver name can be
    // swapped for another driver of the same engine.
    const auto pg = [&](const QString& tail, const QString& driver = QStringLiteral("PostgreSQL Unicode")) {
        return QStringLiteral("Driver={%1};Server=%2;UID=%3;PWD=%4;").arg(driver, p.host, p.user, p.password) + tail;
    };
    // pgAt puts the server's port in explicitly, while pg leaves it out so the default-port case
    // can be built.
    const auto pgAt = [&](const QString& tail) { return pg(QStringLiteral("Port=%1;").arg(p.port) + tail); };
    const auto my = [&](const QString& tail) {
        return QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;UID=%3;PWD=%4;").arg(m.host).arg(m.port).arg(m.user, m.password) +
               tail;
    };
    // One SQLite file reached by its full path in the stored string and by a ./ path relative to
    // the working directory in the typed one.
    const testdb::SqliteFile lite;
    const QString relative = QStringLiteral("./") + QDir::current().relativeFilePath(lite.path());
    // A data source that names only the server, under the key Servername, and the port, so the DSN
    // case gets its address from the data source's entries.
    testdb::AddDataSource(QStringLiteral("ShopSource"), {QStringLiteral("Driver=PostgreSQL Unicode"),
                                                         QStringLiteral("Servername=") + p.host,
                                                         QStringLiteral("Port=%1").arg(p.port)});
    // In the two default-port cases, one string leaves the port off, so it can match the other
    // only through the engine's default port.
    const struct {
        const char* name;
        QString stored;  // the connection already in the tree
        QString typed;
        bool asks;
    } cases[] = {
        {"braces keep a PostgreSQL name whole", pgAt(QStringLiteral("Database={a;b}")), pgAt(QStringLiteral("Database={a;c}")), false},
        {"quotes are part of a PostgreSQL name", pgAt(QStringLiteral("Database='shop'")), pgAt(QStringLiteral("Database=shop")), false},
        {"PostgreSQL names differ in case", pgAt(QStringLiteral("Database=Shop")), pgAt(QStringLiteral("Database=shop")), false},
        {"PostgreSQL's default port", pg(QStringLiteral("Database=shop")), pg(QStringLiteral("Port=5432;Database=shop")), true},
        {"two drivers of PostgreSQL", pgAt(QStringLiteral("Database=shop")),
         pg(QStringLiteral("Port=%1;Database=shop").arg(p.port), QStringLiteral("PostgreSQL ANSI")), true},
        {"a data source's own server and port", QStringLiteral("DSN=ShopSource;Database=shop"), pgAt(QStringLiteral("Database=shop")),
         true},
        {"MariaDB's DB names the database", my(QStringLiteral("DB=x")), my(QStringLiteral("DB=y")), false},
        {"MariaDB's DB and Database", my(QStringLiteral("Database=x")), my(QStringLiteral("DB=x")), true},
        {"MariaDB's default port",
         QStringLiteral("Driver={MariaDB Unicode};Server=%1;Database=x").arg(m.host),
         QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=3306;Database=x").arg(m.host), true},
        {"a SQLite file by its full path", QStringLiteral("Driver=SQLite3;Database=") + lite.path(),
         QStringLiteral("Driver=SQLite3;Database=") + relative, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case answers No, so even a matching one returns to page 1 and leaves the tree as
        // ConnectBeside stored it.
        frmDatabaseConnection& w = ConnectBeside(c.stored, QStringLiteral("shop"), c.typed, Answer::No);
        const QString question = QStringLiteral("This database is already connected, do you want to connect again?");
        // Checked with contains, because a string that is not asked about is connected and refused
        // with a message of its own.
        EXPECT_EQ(host->messages().contains(question), c.asks) << qPrintable(host->messages().join(QLatin1Char('|')));
        EXPECT_EQ(w.Step(), 1);
        EXPECT_EQ(TreeText(), treeBefore);
        w.Unload();
        Settle();
    }
}

// ---- bad input ----------------------------------------------------------------------------------

TEST_F(Wizard, EveryFieldCheckShowsItsMessageAndChangesNothingElse) {
    // Each case chooses a type and fills some boxes, then expects one exact message or none.
    struct Case {
        const char* name;
        int type;
        std::function<void(frmDatabaseConnection&)> fill;
        QString message;  // "" for none
    } cases[] = {
        {"no type", 0, [](frmDatabaseConnection&) {}, QStringLiteral("Select a data source type")},
        {"sql server without a server", dbSQLServer2000, [](frmDatabaseConnection&) {},
         QStringLiteral("Enter a valid SQLServer name")},
        {"oracle without a login", dbOracle9i, [](frmDatabaseConnection& w) { w.txtOraServerName->setText(QStringLiteral("ORCL")); },
         QStringLiteral("Enter a valid oracle login name")},
        {"access file missing", dbAccess2000, [](frmDatabaseConnection& w) { w.txtDatabasePath->setText(QStringLiteral("/nowhere/shop.mdb")); },
         QStringLiteral("File does not exist, please enter a valid file name")},
        {"db2 without a data source", dbIBMDB2, [](frmDatabaseConnection&) {}, QStringLiteral("Enter a valid data source name")},
        {"others empty", dbOthers, [](frmDatabaseConnection&) {}, QStringLiteral("Enter a valid connection string")},
        {"others blanks only", dbOthers, [](frmDatabaseConnection& w) { w.txtConnectionString->setText(QStringLiteral("    ")); }, QString()},
    };
    // The tree is taken once, since no case may add anything to it.
    const QString before = TreeText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->prompts.clear();
        frmDatabaseConnection& w = Open();
        ChooseType(w, c.type);
        c.fill(w);
        Click(w, 2);
        // A connection string of blanks only fails with no message at all and keeps its blanks in
        // the box; an empty one shows the message and the box stays empty.
        EXPECT_EQ(host->messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(w.Step(), 1);
        EXPECT_EQ(visiblePage(w), 1);
        EXPECT_FALSE(w.HasReader());
        EXPECT_EQ(TreeText(), before);
        // Only the dbOthers cases read the connection-string box.
        if (c.type == dbOthers) {
            EXPECT_EQ(w.txtConnectionString->text(), c.message.isEmpty() ? QStringLiteral("    ") : QString());
        }
        w.Unload();
        Settle();
    }
}

TEST_F(Wizard, AFailedConnectionKeepsThePageAndTheTree) {
    // needsServer marks the case that needs a real server with a wrong password.
    struct Case {
        const char* name;
        QString connectionString;
        QString message;
        bool needsServer;
    } cases[] = {
        {"no such driver", QStringLiteral("Driver=NoSuchDriver;Database=x"),
         QStringLiteral("Selected provider does not exist, please install required components and check again."), false},
        {"no such provider", QStringLiteral("Provider=No.Such.Provider;Data Source=x"),
         QStringLiteral("Selected provider does not exist, please install required components and check again."), false},
        {"no server on that port", QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;UID=u;PWD=p"),
         QStringLiteral("Please check the server name and database name and try again."), false},
        {"wrong password", testdb::PgConfigured() ? testdb::PgConnectionString(QStringLiteral("postgres"), QStringLiteral("wrong"))
                                                  : QString(),
         QStringLiteral("Incorrect database login name and password, try again!"), true},
    };
    // No case may change the tree, so one snapshot serves them all.
    const QString before = TreeText();
    for (const Case& c : cases) {
        // PgConfigured guards the string above, so nothing is built for a server that is not
        // configured.
        if (c.needsServer) MORVALEX_REQUIRE_TEST_PG();  // the last case: the others have run
        SCOPED_TRACE(c.name);
        host->prompts.clear();
        frmDatabaseConnection& w = Open();
        ChooseType(w, dbOthers);
        w.txtConnectionString->setText(c.connectionString);
        Click(w, 2);
        // A failed connect's message may carry the driver's reason below it.
        ASSERT_EQ(host->messages().size(), 1);
        // Only the first paragraph, up to the blank line, is compared; any driver reason after it
        // is ignored.
        EXPECT_EQ(host->messages().first().section(QStringLiteral("\r\n\r\n"), 0, 0), c.message);
        EXPECT_EQ(w.Step(), 1);
        EXPECT_FALSE(w.HasReader());
        EXPECT_EQ(TreeText(), before);
        w.Unload();
        Settle();
    }
}

// Not compared pixel by pixel: the picture under <build>/screenshots shows the message
// a user gets, drawn by the program's own host.
TEST_F(Wizard, ScreenshotOfAFailedConnect) {
    // Port 9 on the local host gives a failed connect without needing a test server.
    frmDatabaseConnection& w = Open();
    ChooseType(w, dbOthers);
    w.txtConnectionString->setText(QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=9;Database=shop;UID=u;PWD=p"));
    const QString shots = QStringLiteral(MORVALEX_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    // The real Qt host replaces the scripted one for this click, so a true QMessageBox appears.
    platform::ui::QtHost qt;
    platform::ui::setHost(&qt);
    QString shown;
    bool saved = false;
    // The box is modal: grab and close it from the event loop it runs.
    std::function<void()> grabBox = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // The box appears only once Click's handler shows it, so the function keeps
            // rescheduling itself every 50 ms until a modal QMessageBox is active.
            QTimer::singleShot(50, grabBox);
            return;
        }
        shown = box->text();
        saved = box->grab().save(shots + QStringLiteral("/failed-connect.png"));
        // Accepting ends the box's own event loop and lets Click return.
        box->accept();
    };
    QTimer::singleShot(50, grabBox);
    Click(w, 2);
    // The scripted host is put back before any check, so later tests get it again.
    platform::ui::setHost(&*host);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Please check the server name and database name and try again.\r\n\r\n")))
        << shown.toStdString();
    EXPECT_EQ(w.Step(), 1);
}

// A structure file in UTF-16 whose document type declares entities nested eight deep.
QByteArray Utf16EntityFile() {
    // a0 holds ten letters, and each of a1 to a8 repeats the previous entity ten times, so
    // expanding a8 would give 10^9 characters.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE DATABASE [<!ENTITY a0 \"aaaaaaaaaa\">");
    // For example, a1's text is "&a0;" ten times over, making 100 letters once expanded.
    for (int i = 1; i <= 8; ++i) text += QStringLiteral("<!ENTITY a%1 \"%2\">").arg(i).arg(QStringLiteral("&a%1;").arg(i - 1).repeated(10));
    text += QStringLiteral("]><DATABASE DatabaseEngine=\"&a8;\" ServerType=\"x\" DatabaseType=\"12\" DatabaseName=\"shop\" "
                           "ServerName=\"srv\"/>");
    // Written little-endian with a byte order mark, matching the UTF-16 the declaration names.
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(text);
}

TEST_F(Wizard, AFileThatIsNoStructureFileIsRefused) {
    // Every case must fail with a single message, stay on page 1 and leave the tree untouched.
    struct Case {
        const char* name;
        const char* file;
        QString text;
        QString message;
        // bytes defaults to empty. The "no such file" case has neither text nor bytes, so nothing
        // is written for it.
        QByteArray bytes = {};  // written instead of text when given
    } cases[] = {
        {"wrong extension", "shop.txt", structureText(), QStringLiteral("Select a valid xml file.")},
        {"root attributes missing", "bare.xml", QStringLiteral("<DATABASE DatabaseName=\"shop\"><TABLE Name=\"t\"/></DATABASE>"),
         QStringLiteral("Invalid morvalex structure file")},
        {"not XML at all", "junk.xml", QStringLiteral("DatabaseEngine ServerType DatabaseType DatabaseName ServerName <DATABASE"),
         QStringLiteral("Invalid morvalex structure file")},
        {"no such file", "gone.xml", QString(), QStringLiteral("Invalid morvalex structure file")},
        {"a document type in UTF-16", "entities.xml", QString(), QStringLiteral("Invalid morvalex structure file"),
         Utf16EntityFile()},
    };
    const QString before = TreeText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->prompts.clear();
        const QString path = app.file(QLatin1String(c.file));
        // A path that no case writes stays missing, which is what the "no such file" case relies
        // on.
        if (!c.text.isEmpty()) testsupport::WriteFile(path, c.text);
        if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.bytes);
        }
        frmDatabaseConnection& w = Open();
        ChooseType(w, dbMorvalexXML);
        w.txtXMLPath->setText(path);
        QElapsedTimer clock;
        clock.start();
        Click(w, 2);
        // Under a second, so the UTF-16 file is refused without the entities being expanded.
        EXPECT_LT(clock.elapsed(), 1000) << "refused only after reading";
        // A failed connect's message may carry the driver's reason below it.
        ASSERT_EQ(host->messages().size(), 1);
        EXPECT_EQ(host->messages().first().section(QStringLiteral("\r\n\r\n"), 0, 0), c.message);
        EXPECT_EQ(w.Step(), 1);
        EXPECT_EQ(TreeText(), before);
        w.Unload();
        Settle();
    }
}

// ---- cancelling and closing ----------------------------------------------------------------------

TEST_F(Wizard, CancelDuringTheImportStopsItAndRemovesTheConnection) {
    // The import is left to run and is interrupted from a timer while Next is still working.
    frmDatabaseConnection& w = Open();
    ChooseType(w, dbOthers);
    w.txtConnectionString->setText(SampleConnectionString());
    const QString before = TreeText();
    // The user presses Cancel once the first table is in: the click arrives while the
    // wizard's progress event lets window messages run.
    std::function<void()> pressCancelDuringTables = [&] {
        // The function polls through zero-delay timers until oStructureXML holds a table, then
        // presses Cancel; the Yes queued below answers the question it raises.
        if (oStructureXML && oStructureXML->HasDocument() && !oStructureXML->GetNodes(QStringLiteral("/DATABASE/TABLE")).isEmpty())
            Click(w, 0);
        else
            QTimer::singleShot(0, pressCancelDuringTables);
    };
    // Scheduled before Click, because Click returns only once the import has ended or been
    // stopped.
    QTimer::singleShot(0, pressCancelDuringTables);
    host->answers.enqueue(Answer::Yes);
    Click(w, 2);

    EXPECT_EQ(host->messages(), QStringList{QStringLiteral("Are you sure you want to cancel the import?")});
    ASSERT_FALSE(host->prompts.isEmpty());
    EXPECT_EQ(host->prompts.first().buttons, Buttons::YesNo);
    EXPECT_EQ(host->prompts.first().icon, Icon::Question);
    EXPECT_TRUE(w.IsUnloaded());
    EXPECT_TRUE(w.CancelRequested());
    EXPECT_FALSE(frmDatabaseConnection::exists());
    // Fewer than the sample's 12 tables, so the import stopped part way.
    EXPECT_LT(oStructureXML->GetNodes(QStringLiteral("/DATABASE/TABLE")).size(), 12) << "stopped among the tables";
    EXPECT_EQ(TreeText(), before);
    Settle();
}

TEST_F(Wizard, NoToCancellingLetsTheImportFinish) {
    frmDatabaseConnection& w = Open();
    ChooseType(w, dbOthers);
    w.txtConnectionString->setText(SampleConnectionString());
    // The user presses Cancel once the import runs: the click arrives while a progress
    // event lets window messages run (a Cancel while connecting closes the wizard).
    std::function<void()> pressCancelDuringImport = [&] {
        // Timers carry &w as their context, so a pending one is dropped if the wizard is
        // destroyed.
        if (w.Step() == 2)
            Click(w, 0);
        else
            QTimer::singleShot(0, &w, pressCancelDuringImport);
    };
    QTimer::singleShot(0, &w, pressCancelDuringImport);
    // No to the cancel question lets the import carry on to page 3 with all 12 tables.
    host->answers.enqueue(Answer::No);
    Click(w, 2);
    EXPECT_EQ(host->messages(), QStringList{QStringLiteral("Are you sure you want to cancel the import?")});
    EXPECT_FALSE(w.IsUnloaded());
    EXPECT_EQ(w.Step(), 3);
    EXPECT_EQ(oStructureXML->GetNodes(QStringLiteral("/DATABASE/TABLE")).size(), 12);
}

TEST_F(Wizard, AnImportBehindAHiddenWizardReportsInTheMainWindowsStatusBar) {
    // A hidden wizard must not report in its own status label.
    frmDatabaseConnection& w = Open();
    ChooseType(w, dbOthers);
    w.txtConnectionString->setText(SampleConnectionString());
    w.lblStatus->setText(QStringLiteral("untouched"));
    // The status label keeps "untouched", proving the progress went elsewhere.
    w.hide();
    Click(w, 2);
    ASSERT_EQ(w.Step(), 3);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("untouched"));
    // Panel 1 of the explorer's status bar gets the count; 20 is the number of objects the sample
    // yields.
    EXPECT_EQ(frmDatabaseExplorer::instance().PanelText(1), QStringLiteral("20 objects imported."));
}

TEST_F(Wizard, ClosingOnPagesZeroAndOneAsksNothing) {
    // Page 1 is reached by pressing Next from page 0.
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        host->prompts.clear();
        const QString before = TreeText();
        frmDatabaseConnection& w = Open();
        while (w.Step() < page) Click(w, 2);
        // The close box must unload the wizard without any prompt and leave the tree as it was.
        w.close();
        EXPECT_TRUE(w.IsUnloaded());
        EXPECT_TRUE(host->prompts.isEmpty());
        EXPECT_EQ(TreeText(), before);
        Settle();
    }
}

TEST_F(Wizard, EachAnswerOfTheImportQuestionOnPagesThreeToFive) {
    // A close can come from the window's close box or from the Cancel button; both must ask the
    // same question.
    enum Way { CloseBox, CancelButton };
    // closes: the wizard is unloaded; kept: a connection stays in the tree; saved: its copy file
    // exists. Yes keeps and saves, No removes, and Cancel keeps without a copy, leaving an
    // imported wizard open on pages 4 and 5.
    struct Case {
        int page;
        Answer answer;
        bool fromFile;
        Way way;
        bool closes;
        bool kept;
        bool saved;
    } cases[] = {
        {3, Answer::Yes, false, CloseBox, true, true, true},
        {3, Answer::No, false, CancelButton, true, false, false},
        {3, Answer::Cancel, false, CloseBox, true, true, false},
        {4, Answer::Yes, false, CancelButton, true, true, true},
        {4, Answer::No, false, CloseBox, true, false, false},
        {4, Answer::Cancel, false, CancelButton, false, true, false},
        {5, Answer::Yes, false, CloseBox, true, true, true},
        {5, Answer::No, false, CancelButton, true, false, false},
        {5, Answer::Cancel, false, CloseBox, false, true, false},
        // A structure file has no catalogue reader: Cancel closes on every page.
        {4, Answer::Cancel, true, CancelButton, true, true, false},
        {5, Answer::Cancel, true, CloseBox, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("page %1 answer %2 file %3").arg(c.page).arg(int(c.answer)).arg(c.fromFile).toStdString());
        // A fresh document with one group for every case, so the connection count starts at zero.
        oLHXML = std::make_shared<cXML>();
        TreeDocument::AddGroup(*oLHXML, QStringLiteral("Morvalex Group"));
        gDatabaseName.clear();
        // Both routes end on page 3; the loop below then presses Next until the wanted page.
        frmDatabaseConnection& w = c.fromFile ? OpenStructureFile() : ImportSample();
        ASSERT_EQ(w.Step(), 3);
        while (w.Step() < c.page) Click(w, 2);
        ASSERT_EQ(w.Step(), c.page);
        host->prompts.clear();
        host->answers.enqueue(c.answer);
        // The answer is queued before either way of closing, since both ask at once.
        if (c.way == CloseBox)
            w.close();
        else
            Click(w, 0);
        // Exactly one question, with the same text, buttons, icon and title whichever way the
        // close came.
        ASSERT_EQ(host->prompts.size(), 1);
        EXPECT_EQ(host->prompts.first().text, QStringLiteral("Do you want to import the database structure?"));
        EXPECT_EQ(host->prompts.first().buttons, Buttons::YesNoCancel);
        EXPECT_EQ(host->prompts.first().icon, Icon::None);
        EXPECT_EQ(host->prompts.first().title, QStringLiteral("Morvalex 4.0"));
        EXPECT_EQ(w.IsUnloaded(), c.closes);
        EXPECT_EQ(ConnectionKeys().size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(QFileInfo(connection(0).attribute(QStringLiteral("TempXMLFileName")).trimmed()).isFile(), c.saved);
        }
        // A wizard that Cancel left open is unloaded here, so the next case opens a new one.
        if (!c.closes) w.Unload();
        Settle();
    }
}

TEST_F(Wizard, AfterTheWizardClosesTheTreeAndTheListAgree) {
    // The main window is open with the group selected.
    frmDatabaseExplorer::ShowImportWizard.Provide({});
    // Without a history file the explorer starts empty, so the first case's sample is the only
    // connection the second case finds.
    QFile::remove(HistoryFile::Path());
    frmDatabaseExplorer& explorer = frmDatabaseExplorer::instance();
    explorer.Show();
    // Both sets the current item and runs the click handler, as a mouse click would do both.
    const auto select = [&](const QString& key) {
        QTreeWidgetItem* node = TreeNodes::FindByKey(explorer.trvMain, key);
        ASSERT_TRUE(node) << key.toStdString();
        explorer.trvMain->setCurrentItem(node);
        explorer.trvMain_NodeClick(node);
    };
    // Names of the tree node's children, or none when the key is not found.
    const auto children = [&](const QString& key) {
        QStringList names;
        if (QTreeWidgetItem* node = TreeNodes::FindByKey(explorer.trvMain, key))
            for (int i = 0; i < node->childCount(); ++i) names << node->child(i)->text(0);
        return names;
    };
    // Names in the explorer's description list, which must match the tree's children.
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < explorer.lsvDescription->topLevelItemCount(); ++i)
            names << explorer.lsvDescription->topLevelItem(i)->text(0);
        return names;
    };
    const struct {
        Answer answer;
        QStringList connections;  // of the group, in the tree and the list alike
    } cases[] = {
        {Answer::Cancel, {QStringLiteral("sample")}},  // kept, not loaded
        {Answer::No, {QStringLiteral("sample")}},      // the new one removed, the first kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        select(QStringLiteral("Morvalex Group"));
        frmDatabaseConnection& w = ImportSample();
        ASSERT_EQ(w.Step(), 3);
        // Cancel keeps the new connection without loading it; No removes it, while the first
        // case's connection stays.
        host->answers.enqueue(c.answer);
        Click(w, 0);
        ASSERT_TRUE(w.IsUnloaded());
        Settle();
        ASSERT_TRUE(explorer.trvMain->currentItem());
        // The group stays selected after the wizard closes, so the list shows its connections.
        EXPECT_EQ(TreeNodes::Key(explorer.trvMain->currentItem()), QStringLiteral("Morvalex Group"));
        EXPECT_EQ(children(QStringLiteral("Morvalex Group")), c.connections);
        EXPECT_EQ(listed(), c.connections);
        // The history holds what the tree holds.
        cXML history;
        // The history file is read decrypted with gPassPhrase4 and must list the same connections
        // as the tree.
        history.LoadXMLContent(DecryptText(testsupport::ReadFile(HistoryFile::Path()), gPassPhrase4));
        QStringList saved;
        for (const XmlNode& n : history.GetNodes(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP/DATABASECONNECTION")))
            saved << n.attribute(QStringLiteral("Name"));
        EXPECT_EQ(saved, c.connections);
    }
    explorer.Unload();
    Settle();
}

// ---- objects for the report ----------------------------------------------------------------------

TEST_F(Wizard, FinishMarksTheObjectsLeftTickedOnTheLastPage) {
    // The first Next shows More on page 3 and goes to 4; the second goes to 5.
    frmDatabaseConnection& w = OpenStructureFile();
    Click(w, 2);  // More >>
    Click(w, 2);  // Next >
    ASSERT_EQ(w.Step(), 5);
    // On page 5, Next is disabled and Finish is enabled. Select All is off because every item
    // starts ticked.
    expectButtons(w, {true, false, true, QStringLiteral("&Next >")});
    EXPECT_FALSE(w.cmdSelectAll->isEnabled());
    EXPECT_TRUE(w.cmdDeselectAll->isEnabled());
    for (QTreeWidgetItemIterator it(w.trvMain); *it; ++it) EXPECT_EQ((*it)->checkState(0), Qt::Checked);

    // Untick the view and the index folder of "orders" (table 1); the folder's indexes
    // follow it.
    QTreeWidgetItem* view = TreeNodes::FindByKey(w.trvMain, QStringLiteral("v_orders|0|0|0"));
    // The keys end in the object's positions: v_orders is view 0, and Indexes|0|0|1 is the index
    // folder of table 1, orders.
    QTreeWidgetItem* ordersIndexes = TreeNodes::FindByKey(w.trvMain, QStringLiteral("Indexes|0|0|1"));
    ASSERT_TRUE(view && ordersIndexes);
    view->setCheckState(0, Qt::Unchecked);
    ordersIndexes->setCheckState(0, Qt::Unchecked);
    // Unticking the folder unticks its children, such as ix_orders_date, the second index of
    // orders.
    EXPECT_EQ(TreeNodes::FindByKey(w.trvMain, QStringLiteral("ix_orders_date|0|0|1|1"))->checkState(0), Qt::Unchecked);

    // The table last clicked in the main window is another one than the folder's: the
    // folder still speaks for its own table only.
    gTableIndex = 0;
    // Finish writes the Report marks into the saved copy.
    Click(w, 3);
    cXML saved;
    ASSERT_TRUE(saved.LoadXMLFile(connection(0).attribute(QStringLiteral("TempXMLFileName"))));
    const auto report = [&](const char* path) { return saved.FindNode(QLatin1String(path)).attribute(QStringLiteral("Report")); };
    // Ticked objects keep Report 1 and unticked ones get 0. Orders and its trigger stay 1 while
    // both its indexes become 0, and table 0 with its index is untouched despite gTableIndex being
    // 0.
    EXPECT_EQ(report("/DATABASE/TABLE[0]"), QStringLiteral("1"));
    EXPECT_EQ(report("/DATABASE/TABLE[0]/INDEX[0]"), QStringLiteral("1"));
    EXPECT_EQ(report("/DATABASE/TABLE[1]"), QStringLiteral("1"));
    EXPECT_EQ(report("/DATABASE/TABLE[1]/INDEX[0]"), QStringLiteral("0"));
    EXPECT_EQ(report("/DATABASE/TABLE[1]/INDEX[1]"), QStringLiteral("0"));
    EXPECT_EQ(report("/DATABASE/TABLE[1]/TRIGGER[0]"), QStringLiteral("1"));
    EXPECT_EQ(report("/DATABASE/VIEW[0]"), QStringLiteral("0"));
    Settle();
}

// ---- the first run ------------------------------------------------------------------------------

TEST_F(Wizard, TheFirstRunOpensTheWizardToAddADatabase) {
    // A fresh main window on a machine without a history file.
    if (frmDatabaseExplorer::exists() && frmDatabaseExplorer::instance().IsLoaded()) {
        // An explorer left loaded by an earlier test is unloaded first, so Show below acts as at
        // start-up.
        frmDatabaseExplorer::instance().Unload();
        Settle();
        oGUID = std::make_shared<cGUID>();  // the splash makes it at start-up
    }
    QFile::remove(HistoryFile::Path());
    frmDatabaseConnection::Install();
    QString shownName, shownAction;
    // The hook stands in for the user on the modal wizard, so Show returns only after the sample
    // has been added.
    host->onModal = [&](QObject* window) {
        auto* w = qobject_cast<frmDatabaseConnection*>(window);
        if (!w) return;
        shownName = w->objectName();
        shownAction = w->sAction;
        // The user documents the sample database.
        w->show();
        while (w->Step() < 1) w->cmdNavigate[2]->click();
        // The type is chosen by combo index, which equals the type value, as the page test checks.
        w->cboDBTypes->setCurrentIndex(dbOthers);
        w->txtConnectionString->setText(SampleConnectionString());
        w->cmdNavigate[2]->click();
        // Finish is pressed only when the import reached page 3; otherwise the checks below fail.
        if (w->Step() == 3) w->cmdNavigate[3]->click();
    };
    // oLHXML is cleared so the explorer must make the tree document itself; ASSERT_TRUE(oLHXML)
    // checks that it did.
    oLHXML.reset();
    frmDatabaseExplorer::instance().Show();
    EXPECT_EQ(shownName, QStringLiteral("frmDatabaseConnection"));
    EXPECT_EQ(shownAction, QStringLiteral("NEW"));
    ASSERT_TRUE(oLHXML);
    EXPECT_EQ(ConnectionKeys(), QStringList{QStringLiteral("sample|0|0")});
    EXPECT_TRUE(TreeNodes::FindByKey(frmDatabaseExplorer::instance().trvMain, QStringLiteral("sample|0|0")));
}

// The progress handler repaints for the first and the last event and at most once per
// interval between; window messages (a Cancel) still get through every few events.
TEST(ProgressThrottleTest, RepaintsFirstAndLastAndYieldsEveryFewEvents) {
    // An interval far longer than the loop, so only the first and the last event repaint; a yield
    // falls on every third event, here 0, 3 and 6.
    ProgressThrottle throttle(60000, 3);
    QList<std::pair<bool, bool>> steps;  // (repaint, yield) per event
    for (int i = 0; i < 7; ++i) {
        // Passing true for i == 6 marks the last event, which repaints whatever the interval.
        const ProgressThrottle::Step s = throttle.next(i == 6);
        steps << std::make_pair(s.repaint, s.yield);
    }
    const QList<std::pair<bool, bool>> expected = {{true, true},   {false, false}, {false, false}, {false, true},
                                                   {false, false}, {false, false}, {true, true}};
    EXPECT_EQ(steps, expected);
    // After reset, the next event counts as a first event again and repaints.
    throttle.reset();
    EXPECT_TRUE(throttle.next(false).repaint);
    // With an interval of 0 every event repaints, even with a yield only every 100 events.
    ProgressThrottle immediate(0, 100);
    immediate.next(false);
    EXPECT_TRUE(immediate.next(false).repaint) << "an interval of 0 repaints every event";
}
