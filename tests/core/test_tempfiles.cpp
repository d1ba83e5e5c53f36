/*
 * Tests for the temporary structure copies and a few helpers. SaveTempFile writes oStructureXML to
 * a file in gTempPath and records its path in the TempXMLFileName attribute of the connection that
 * gGroupIndex and gConnectionIndex select in oLHXML. SaveTempFileLater records the path at once
 * but writes on a later turn of the event loop, or when FlushTempFiles is called.
 * ClearAllTemporaryFiles removes the fixed and recorded files and releases the documents. Further
 * tests cover ParseConnectionString, ValidateXML and UnloadAllForms.
 */
#include "core/Forms.h"
#include "core/StartupInfo.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace bGlobal;

namespace {
// The tree document has group g0 with one connection, whose TempXMLFileName is a single space, and
// group g1 with two connections that have empty ones. The structure document is a DATABASE named
// shop.
struct TempFiles : ::testing::Test {
    testsupport::AppFolder folder;
    platform::ui::ScopedScriptedHost host;
    void SetUp() override {
        oGUID = std::make_shared<cGUID>();
        oLHXML = std::make_shared<cXML>();
        oLHXML->LoadXMLContent(QStringLiteral(
            "<DATABASESTRUCTURES><DATABASEGROUP Name='g0'><DATABASECONNECTION Name='c0' TempXMLFileName=' '/></DATABASEGROUP>"
            "<DATABASEGROUP Name='g1'><DATABASECONNECTION Name='c1' TempXMLFileName=''/>"
            "<DATABASECONNECTION Name='c2' TempXMLFileName=''/></DATABASEGROUP></DATABASESTRUCTURES>"));
        oStructureXML = std::make_shared<cXML>();
        oStructureXML->LoadXMLContent(QStringLiteral("<DATABASE DatabaseName='shop'/>"));
    }
};
}  // namespace

