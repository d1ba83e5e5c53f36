// The query tab: which lines run, the outcome of each kind of statement against
// SQLite and the PostgreSQL test server, query files, the output page (parsed back
// with libxml2's HTML parser) and "Open All Rows"; a screenshot of the tab with rows.

#include "ExplorerImport.h"
#include "core/FileUtil.h"
#include "core/TreeFill.h"
#include "explorer/Preview.h"
#include "explorer/QueryResultModel.h"
#include "explorer/QueryText.h"
#include "platform/ado/Ado.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <functional>

using namespace bGlobal;

namespace {

// ---- which lines run --------------------------------------------------------------------

TEST(QueryLines, SelectionsRunTheWholeLinesTheyTouch) {
    const QString three = QStringLiteral("select 1\nselect 22\nselect 333");
    // One row per case: the label reported on failure, the box's text, the selection's start and
    // length, and the statements expected back in order.
    const struct {
        const char* what;
        QString text;
        int start, length;
        QStringList statements;
    } cases[] = {
        {"caret in the middle of line 2", three, 13, 0, {QStringLiteral("select 22"), QStringLiteral("select 333")}},
        {"caret at the start of line 2", three, 9, 0, {QStringLiteral("select 22"), QStringLiteral("select 333")}},
        {"caret at the very end", three, int(three.size()), 0, {QStringLiteral("select 333")}},
        {"part of line 2 selected", three, 12, 3, {QStringLiteral("select 22")}},
        {"line 1 selected up to its end", three, 0, 8, {QStringLiteral("select 1")}},
        {"from inside line 1 into line 2", three, 3, 8, {QStringLiteral("select 1"), QStringLiteral("select 22")}},
        {"everything", three, 0, int(three.size()), {QStringLiteral("select 1"), QStringLiteral("select 22"), QStringLiteral("select 333")}},
        {"empty box", QString(), 0, 0, {}},
        {"CR LF line ends", QStringLiteral("a\r\nb\r\nc"), 4, 0, {QStringLiteral("b"), QStringLiteral("c")}},
        {"blank lines run nothing", QStringLiteral("a\n\n  \nb"), 0, 0, {QStringLiteral("a"), QStringLiteral("b")}},
    };
    // Each case is checked on its own, so one wrong case names itself through its label and does
    // not hide the others.
    for (const auto& k : cases) EXPECT_EQ(QueryText::SelectedLines(k.text, k.start, k.length), k.statements) << k.what;
}

// Names with blanks are quoted for their engine. The Access types use brackets and the others use
// double quotes, with inner quotes doubled. Blanks around a name are trimmed first, so " Orders "
// becomes bare Orders, and a name without blanks stays unquoted.
TEST(QueryLines, OpenAllRowsQuotesNamesWithBlanksForTheirEngine) {
    const struct {
        const char* name;
        int type;
        const char* statement;
    } cases[] = {
        {"Order Details", dbAccessXP, "Select * from [Order Details]"},
        {"Order Details", dbAccess97, "Select * from [Order Details]"},
        {"Order Details", dbOthers, "Select * from \"Order Details\""},
        {" Orders ", dbAccess2000, "Select * from Orders"},
        {"Orders", dbOthers, "Select * from Orders"},
        {"say \"hi\" there", dbSQLServer2000, "Select * from \"say \"\"hi\"\" there\""},
    };
    // The names are converted with fromUtf8 so that they reach OpenAllRowsStatement exactly as
    // written in the table.
    for (const auto& k : cases)
        EXPECT_EQ(QueryText::OpenAllRowsStatement(QString::fromUtf8(k.name), k.type), QString::fromUtf8(k.statement)) << k.name;
}

// A PostgreSQL ODBC string gains ";UseDeclareFetch=1;Fetch=1000", so rows come through a cursor
// 1000 at a time. A string that already sets UseDeclareFetch keeps its own value. Strings for
// other drivers, and for a provider that does not exist, come back unchanged.
TEST(QueryLines, PostgresConnectionsReadRowsFromACursor) {
    testdb::UseTestOdbc();
    const QString pg = QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5;Database=d");
    const struct {
        QString in, out;
    } cases[] = {
        {pg, pg + QStringLiteral(";UseDeclareFetch=1;Fetch=1000")},
        {pg + QStringLiteral(";UseDeclareFetch=0"), pg + QStringLiteral(";UseDeclareFetch=0")},
        {QStringLiteral("Driver=SQLite3;Database=/tmp/x.db"), QStringLiteral("Driver=SQLite3;Database=/tmp/x.db")},
        {QStringLiteral("Provider=NoSuchProvider;Data Source=x"), QStringLiteral("Provider=NoSuchProvider;Data Source=x")},
    };
    // The input string is printed on failure, because the cases have no label of their own.
    for (const auto& k : cases) EXPECT_EQ(QueryText::QueryConnectionString(k.in), k.out) << qPrintable(k.in);
}

// ---- the output page -----------------------------------------------------------------------

// The page's rows as cell texts, read by libxml2's HTML parser.
QList<QStringList> ParsedCells(const QByteArray& html, int* tables = nullptr) {
    // If the parse fails, the result is empty and the table count is left as the caller set it.
    QList<QStringList> rows;
    // Errors and warnings are silenced so that broken markup still yields a tree. HTML_PARSE_NONET
    // keeps the parser from fetching anything over the network.
    htmlDocPtr doc = htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) return rows;
    int tableCount = 0;
    // The walk is recursive through std::function, because the lambda must call itself. It visits
    // siblings in a loop and descends into children.
    std::function<void(xmlNode*)> walk = [&](xmlNode* n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            const QByteArray name(reinterpret_cast<const char*>(n->name));
            if (name == "table") ++tableCount;
            // Any script or img element is recorded as a one-cell row such as "ELEMENT img".
            // Markup that escaped as real elements then shows up in the row comparison instead of
            // passing unseen.
            if (name == "script" || name == "img") rows.append({QStringLiteral("ELEMENT ") + QString::fromLatin1(name)});
            // A row's cells are the full text content of each element child. The walk also
            // descends into each cell, so elements nested inside a cell (a script, another table)
            // are still found.
            if (name == "tr") {
                QStringList cells;
                for (xmlNode* td = n->children; td; td = td->next) {
                    if (td->type != XML_ELEMENT_NODE) continue;
                    // xmlNodeGetContent returns a copy that the caller owns, so it is freed with
                    // xmlFree right after conversion.
                    xmlChar* text = xmlNodeGetContent(td);
                    cells << QString::fromUtf8(reinterpret_cast<const char*>(text));
                    xmlFree(text);
                    walk(td->children);
                }
                rows.append(cells);
                // The generic descent below is skipped, because the cells were already walked.
                // Without this, nested elements would be counted twice.
                continue;
            }
            walk(n->children);
        }
    };
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    // The count includes nested tables. A value that closed the page's table and opened another
    // would make it more than 1.
    if (tables) *tables = tableCount;
    return rows;
}

