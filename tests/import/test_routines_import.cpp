// Triggers and stored procedures read through a connection string of one's own
// (OTHERS) from PostgreSQL, MariaDB and SQLite: every trigger and routine of the
// document beside the engine's own catalogue (names, owning tables, kinds, dates and
// texts), and each text one the engine takes back to make the object again.

#include "ado/support/TestDatabases.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "platform/ado/Ado.h"
#include "support/ImportSupport.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <gtest/gtest.h>

using namespace bGlobal;
using namespace importtest;
using namespace Qt::StringLiterals;

namespace {

struct RoutinesImport : ImportTest {};

QString fixture(const char* name) { return QStringLiteral(MORVALEX_SOURCE_DIR "/tests/data/import/") + QLatin1String(name); }

// The rows a statement gives on a database, each row's values as text joined by "|"
// (a date and time as the document writes one).
QStringList rowsOf(const QString& connectionString, const QString& query) {
    platform::ado::Connection c;
    c.Open(connectionString);
    QStringList out;
    for (const platform::ado::RecordsetPtr rs = c.Execute(query); !rs->IsEOF(); rs->MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QVariant v = rs->Fields(i);
            values << (v.typeId() == QMetaType::QDateTime ? QLocale::system().toString(v.toDateTime(), QLocale::ShortFormat)
                                                           : v.toString());
        }
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

void execOn(const QString& connectionString, const QStringList& statements) {
    platform::ado::Connection c;
    c.Open(connectionString);
    for (const QString& s : statements) c.Execute(s);
}

// A text as the document stores it: every line break "<BR/>".
QString br(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("<BR/>")).replace(QLatin1Char('\n'), QStringLiteral("<BR/>"));
}
// A stored text with its line breaks back.
QString unbr(QString text) { return text.replace(QStringLiteral("<BR/>"), QStringLiteral("\n")); }

QString script(const XmlNode& owner) {
    for (const XmlNode& child : owner.childElements())
        if (child.nodeName() == QLatin1String("SQLSCRIPT")) return child.text();
    return QString();
}

// Each element under path as the given attributes joined by "|", then its script
// when 'withScript'; sorted.
QStringList documented(const QString& path, const QStringList& attributes, bool withScript = false) {
    QStringList out;
    for (const XmlNode& node : oStructureXML->GetNodes(path)) {
        QStringList values;
        for (const QString& a : attributes) values << node.attribute(a);
        if (withScript) values << script(node);
        out << values.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Every trigger stands under the table it names.
void ExpectTriggersUnderTheirTables() {
    for (const XmlNode& table : oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE")))
        for (const XmlNode& child : table.childElements())
            if (child.nodeName() == QLatin1String("TRIGGER")) {
                EXPECT_EQ(child.attribute(QStringLiteral("Table_Name")), table.attribute(QStringLiteral("Name")));
            }
}

// The tree holds an item for each object of the document, in one folder.
void ExpectTreeItems(const char* folderPath, const char* documentPath) {
    const QString connection = QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[0]/DATABASECONNECTION[0]/");
    EXPECT_EQ(oLHXML->GetNodes(connection + QLatin1String(folderPath)).size(),
              oStructureXML->GetNodes(QLatin1String(documentPath)).size())
        << folderPath;
}

std::string lines(const QStringList& list) { return list.join(QLatin1Char('\n')).toStdString(); }

// The WhileImporting events of triggers and procedures, as "type:name".
struct Events {
    QStringList seen;
    CancelWhen recorder() {
        return [this](const QString& name, const QString& type, int) {
            if (type == QLatin1String("Trigger") || type == QLatin1String("Stored Procedure")) seen << type + QLatin1Char(':') + name;
            return false;
        };
    }
    int count(const char* type) const {
        return int(std::count_if(seen.cbegin(), seen.cend(), [&](const QString& e) { return e.startsWith(QLatin1String(type) + u':'); }));
    }
};

}  // namespace

// A trigger of a partitioned table stands once, on that table (not on the partitions
// the engine copies it onto); the triggers behind foreign keys are not documented.
// Overloaded functions are objects of their own, named with their argument types;
// routines of another schema with the schema; an extension's functions are left out.
// Each trigger's and function's text is the engine's own, and an aggregate's makes
// the same aggregate again.
TEST_F(RoutinesImport, PostgresTriggersAndRoutinesAreThoseOfItsCatalogue) {
    MORVALEX_REQUIRE_TEST_PG();
    const QString cs = PostgresDatabase(fixture("routines-postgresql.sql"));
    Events events;
    ASSERT_TRUE(RunImport(cs, dbOthers, QStringLiteral("shop"), events.recorder()));
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
    EXPECT_FALSE(oStructureXML->FindNode(QStringLiteral("DATABASE")).hasAttribute(QStringLiteral("NotRead")));

    // The engine holds copies on both partitions and the foreign keys' triggers too.
    EXPECT_EQ(rowsOf(cs, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgparentid <> 0 AND NOT tgisinternal")), QStringList{u"2"_s});
    EXPECT_GT(rowsOf(cs, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgisinternal")).value(0).toInt(), 0);
    QStringList triggers;
    for (const QString& row : rowsOf(cs, QStringLiteral("SELECT t.tgrelid::regclass::text, t.tgname, pg_get_triggerdef(t.oid) "
                                                        "FROM pg_trigger t WHERE NOT t.tgisinternal AND t.tgparentid = 0")))
        triggers << br(row);
    triggers.sort();
    EXPECT_EQ(lines(documented(QStringLiteral("DATABASE/TABLE/TRIGGER"), {u"Table_Name"_s, u"Name"_s}, true)), lines(triggers));
    EXPECT_EQ(documented(QStringLiteral("DATABASE/TABLE/TRIGGER"), {u"Table_Name"_s, u"Name"_s}),
              QStringList({u"customers|trg_customers_audit"_s, u"customers|trg_customers_touch"_s,
                           u"ledger.entries|trg_entries_audit"_s, u"orders|trg_orders_check"_s}));
    ExpectTriggersUnderTheirTables();

    const QStringList routines = documented(QStringLiteral("DATABASE/STOREDPROCEDURE"), {u"Name"_s, u"Type"_s});
    EXPECT_EQ(routines, QStringList({u"area(integer)|FUNCTION"_s, u"area(numeric, numeric)|FUNCTION"_s, u"ledger.audit()|FUNCTION"_s,
                                     u"ledger.balance(integer)|FUNCTION"_s, u"ledger.post(integer, numeric, integer)|PROCEDURE"_s,
                                     u"ledger.total_of(numeric)|AGGREGATE"_s, u"product(numeric)|AGGREGATE"_s,
                                     u"running(integer)|AGGREGATE"_s, u"touch()|FUNCTION"_s}));
    // The extension's functions are in the catalogue, and not in the document.
    EXPECT_FALSE(rowsOf(cs, QStringLiteral("SELECT proname FROM pg_proc WHERE proname = 'levenshtein'")).isEmpty());
    // Functions and procedures by their text as the engine prints it (the catalogue
    // names a routine with its argument types, without blanks after the commas).
    QStringList texts;
    for (const QString& row : rowsOf(cs, QStringLiteral(
             "SELECT p.oid::regprocedure::text, pg_get_functiondef(p.oid) FROM pg_proc p "
             "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname IN ('public', 'ledger') AND p.prokind <> 'a' "
             "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = p.oid AND d.deptype = 'e')")))
        texts << br(row);
    texts.sort();
    QStringList documentedTexts;
    for (const XmlNode& p : oStructureXML->GetNodes(QStringLiteral("DATABASE/STOREDPROCEDURE[@Type $ne$ 'AGGREGATE']")))
        documentedTexts << QString(p.attribute(QStringLiteral("Name"))).replace(QStringLiteral(", "), QStringLiteral(",")) +
                               QLatin1Char('|') + script(p);
    documentedTexts.sort();
    EXPECT_EQ(lines(documentedTexts), lines(texts));
    // An aggregate's text makes the same aggregate again.
    for (const XmlNode& aggregate : oStructureXML->GetNodes(QStringLiteral("DATABASE/STOREDPROCEDURE[@Type $eq$ 'AGGREGATE']"))) {
        const QString name = aggregate.attribute(QStringLiteral("Name"));
        SCOPED_TRACE(name.toStdString());
        const QString facts = QStringLiteral("SELECT to_jsonb(a) - 'aggfnoid', p.proparallel FROM pg_aggregate a "
                                             "JOIN pg_proc p ON p.oid = a.aggfnoid WHERE a.aggfnoid = '%1'::regprocedure")
                                  .arg(name);
        const QStringList before = rowsOf(cs, facts);
        ASSERT_EQ(before.size(), 1);
        EXPECT_TRUE(script(aggregate).startsWith(QStringLiteral("CREATE AGGREGATE "))) << qPrintable(script(aggregate));
        ASSERT_NO_THROW(execOn(cs, {QStringLiteral("DROP AGGREGATE %1").arg(name), unbr(script(aggregate))}));
        EXPECT_EQ(rowsOf(cs, facts), before);
    }

    EXPECT_EQ(events.count("Trigger"), 4);
    EXPECT_EQ(events.count("Stored Procedure"), 9);
    ExpectTreeItems("TABLES/TABLE/TRIGGERS/TRIGGER", "DATABASE/TABLE/TRIGGER");
    ExpectTreeItems("STOREDPROCEDURES/STOREDPROCEDURE", "DATABASE/STOREDPROCEDURE");
}

namespace {

// A MariaDB database of the given name (quotes, backslashes and all), its objects made
// one statement at a time (a routine's body holds semicolons); dropped with the object.
struct MyNamedDatabase {
    QString name;
    MyNamedDatabase(QString n, const QStringList& statements) : name(std::move(n)) {
        execOn(testdb::MyConnectionString(QString()), {QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(quotedName())});
        execOn(connectionString(), statements);
    }
    ~MyNamedDatabase() {
        try {
            execOn(testdb::MyConnectionString(QString()), {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName())});
        } catch (...) {
            // The server may be gone already; its data folder is thrown away after the run.
        }
    }
    MyNamedDatabase(const MyNamedDatabase&) = delete;
    MyNamedDatabase& operator=(const MyNamedDatabase&) = delete;
    QString quotedName() const { return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`'); }
    // The database's string; 'options' are further ODBC keys.
    QString connectionString(const QString& options = QString()) const {
        const testdb::MyServer s = testdb::MyServerFacts();
        return QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;Database={%3};Uid=%4;Pwd=%5")
                   .arg(s.host)
                   .arg(s.port)
                   .arg(QString(name).replace(QLatin1Char('}'), QStringLiteral("}}")), s.user, s.password) +
               options;
    }
};

// A trigger's or routine's facts in information_schema, before and after it is made
// again from its documented text, are the same.
void ExpectMadeAgainAlike(const QString& cs, const QString& drop, const QString& text, const QStringList& facts) {
    QStringList before;
    for (const QString& query : facts) before << rowsOf(cs, query);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_NO_THROW(execOn(cs, {drop, unbr(text)})) << qPrintable(unbr(text));
    QStringList after;
    for (const QString& query : facts) after << rowsOf(cs, query);
    EXPECT_EQ(lines(after), lines(before)) << qPrintable(unbr(text));
}

}  // namespace

// A database named with a backslash and a quote, read as the session takes backslashes
// and with NO_BACKSLASH_ESCAPES: both documents hold every trigger and routine of
// information_schema (a function and a procedure of one name as two), with the dates
// it gives and texts from which the engine makes each object again as it was.
TEST_F(RoutinesImport, MariadbTriggersAndRoutinesAreThoseOfInformationSchema) {
    MORVALEX_REQUIRE_TEST_MY();
    const MyNamedDatabase db(QStringLiteral("mvx_%1_b\\sl'q").arg(QCoreApplication::applicationPid()), {
        QStringLiteral("CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(80) NOT NULL, touched DATETIME)"),
        QStringLiteral("CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, total DECIMAL(10,2))"),
        QStringLiteral("CREATE TABLE notes (id INT)"),
        QStringLiteral("CREATE TRIGGER trg_customers_touch BEFORE UPDATE ON customers FOR EACH ROW SET NEW.touched = NOW()"),
        // The driver takes a CREATE TRIGGER whose body holds semicolons for several
        // statements (and fails), unless it starts CREATE DEFINER.
        QStringLiteral("CREATE DEFINER = CURRENT_USER TRIGGER trg_orders_check BEFORE INSERT ON orders FOR EACH ROW\n"
                       "BEGIN\n  IF NEW.total < 0 THEN\n    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'a total can''t be below 0';\n"
                       "  END IF;\nEND"),
        QStringLiteral("CREATE PROCEDURE place_order(IN customer INT, OUT placed INT)\n  MODIFIES SQL DATA\n"
                       "  COMMENT 'it''s the one way in: C:\\\\orders'\nBEGIN\n"
                       "  INSERT INTO orders (id, customer_id, total) SELECT COALESCE(MAX(id), 0) + 1, customer, 0 FROM orders;\n"
                       "  SELECT MAX(id) INTO placed FROM orders;\nEND"),
        QStringLiteral("CREATE FUNCTION order_total(o INT) RETURNS DECIMAL(10,2) DETERMINISTIC READS SQL DATA SQL SECURITY INVOKER\n"
                       "RETURN (SELECT total FROM orders WHERE id = o)"),
        QStringLiteral("CREATE FUNCTION place_order(x INT) RETURNS INT NO SQL RETURN x + 1"),
    });
    const QString cs = db.connectionString();
    QStringList documents[2];
    const QStringList modes = {QString(), QStringLiteral(";InitStmt={SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'}")};
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m == 0 ? "backslash escapes" : "NO_BACKSLASH_ESCAPES");
        if (m == 1) {
            EXPECT_EQ(rowsOf(db.connectionString(modes[m]), QStringLiteral("SELECT @@sql_mode")), QStringList{u"NO_BACKSLASH_ESCAPES"_s});
        }
        NewTreeDocument();
        Events events;
        ASSERT_TRUE(RunImport(db.connectionString(modes[m]), dbOthers, QStringLiteral("shop"), events.recorder()));
        EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
        EXPECT_FALSE(oStructureXML->FindNode(QStringLiteral("DATABASE")).hasAttribute(QStringLiteral("NotRead")));
        EXPECT_EQ(documented(QStringLiteral("DATABASE/TABLE"), {u"Name"_s}), QStringList({u"customers"_s, u"notes"_s, u"orders"_s}));
        EXPECT_EQ(documented(QStringLiteral("DATABASE/TABLE/TRIGGER"), {u"Table_Name"_s, u"Name"_s}),
                  QStringList({u"customers|trg_customers_touch"_s, u"orders|trg_orders_check"_s}));
        ExpectTriggersUnderTheirTables();
        QStringList expected = rowsOf(cs, QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE, CREATED, LAST_ALTERED FROM "
                                                         "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()"));
        expected.sort();
        EXPECT_EQ(lines(documented(QStringLiteral("DATABASE/STOREDPROCEDURE"), {u"Name"_s, u"Type"_s, u"CreatedOn"_s, u"LastModified"_s})),
                  lines(expected));
        EXPECT_EQ(expected.size(), 3);
        EXPECT_EQ(events.count("Trigger"), 2);
        EXPECT_EQ(events.count("Stored Procedure"), 3);
        ExpectTreeItems("TABLES/TABLE/TRIGGERS/TRIGGER", "DATABASE/TABLE/TRIGGER");
        ExpectTreeItems("STOREDPROCEDURES/STOREDPROCEDURE", "DATABASE/STOREDPROCEDURE");
        documents[m] = documented(QStringLiteral("DATABASE/TABLE/TRIGGER"), {u"Name"_s}, true) +
                       documented(QStringLiteral("DATABASE/STOREDPROCEDURE"), {u"Name"_s, u"Type"_s}, true);
    }
    EXPECT_EQ(lines(documents[1]), lines(documents[0]));

    // Each text holds the engine's own body and makes the object again as it was.
    for (const XmlNode& trigger : oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE/TRIGGER"))) {
        const QString name = trigger.attribute(QStringLiteral("Name"));
        SCOPED_TRACE(name.toStdString());
        const QString where = QStringLiteral(" FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = DATABASE() "
                                             "AND TRIGGER_NAME = '%1'").arg(name);
        EXPECT_TRUE(script(trigger).endsWith(br(rowsOf(cs, QStringLiteral("SELECT ACTION_STATEMENT") + where).value(0))));
        ExpectMadeAgainAlike(cs, QStringLiteral("DROP TRIGGER `%1`").arg(name), script(trigger),
                             {QStringLiteral("SELECT EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT, "
                                             "ACTION_ORIENTATION, DEFINER") + where});
    }
    for (const XmlNode& routine : oStructureXML->GetNodes(QStringLiteral("DATABASE/STOREDPROCEDURE"))) {
        const QString name = routine.attribute(QStringLiteral("Name")), type = routine.attribute(QStringLiteral("Type"));
        SCOPED_TRACE((type + QLatin1Char(' ') + name).toStdString());
        const QString where = QStringLiteral(" WHERE %1_SCHEMA = DATABASE() AND %2 = '%3' AND ROUTINE_TYPE = '%4'");
        const QString routines = QStringLiteral(" FROM information_schema.ROUTINES") + where.arg(u"ROUTINE"_s, u"ROUTINE_NAME"_s, name, type);
        EXPECT_TRUE(script(routine).endsWith(br(rowsOf(cs, QStringLiteral("SELECT ROUTINE_DEFINITION") + routines).value(0))));
        ExpectMadeAgainAlike(cs, QStringLiteral("DROP %1 `%2`").arg(type, name), script(routine),
                             {QStringLiteral("SELECT DTD_IDENTIFIER, ROUTINE_DEFINITION, IS_DETERMINISTIC, SQL_DATA_ACCESS, "
                                             "SECURITY_TYPE, ROUTINE_COMMENT, DEFINER") + routines,
                              QStringLiteral("SELECT ORDINAL_POSITION, PARAMETER_MODE, PARAMETER_NAME, DTD_IDENTIFIER "
                                             "FROM information_schema.PARAMETERS") +
                                  where.arg(u"SPECIFIC"_s, u"SPECIFIC_NAME"_s, name, type) + QStringLiteral(" ORDER BY ORDINAL_POSITION")});
    }
}

// An account that may not see a routine's body (it is another account's, and the
// account has no right to read the routines of others) gets the routine by name with
// an empty text; its own routine with its text.
TEST_F(RoutinesImport, MariadbRoutineWhoseBodyTheAccountMayNotSeeIsDocumentedByName) {
    MORVALEX_REQUIRE_TEST_MY();
    const testdb::MyDatabase db(QStringLiteral("CREATE TABLE t (a INT);"
                                               "CREATE PROCEDURE theirs(IN x INT) SELECT x;"));
    const testdb::MyServer s = testdb::MyServerFacts();
    const QString account = QStringLiteral("mvx_%1_reader").arg(QCoreApplication::applicationPid());
    const QString root = testdb::MyConnectionString(QString());
    struct DropAccount {
        QString statement, on;
        ~DropAccount() {
            try {
                execOn(on, {statement});
            } catch (...) {
                // The server may be gone already; its data folder is thrown away after the run.
            }
        }
    } dropAccount{QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(account, s.host), root};
    execOn(root, {QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY 'reader_pw'").arg(account, s.host),
                  QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'%3'").arg(db.name(), account, s.host)});
    const QString cs = QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=reader_pw")
                           .arg(s.host)
                           .arg(s.port)
                           .arg(db.name(), account);
    execOn(cs, {QStringLiteral("CREATE PROCEDURE mine(IN x INT) SELECT x + 1")});
    EXPECT_EQ(rowsOf(cs, QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_DEFINITION IS NULL FROM information_schema.ROUTINES "
                                        "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY ROUTINE_NAME")),
              QStringList({u"mine|0"_s, u"theirs|1"_s}));

    ASSERT_TRUE(RunImport(cs, dbOthers, QStringLiteral("shop")));
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
    EXPECT_FALSE(oStructureXML->FindNode(QStringLiteral("DATABASE")).hasAttribute(QStringLiteral("NotRead")));
    EXPECT_EQ(documented(QStringLiteral("DATABASE/STOREDPROCEDURE"), {u"Name"_s, u"Type"_s}, true),
              QStringList({QStringLiteral("mine|PROCEDURE|CREATE DEFINER=`%1`@`%2` PROCEDURE `mine`(IN `x` int(11))<BR/>SELECT x + 1")
                               .arg(account, s.host),
                           u"theirs|PROCEDURE|"_s}));
}

// The sample database's triggers and those of a file whose trigger names its table in
// another case (SQLite compares names without case) and holds CR LF line ends: each
// under its table with its text from sqlite_master. SQLite has no stored procedures:
// none, not "not read".
TEST_F(RoutinesImport, SqliteTriggersAreThoseOfSqliteMasterAndThereAreNoProcedures) {
    const QString sample = QStringLiteral(MORVALEX_BINARY_DIR "/resources/samples/sample.db");
    MORVALEX_REQUIRE(QFileInfo(sample).isFile(), "the sample database is not built (target morvalex_sample_db)");
    const struct {
        const char* what;
        QString connectionString;
        int triggers;
    } cases[] = {
        {"sample", QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=1").arg(sample), 4},
        {"cases and line ends",
         SqliteDatabase(fixture("routines-sqlite.sql")), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewTreeDocument();
        Events events;
        ASSERT_TRUE(RunImport(c.connectionString, dbOthers, QStringLiteral("shop"), events.recorder()));
        EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
        QStringList expected;
        for (const QString& row : rowsOf(c.connectionString, QStringLiteral(
                 "SELECT t.name, g.name, g.sql FROM sqlite_master g JOIN sqlite_master t "
                 "ON t.type = 'table' AND lower(t.name) = lower(g.tbl_name) WHERE g.type = 'trigger'")))
            expected << br(row);
        expected.sort();
        EXPECT_EQ(expected.size(), c.triggers);
        EXPECT_EQ(lines(documented(QStringLiteral("DATABASE/TABLE/TRIGGER"), {u"Table_Name"_s, u"Name"_s}, true)), lines(expected));
        ExpectTriggersUnderTheirTables();
        EXPECT_EQ(events.count("Trigger"), c.triggers);
        ExpectTreeItems("TABLES/TABLE/TRIGGERS/TRIGGER", "DATABASE/TABLE/TRIGGER");
        EXPECT_TRUE(oStructureXML->GetNodes(QStringLiteral("DATABASE/STOREDPROCEDURE")).isEmpty());
        EXPECT_FALSE(oStructureXML->FindNode(QStringLiteral("DATABASE")).hasAttribute(QStringLiteral("NotRead")));
    }
}