TEST_F(TempFiles, SaveTempFileRecordsTheCopyOnTheCurrentConnection) {
    // These indices match the [1]/[1] path that FindNode reads below.
    gGroupIndex = 1;
    gConnectionIndex = 1;
    SaveTempFile();
    const QString path = oLHXML->FindNode(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[1]/DATABASECONNECTION[1]"))
                             .attribute(QStringLiteral("TempXMLFileName"));
    EXPECT_TRUE(path.startsWith(gTempPath));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xml")));
    // The copy is the serialised document, so its attributes appear in double quotes.
    EXPECT_TRUE(testsupport::ReadFile(path).contains(QStringLiteral("<DATABASE DatabaseName=\"shop\"/>")));
    // A connection that is not there: the copy is written and stays unrecorded.
    gConnectionIndex = 7;
    SaveTempFile();
    EXPECT_EQ(QDir(gTempPath).entryList(QDir::Files).size(), 2);
    // Reset so other tests start on the first connection.
    gGroupIndex = gConnectionIndex = 0;
}

TEST_F(TempFiles, ClearAllRemovesFixedAndRecordedFilesAndReleasesDocuments) {
    // The fixed names are tempmorvpreview.html in gTempPath, and temp.html and temp2.xml in the
    // program folder.
    const QStringList fixed = {gTempPath + QStringLiteral("tempmorvpreview.html"), folder.file(QStringLiteral("temp.html")),
                               folder.file(QStringLiteral("temp2.xml"))};
    for (const QString& f : fixed) testsupport::WriteFile(f, QStringLiteral("x"));
    gGroupIndex = 1;
    gConnectionIndex = 0;
    SaveTempFile();
    const QString copy = oLHXML->FindNode(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[1]/DATABASECONNECTION[0]"))
                             .attribute(QStringLiteral("TempXMLFileName"));
    // The copy is made owner-read-only, and it must be removed all the same.
    QFile::setPermissions(copy, QFileDevice::ReadOwner);
    // keep.xml is neither fixed nor recorded, so it must survive the clearing.
    const QString keep = folder.file(QStringLiteral("keep.xml"));
    testsupport::WriteFile(keep, QStringLiteral("x"));
    // The history document is set so that its release can be checked.
    oHistoryXML = std::make_shared<cXML>();
    ClearAllTemporaryFiles();
    for (const QString& f : fixed) EXPECT_FALSE(QFile::exists(f)) << qPrintable(f);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(keep));
    EXPECT_FALSE(oLHXML);
    EXPECT_FALSE(oHistoryXML);
    EXPECT_FALSE(oGUID);
    // With no tree document only the fixed files go.
    testsupport::WriteFile(fixed[1], QStringLiteral("x"));
    ClearAllTemporaryFiles();
    EXPECT_FALSE(QFile::exists(fixed[1]));
    EXPECT_FALSE(gErrorOccurred);
    gGroupIndex = gConnectionIndex = 0;
}

namespace {
// Turns the event loop until done holds or ms have passed.
void TurnEventLoop(int ms, const std::function<bool()>& done) {
    // Each pass waits at most 20 ms for events before the predicate and the deadline are checked
    // again.
    QElapsedTimer wait;
    wait.start();
    while (!done() && wait.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}
}  // namespace

// A copy written later is recorded at once; it is there for whoever reads it, and a
// clearing before it was written leaves no file behind.
TEST_F(TempFiles, ACopyWrittenLaterIsRecordedAtOnceAndLeftOutWhenClearedFirst) {
    gGroupIndex = 1;
    gConnectionIndex = 0;
    const auto recorded = [] {
        return oLHXML->FindNode(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[1]/DATABASECONNECTION[0]")).attribute(QStringLiteral("TempXMLFileName"));
    };
    // The path is recorded before the file exists, and the write stays pending.
    SaveTempFileLater();
    const QString copy = recorded();
    ASSERT_TRUE(copy.startsWith(gTempPath));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(TempFilesPending());
    // The document as it was when the copy was recorded, even once another is current.
    oStructureXML = std::make_shared<cXML>();
    oStructureXML->LoadXMLContent(QStringLiteral("<DATABASE DatabaseName='other'/>"));
    TurnEventLoop(5000, [] { return !TempFilesPending(); });
    EXPECT_FALSE(TempFilesPending());
    EXPECT_TRUE(testsupport::ReadFile(copy).contains(QStringLiteral("<DATABASE DatabaseName=\"shop\"/>")));

    // Written on demand before the event loop turns.
    SaveTempFileLater();
    const QString second = recorded();
    // FlushTempFiles performs the pending write at once, and the content is now "other".
    FlushTempFiles();
    EXPECT_TRUE(testsupport::ReadFile(second).contains(QStringLiteral("DatabaseName=\"other\"")));

    // Cleared (as at Exit) before the write: no file, also after the loop turns.
    gConnectionIndex = 1;
    SaveTempFileLater();
    const QString third = oLHXML->FindNode(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[1]/DATABASECONNECTION[1]"))
                              .attribute(QStringLiteral("TempXMLFileName"));
    ClearAllTemporaryFiles();
    // The loop turns for the full 200 ms so that any queued write would have run.
    TurnEventLoop(200, [] { return false; });
    EXPECT_FALSE(QFile::exists(third));
    // The second copy was recorded on connection 0, so the clearing removed it.
    EXPECT_FALSE(QFile::exists(second));
    // The first copy is no longer recorded (the second replaced it on its connection).
    EXPECT_EQ(QDir(gTempPath).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
    gGroupIndex = gConnectionIndex = 0;
}

// Every global is seeded with "keep" to show which fields a string leaves alone. OLE DB keys win
// over ODBC ones, and logins are upper-cased ("sa" gives "SA"). A file path gives the name before
// its first dot, so "shop.v2.sqlite" gives "shop". Keys must match whole, so "ServerPort" is not
// "Server", and empty values change nothing.
TEST(ConnectionString, ParsesCatalogueAndFileModes) {
    const struct {
        const char* text;
        const char* server;
        const char* database;
        const char* login;
        const char* password;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=SRV1;Initial Catalog=Sales;User Id=sa;Password=pa=ss", "SRV1", "Sales", "SA", "pa=ss"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\shop.old.mdb;Jet OLEDB:Database Password=secret", "keep", "shop",
         "keep", "secret"},
        {"Provider=MSDAORA.1;Data Source=ORCL;User ID=scott;Password=tiger", "keep", "ORCL", "SCOTT", "tiger"},
        {"Driver=SQLite3;Database=/tmp/x.db;Data Source=/home/u/db/shop.sqlite", "keep", "shop", "keep", "keep"},
        {"Provider=IBMDADB2.1;DSN=SAMPLE", "keep", "keep", "keep", "keep"},
        {"Data Source", "keep", "keep", "keep", "keep"},
        // ODBC keys where the OLE DB ones are absent.
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=shop;Uid=u;Pwd=p", "127.0.0.1", "shop", "keep", "keep"},
        {"Driver={PostgreSQL Unicode};servername={db.example};port=5433;DATABASE={my shop}", "db.example", "my shop", "keep", "keep"},
        {"Driver={MariaDB};Host=10.0.0.5;Port=3306;Database=sales", "10.0.0.5", "sales", "keep", "keep"},
        // The MariaDB driver's own key; a value in braces holds a ";".
        {"Driver={MariaDB Unicode};Server=srv;DB=sakila;Uid=u", "srv", "sakila", "keep", "keep"},
        {"Driver={MariaDB Unicode};Server=srv;Database={semi;colon};Uid=u", "srv", "semi;colon", "keep", "keep"},
        {"Driver={MDBTools};DBQ=/srv/data/Northwind.mdb", "keep", "Northwind", "keep", "keep"},
        {"Driver=SQLite3;Database=/home/u/db/shop.v2.sqlite;NoCreat=1", "keep", "shop", "keep", "keep"},
        {"Driver=X;Server=;Database=", "keep", "keep", "keep", "keep"},
        {"Provider=SQLOLEDB.1;Data Source=SRV1;Initial Catalog=Sales;Server=other;Database=other", "SRV1", "Sales", "keep", "keep"},
        {"Driver={MariaDB};Server=srv;Data Source=ORCL;Database=other", "srv", "ORCL", "keep", "keep"},
        {"Driver={PostgreSQL Unicode};ServerPort=1;MyDatabase=x", "keep", "keep", "keep", "keep"},
    };
    for (const auto& c : cases) {
        gServerName = gDatabaseName = gDataSource = gLoginName = gPassword = QStringLiteral("keep");
        ParseConnectionString(QString::fromUtf8(c.text));
        EXPECT_EQ(gServerName, QString::fromUtf8(c.server)) << c.text;
        EXPECT_EQ(gDatabaseName, QString::fromUtf8(c.database)) << c.text;
        // gDataSource always follows gDatabaseName.
        EXPECT_EQ(gDataSource, gDatabaseName) << c.text;
        EXPECT_EQ(gLoginName, QString::fromUtf8(c.login)) << c.text;
        EXPECT_EQ(gPassword, QString::fromUtf8(c.password)) << c.text;
    }
}

// The extension is compared without regard to case, the text is trimmed in place, and messages are
// shown only when the third argument is true.
TEST(ValidateXml, ChecksExtensionTokensAndRoot) {
    testsupport::AppFolder folder;
    platform::ui::ScopedScriptedHost host;
    const QString good = QStringLiteral(
        "  <DATABASE DatabaseEngine='x' ServerType='1' DatabaseType='1' DatabaseName='d' ServerName='s'/>  ");
    oStructureXML = std::make_shared<cXML>();
    oStructureXML->LoadXMLContent(good);
    QString text = good;
    EXPECT_TRUE(ValidateXML(QStringLiteral("/x/SHOP.XML"), text, true, QStringLiteral("xml")));
    EXPECT_EQ(text, good.trimmed());
    EXPECT_TRUE(host->messages().isEmpty());

    const struct {
        const char* path;
        QString text;
        const char* message;
    } bad[] = {
        {"/x/shop.txt", good, "Select a valid xml file."},
        {"/x/shop.xml", QStringLiteral("   "), "Invalid morvalex structure file"},
        {"/x/shop.xml", QStringLiteral("<DATABASE DatabaseEngine='x' ServerType='1' DatabaseType='1' DatabaseName='d'/>"),
         "Invalid morvalex structure file"},
    };
    for (const auto& b : bad) {
        host->prompts.clear();
        QString t = b.text;
        EXPECT_FALSE(ValidateXML(QString::fromUtf8(b.path), t, true, QStringLiteral("xml")));
        EXPECT_EQ(host->messages(), QStringList{QString::fromUtf8(b.message)});
        host->prompts.clear();
        // With the third argument false, the same refusal comes without a message.
        EXPECT_FALSE(ValidateXML(QString::fromUtf8(b.path), t, false, QStringLiteral("xml")));
        EXPECT_TRUE(host->messages().isEmpty());
    }
    // The tokens are there but the loaded document has no DATABASE root.
    oStructureXML->LoadXMLContent(QStringLiteral("<OTHER/>"));
    text = good;
    EXPECT_FALSE(ValidateXML(QStringLiteral("/x/a.xml"), text, false, QStringLiteral("xml")));
}

// The window named in capitals must still match frmDatabaseExplorer.
TEST(UnloadAllForms, KeepsTheNamedWindowIgnoringCase) {
    struct Fake : Form {
        QString name;
        bool unloaded = false;
        // Each fake registers itself, and Unload removes it again.
        explicit Fake(QString n) : name(std::move(n)) { Forms::Register(this); }
        QString FormName() const override { return name; }
        void Unload() override {
            unloaded = true;
            Forms::Unregister(this);
        }
    };
    Fake main(QStringLiteral("frmDatabaseExplorer")), wizard(QStringLiteral("frmDatabaseConnection")), about(QStringLiteral("frmAbout"));
    UnloadAllForms(QStringLiteral("FRMDATABASEEXPLORER"));
    EXPECT_FALSE(main.unloaded);
    EXPECT_TRUE(wizard.unloaded);
    EXPECT_TRUE(about.unloaded);
    // The kept window is still registered, so it is removed by hand before it is destroyed.
    Forms::Unregister(&main);
}