// Database values and column names that look like markup must come out as literal cell text. The
// single table element proves that the "</td></tr></table>" value did not break out of its cell.
TEST(QueryOutputPage, ValuesAndNamesStayTextInAWellFormedTable) {
    const QStringList names = {QStringLiteral("id"), QStringLiteral("a,b"), QStringLiteral("<b>name</b>")};
    const QList<QVariantList> data = {
        {1, QStringLiteral("<script>alert(1)</script>"), QStringLiteral("x & y")},
        {2, QVariant(), QStringLiteral("</td></tr></table><img src=x>")},
    };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    qsizetype next = 0;
    // The row source fills one row per call and returns false when the data is used up, which ends
    // the page.
    QueryText::WriteOutputPage(buffer, names, [&](QVariantList& row) {
        if (next >= data.size()) return false;
        row = data[next++];
        return true;
    });
    const QByteArray page = buffer.data();
    int tables = 0;
    const QList<QStringList> rows = ParsedCells(page, &tables);
    EXPECT_EQ(tables, 1);
    const QString nbsp = QString(QChar(0xA0));
    // Each data cell's text is followed by a non-breaking space, and a null shows as the space
    // alone. The last, empty row parses as a single empty cell.
    const QList<QStringList> expected = {
        {QStringLiteral("id"), QStringLiteral("a,b"), QStringLiteral("<b>name</b>")},
        {QStringLiteral("1") + nbsp, QStringLiteral("<script>alert(1)</script>") + nbsp, QStringLiteral("x & y") + nbsp},
        {QStringLiteral("2") + nbsp, nbsp, QStringLiteral("</td></tr></table><img src=x>") + nbsp},
        {QString()},
    };
    EXPECT_EQ(rows, expected) << page.constData();
    // The layout: bold header cells, CR LF between cells, one empty last row.
    EXPECT_TRUE(page.startsWith("<table border=\"1\" cellspacing=\"1\" cellpadding=\"1\"><tr><td><B>id</B></td>\r\n<td><B>a,b</B>"));
    EXPECT_TRUE(page.endsWith("&nbsp;</td></tr>\r\n<tr><td></td></tr></table>"));
    // Matching counts of "<B>" and "</B>" show that every bold header cell is closed.
    EXPECT_EQ(page.count("<B>"), page.count("</B>"));
}

// ---- the tab against real databases ------------------------------------------------------------

const char* kQuerySql = R"sql(
CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(40), price NUMERIC(8,2));
INSERT INTO items VALUES (1, 'created <b>bold</b>', 1.50);
INSERT INTO items VALUES (2, 'second & more', NULL);
INSERT INTO items VALUES (3, 'third', 3.00);
CREATE TABLE "order details" (id INTEGER, qty INTEGER);
INSERT INTO "order details" VALUES (7, 70);
CREATE TABLE scratch (x INTEGER);
)sql";

struct QueryTab : explorertest::WithImport {
    // Empty lines are dropped, so each element is one message line and an empty box gives an empty
    // list.
    QStringList Messages() const { return w->txtMessages->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QString ResultTab() const { return w->ssQueryResult->tabText(w->ssQueryResult->currentIndex()); }
    // -1 means the grid has no model yet, which is distinct from a result of zero rows.
    int GridRows() const { return w->dgResult->model() ? w->dgResult->model()->rowCount() : -1; }

    // Placing the caret without a selection makes the caret's line and all lines after it run.
    // Execute is then clicked on the toolbar, as a user would click it.
    void Run(const QString& text, int caret) {
        w->txtQuery->setPlainText(text);
        QTextCursor cursor = w->txtQuery->textCursor();
        cursor.setPosition(caret);
        w->txtQuery->setTextCursor(cursor);
        frmDatabaseExplorer::Button(w->tlbExecute, QStringLiteral("Execute"))->click();
    }

    // Each kind of statement, one run at a time.
    void ExpectOutcomes() {
        // The grid count stays 3 after the first SELECT. A statement that returns no rows leaves
        // the earlier rows in the grid.
        const struct {
            const char* statement;
            QString message;
            const char* tab;
            int gridRows;  // -1: the grid keeps what it had
        } cases[] = {
            {"SELECT id, name FROM items WHERE name <> 'created' ORDER BY id", QStringLiteral("3 record(s) affected by the query"), "Output", 3},
            {"SELECT * FROM items WHERE id > 100", QStringLiteral("No rows affected by the query."), "Messages", 3},
            {"UPDATE items SET price = 9 WHERE id >= 2", QStringLiteral("2 record(s) affected by the query"), "Messages", 3},
            {"DROP TABLE scratch", QStringLiteral("Query executed successfully."), "Messages", 3},
        };
        // The cases share one connection and run in order, so the UPDATE sees the rows the SELECTs
        // read. The DROP also removes scratch for any later case.
        for (const auto& k : cases) {
            SCOPED_TRACE(k.statement);
            Run(QString::fromUtf8(k.statement), 0);
            EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
            EXPECT_EQ(Messages(), QStringList(k.message));
            EXPECT_EQ(ResultTab(), QLatin1String(k.tab));
            EXPECT_EQ(GridRows(), k.gridRows);
        }
        // A failing statement shows the driver's message and changes nothing else.
        Run(QStringLiteral("SELECT x FROM no_such_table"), 0);
        // A driver error is expected in the messages box, not in the error list, which stays
        // empty.
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
        EXPECT_TRUE(Messages().join(QLatin1Char('\n')).contains(QStringLiteral("no_such_table"))) << qPrintable(Messages().join(QLatin1Char('\n')));
        EXPECT_EQ(ResultTab(), QStringLiteral("Messages"));
        EXPECT_EQ(GridRows(), 3);
        // After a failure the query box must stay editable. Otherwise the user could not correct
        // the statement.
        EXPECT_TRUE(w->txtQuery->isEnabled() && !w->txtQuery->isReadOnly());

        // Lines from the caret's on, one statement each, messages in order.
        const QString script = QStringLiteral("SELECT 1 FROM items\nSELECT name FROM items WHERE id = 1\nSELECT id FROM items WHERE id > 100");
        Run(script, 25);
        EXPECT_EQ(Messages(), QStringList({QStringLiteral("1 record(s) affected by the query"),
                                           QStringLiteral("No rows affected by the query.")}));
        EXPECT_EQ(w->dgResult->model()->data(w->dgResult->model()->index(0, 0)).toString(), QStringLiteral("created <b>bold</b>"));
        // The caret is where it was.
        EXPECT_EQ(w->txtQuery->textCursor().position(), 25);
    }
};

// The same outcomes are expected from SQLite through a temporary file built from kQuerySql.
TEST_F(QueryTab, StatementsAgainstSqliteReportTheirOutcome) {
    testdb::SqliteFile db(QString::fromUtf8(kQuerySql));
    Import(db.connectionString(), QStringLiteral("shop"));
    ExpectOutcomes();
}

TEST_F(QueryTab, StatementsAgainstPostgresReportTheirOutcome) {
    // This variant runs the same outcomes against the PostgreSQL test server.
    MORVALEX_REQUIRE_TEST_PG();
    testdb::PgDatabase pg(QString::fromUtf8(kQuerySql));
    Import(pg.connectionString(), QStringLiteral("shop"));
    ExpectOutcomes();
}

// A 1.2 s sleep on the server must not freeze the window. A 20 ms timer ticks while Execute runs;
// at least 20 ticks show the event loop kept running. The busy animation must be seen during the
// run and hidden after it.
TEST_F(QueryTab, ALongStatementKeepsTheWindowPaintingWithTheBusyAnimation) {
    MORVALEX_REQUIRE_TEST_PG();
    testdb::PgDatabase pg(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    Import(pg.connectionString(), QStringLiteral("slow"));
    // Panel 3 is chosen before the run so that the check after it shows the run left the panel
    // where it was.
    w->ssRHPanel->setCurrentIndex(3);
    int ticks = 0;
    bool animated = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        animated = animated || w->pctAnimation->isVisible();
    });
    timer.start();
    Run(QStringLiteral("SELECT pg_sleep(1.2)"), 0);
    timer.stop();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    EXPECT_GE(ticks, 20);
    EXPECT_TRUE(animated);
    EXPECT_FALSE(w->pctAnimation->isVisible());
    // The tree is also expected to be enabled again once the statement has ended.
    EXPECT_EQ(w->ssRHPanel->currentIndex(), 3);
    EXPECT_TRUE(w->trvMain->isEnabled());
    EXPECT_EQ(Messages(), QStringList({QStringLiteral("1 record(s) affected by the query")}));
}

// The statements of one test database the server is running, other than the asking one.
int ActiveStatements(const testdb::PgDatabase& pg) {
    // A connection separate from the window's is opened, so its own query is excluded by
    // pg_backend_pid. A count of 0 then means the cancelled sleep no longer runs on the server.
    platform::ado::Connection c;
    c.Open(pg.connectionString());
    const auto rs = c.Execute(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                             "AND state = 'active' AND pid <> pg_backend_pid()"));
    return rs->Fields(0).toInt();
}

// A long statement stops at the cancel command, through the driver: the run is back
// within half a second, the tab says so, the statement after it in the selection is
// not run, the server runs nothing of ours any more, and the next statement runs.
// Closing the window while one runs cancels it first and then closes.
TEST_F(QueryTab, CancelStopsALongStatementThroughTheDriver) {
    // Each way of cancelling is tried in turn against one database. Closing the window comes last,
    // because it ends the loop.
    MORVALEX_REQUIRE_TEST_PG();
    testdb::PgDatabase pg(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    Import(pg.connectionString(), QStringLiteral("slow"));
    // QPointer becomes null when the window is deleted, which lets the close case wait for it
    // safely.
    QPointer<frmDatabaseExplorer> window(w);
    const struct {
        const char* name;
        std::function<void()> cancel;
        bool closes;
    } ways[] = {
        {"the button", [&] { w->cmdCancelQuery->click(); }, false},
        {"Escape", [&] { QTest::keyClick(w->txtQuery, Qt::Key_Escape); }, false},
        {"its access key", [&] { QTest::keyClick(w->txtQuery, Qt::Key_L, Qt::AltModifier); }, false},
        {"closing the window", [&] { w->close(); }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        bool offered = false, painting = false;
        // At 300 ms into the run, this records whether the cancel button was visible and enabled,
        // notes the time, and cancels. If the run had already returned, cancelledAt would stay -1.
        QTimer::singleShot(300, [&] {
            offered = w->cmdCancelQuery->isVisible() && w->cmdCancelQuery->isEnabled();
            cancelledAt = clock.elapsed();
            way.cancel();
        });
        // A 150 ms timer firing during the blocking run proves that the window's timers kept
        // running.
        QTimer::singleShot(150, [&] { painting = true; });
        clock.start();
        // The INSERT after the sleep must not run once the sleep is cancelled. The later count(*)
        // of 0 proves this.
        Run(QStringLiteral("SELECT pg_sleep(30)\nINSERT INTO t VALUES (1)"), 0);
        const qint64 back = clock.elapsed();
        ASSERT_GE(cancelledAt, 0) << "the statement ended before the cancel";
        EXPECT_TRUE(painting) << "the window's timers stopped";
        EXPECT_TRUE(offered);
        // The run must return within half a second of the cancel.
        EXPECT_LT(back - cancelledAt, 500);
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
        EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
        EXPECT_EQ(ActiveStatements(pg), 0);
        if (way.closes) {
            QElapsedTimer closing;
            closing.start();
            while (window && closing.elapsed() < 2000) QTest::qWait(20);
            EXPECT_FALSE(window) << "the window did not close";
            EXPECT_FALSE(frmDatabaseExplorer::exists());
            // w is gone after the close, so the loop cannot go on to the checks that use it.
            break;
        }
        EXPECT_EQ(Messages(), QStringList{QStringLiteral("The statement was cancelled.")}) << qPrintable(Messages().join(QLatin1Char('|')));
        EXPECT_EQ(ResultTab(), QStringLiteral("Messages"));
        EXPECT_FALSE(w->cmdCancelQuery->isVisible());
        EXPECT_TRUE(w->trvMain->isEnabled());
        EXPECT_FALSE(w->txtQuery->isReadOnly());
        // After a cancel the same connection must still take statements.
        Run(QStringLiteral("SELECT count(*) FROM t"), 0);
        EXPECT_EQ(Messages(), QStringList{QStringLiteral("1 record(s) affected by the query")});
        EXPECT_EQ(w->dgResult->model()->data(w->dgResult->model()->index(0, 0)).toInt(), 0) << "the second line ran";
    }
}

// Saving the output shows two messages when there is nothing to save. Before any run it is "No
// results found to save"; after a run with no rows it is "Please run query and try to save".
TEST_F(QueryTab, TheOutputPageNeedsRowsAndKeepsValuesAsText) {
    testdb::SqliteFile db(QString::fromUtf8(kQuerySql));
    Import(db.connectionString(), QStringLiteral("shop"));
    w->SaveQueryOutputAsHTML();
    Run(QStringLiteral("SELECT * FROM items WHERE id > 100"), 0);
    w->SaveQueryOutputAsHTML();
    EXPECT_EQ(host->messages(), QStringList({QStringLiteral("No results found to save"), QStringLiteral("Please run query and try to save")}));

    Run(QStringLiteral("SELECT id, name AS \"<i>n</i>\", price FROM items ORDER BY id"), 0);
    const QString file = folder.file(QStringLiteral("out.html"));
    // The queued path is what the host's save dialog returns.
    host->paths.enqueue(file);
    host->prompts.clear();
    w->SaveQueryOutputAsHTML();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
    EXPECT_EQ(w->ssRHPanel->currentIndex(), 3);
    QFile page(file);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = ParsedCells(page.readAll());
    // Five rows: the header, three items and the final empty row.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], QStringList({QStringLiteral("id"), QStringLiteral("<i>n</i>"), QStringLiteral("price")}));
    EXPECT_EQ(rows[1].value(1), QStringLiteral("created <b>bold</b>") + QChar(0xA0));
    EXPECT_EQ(rows[2].value(1), QStringLiteral("second & more") + QChar(0xA0));
    EXPECT_EQ(rows[2].value(2), QString(QChar(0xA0)));  // Null
}

// A name typed without an extension gets .html for output and .sql for a query file. A typed
// ".htm" is kept, and the file name in the dialog starts empty.
TEST_F(QueryTab, FilesSavedWithoutExtensionGetTheirsAndTheNameBoxStartsEmpty) {
    testdb::SqliteFile db(QString::fromUtf8(kQuerySql));
    Import(db.connectionString(), QStringLiteral("shop"));
    Run(QStringLiteral("SELECT id FROM items"), 0);
    const struct {
        const char* what;
        std::function<void()> save;
        const char* typed;
        const char* saved;
    } cases[] = {
        {"output", [&] { w->SaveQueryOutputAsHTML(); }, "queryout", "queryout.html"},
        {"output with an extension", [&] { w->SaveQueryOutputAsHTML(); }, "queryout.htm", "queryout.htm"},
        {"query file", [&] { w->SaveQueryFile(true); }, "query", "query.sql"},
    };
    for (const auto& k : cases) {
        host->prompts.clear();
        host->paths.enqueue(folder.file(QLatin1String(k.typed)));
        k.save();
        ASSERT_EQ(SaveDialogs(), 1) << k.what;
        // The part of the prompt text after its last '|' must be empty, so the name box starts
        // empty.
        EXPECT_EQ(host->prompts[0].text.section(QLatin1Char('|'), -1), QString()) << k.what;
        EXPECT_TRUE(QFileInfo(folder.file(QLatin1String(k.saved))).isFile()) << k.what;
    }
    // No file is written under the bare typed name.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("queryout"))));
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

// The first save writes "q.sql" because the extension is added. The text, including a non-ASCII
// character, must read back unchanged.
TEST_F(QueryTab, QueryFilesRoundTrip) {
    const QString file = folder.file(QStringLiteral("q"));
    w->txtQuery->setPlainText(QStringLiteral("SELECT 1;\nSELECT 'é';\n"));
    host->paths.enqueue(file);
    w->SaveQueryFile(false);
    const QString saved = file + QStringLiteral(".sql");
    EXPECT_EQ(ReadTextFile(saved), QStringLiteral("SELECT 1;\nSELECT 'é';\n"));
    // Save writes the same file without asking; Save As asks.
    w->txtQuery->setPlainText(QStringLiteral("SELECT 2"));
    // The second plain save reuses the remembered file without a dialog. The Save As that follows
    // finds no queued path and counts as the second dialog.
    w->SaveQueryFile(false);
    EXPECT_EQ(ReadTextFile(saved), QStringLiteral("SELECT 2"));
    w->SaveQueryFile(true);  // cancelled
    int dialogs = 0;
    for (const auto& p : host->prompts) dialogs += p.kind == QLatin1String("save");
    EXPECT_EQ(dialogs, 2);

    w->NewQueryFile();
    EXPECT_TRUE(w->txtQuery->toPlainText().isEmpty());
    host->paths.enqueue(saved);
    // Opening restores the text saved last. A path that does not exist gives a message and leaves
    // the box as it was.
    w->OpenQueryFile();
    EXPECT_EQ(w->txtQuery->toPlainText(), QStringLiteral("SELECT 2"));
    host->paths.enqueue(folder.file(QStringLiteral("gone.sql")));
    w->OpenQueryFile();
    EXPECT_EQ(host->messages(), QStringList({QStringLiteral("Query file does not exist")}));
    EXPECT_EQ(w->txtQuery->toPlainText(), QStringLiteral("SELECT 2"));

    // A failed write says so and leaves the file as it was.
    host->prompts.clear();
    // The folders in this path do not exist, so the write fails. Exactly one message must say so,
    // and nothing may land in the error list.
    host->paths.enqueue(folder.file(QStringLiteral("no/such/folder/q.sql")));
    w->SaveQueryFile(true);
    ASSERT_EQ(host->messages().size(), 1);
    EXPECT_TRUE(host->messages()[0].startsWith(QStringLiteral("The query file could not be written")));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

// The node is found by its text and made current through its tree index. Open All Rows then writes
// the quoted statement, runs it, shows panel 3 and enables the query menu's item 7.
TEST_F(QueryTab, OpenAllRowsRunsTheNodesTableAndShowsTheTab) {
    testdb::SqliteFile db(QString::fromUtf8(kQuerySql));
    Import(db.connectionString(), QStringLiteral("shop"));
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(w->trvMain); *it; ++it)
        if ((*it)->text(0) == QLatin1String("order details")) node = *it;
    ASSERT_TRUE(node);
    w->iCurrentNodeIndex = TreeNodes::Index(node);
    w->OpenAllRows();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    // SQLite takes the double-quote form, because the name has a blank.
    EXPECT_EQ(w->txtQuery->toPlainText(), QStringLiteral("Select * from \"order details\""));
    EXPECT_EQ(w->ssRHPanel->currentIndex(), 3);
    EXPECT_EQ(Messages(), QStringList({QStringLiteral("1 record(s) affected by the query")}));
    EXPECT_EQ(GridRows(), 1);
    EXPECT_TRUE(w->mnuSubMainQuery.value(7)->isEnabled());
}

// A database of 3,000 tables, each with ten foreign keys (a tree node each), fills a
// tree of more than 32,767 nodes: the last table's node is found again by its place in
// the tree, and its commands (its columns, its preview, Open All Rows) work. (SQLite
// takes longer for each new table the more tables there are: 12,000 tables of three
// nodes each take it alone 7 to 16 seconds to make.)
TEST_F(QueryTab, TheLastTableOfATreeOfMoreThan32767NodesKeepsItsCommands) {
    // The tables are named t00000 to t02999 with five-digit zero padding. Each gets an id and ten
    // columns that reference its own table, so each has ten foreign-key nodes.
    QString sql;
    for (int t = 0; t < 3000; ++t) {
        const QString name = QStringLiteral("t%1").arg(t, 5, 10, QLatin1Char('0'));
        QStringList columns = {QStringLiteral("id INTEGER PRIMARY KEY")};
        for (int k = 0; k < 10; ++k) columns << QStringLiteral("r%1 INTEGER REFERENCES %2").arg(k).arg(name);
        sql += QStringLiteral("CREATE TABLE %1 (%2);\n").arg(name, columns.join(QStringLiteral(", ")));
    }
    // One transaction around all 3,000 CREATEs keeps SQLite from committing each one separately.
    testdb::SqliteFile db(QStringLiteral("BEGIN;\n") + sql + QStringLiteral("COMMIT;"));
    Import(db.connectionString(), QStringLiteral("many"));
    QTreeWidgetItem* tables = TreeNodes::FindByKey(w->trvMain, QStringLiteral("Tables|0|0"));
    ASSERT_TRUE(tables);
    TreeNodes::EnsureFilled(tables);
    ASSERT_EQ(tables->childCount(), 3000);
    QTreeWidgetItem* last = tables->child(tables->childCount() - 1);
    ASSERT_EQ(last->text(0), QStringLiteral("t02999"));
    // The last table's place in the tree must exceed 32767, the largest signed 16-bit value, and
    // still resolve.
    EXPECT_GT(TreeNodes::Index(last), 32767);

    // Its columns, and its preview on the preview tab.
    w->trvMain->setCurrentItem(last);
    w->trvMain_NodeClick(last);
    // Eleven rows: the id and the ten reference columns.
    EXPECT_EQ(w->lsvDescription->topLevelItemCount(), 11);
    // Going to panel 0 and then panel 1 makes the preview tab build the preview of the selection.
    w->ssRHPanel->setCurrentIndex(0);
    w->ssRHPanel->setCurrentIndex(1);
    EXPECT_TRUE(testsupport::ReadFile(Preview::HtmlFile()).contains(QStringLiteral("t02999")));

    // Open All Rows from its context menu.
    TreeNodes::EnsureVisible(last);
    w->trvMain_MouseDown(2, 0, w->trvMain->visualItemRect(last).center());
    // The level menus that the mouse-down may have shown are hidden, so the test can go on without
    // a popup open.
    for (int i = 1; i <= 4; ++i) w->mnuLevel[i]->hide();
    EXPECT_EQ(w->iCurrentNodeIndex, TreeNodes::Index(last));
    ASSERT_TRUE(w->mnuSubLevel4.value(5)->isEnabled());
    w->mnuSubLevel4_Click(5);
    EXPECT_EQ(w->txtQuery->toPlainText(), QStringLiteral("Select * from t02999"));
    // The table is empty, so the statement reports no rows.
    EXPECT_EQ(Messages(), QStringList({QStringLiteral("No rows affected by the query.")}));
    EXPECT_EQ(w->ssRHPanel->currentIndex(), 3);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
}

// The grid first holds only kBatch rows and fetches the rest in batches. Calling fetchMore until
// canFetchMore is false must reach all 2,500 rows, and the last value must be 2499.
TEST_F(QueryTab, TheGridShowsLargeRowsetsInBatches) {
    QStringList values;
    for (int i = 0; i < 2500; ++i) values << QStringLiteral("(%1)").arg(i);
    testdb::SqliteFile db(QStringLiteral("CREATE TABLE n (i INTEGER); INSERT INTO n VALUES ") + values.join(QLatin1Char(',')) +
                          QLatin1Char(';'));
    Import(db.connectionString(), QStringLiteral("numbers"));
    Run(QStringLiteral("SELECT i FROM n ORDER BY i"), 0);
    EXPECT_EQ(Messages(), QStringList({QStringLiteral("2500 record(s) affected by the query")}));
    auto* model = qobject_cast<QueryResultModel*>(w->dgResult->model());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->rowCount(), QueryResultModel::kBatch);
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    EXPECT_EQ(model->rowCount(), 2500);
    EXPECT_EQ(model->data(model->index(2499, 0)).toString(), QStringLiteral("2499"));
}

// The two statements show a rowset and then an empty result. Result tab 0 is chosen afterwards and
// pending events are handled, so the grab shows the laid-out rows.
TEST_F(QueryTab, ScreenshotOfTheTabWithRows) {
    testdb::SqliteFile db(QString::fromUtf8(kQuerySql));
    Import(db.connectionString(), QStringLiteral("shop"));
    w->resize(1200, 760);
    w->ssRHPanel->setCurrentIndex(3);
    Run(QStringLiteral("SELECT * FROM items ORDER BY id\nSELECT * FROM items WHERE id > 100"), 0);
    ASSERT_EQ(Messages().size(), 2);
    w->ssQueryResult->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // Screenshots go under the build folder. mkpath creates the folder if it is missing.
    const QString shots = QStringLiteral(MORVALEX_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/query-tab.png")));
}

}  // namespace
