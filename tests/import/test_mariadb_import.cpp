// Imports as OTHERS of real MariaDB databases through the MariaDB ODBC driver: every
// fact the structure document holds is compared with what information_schema says
// of the same database.

#include "ado/support/TestDatabases.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "import/cADODB.h"
#include "platform/ado/Ado.h"
#include "support/ImportSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <memory>
#include <gtest/gtest.h>

using namespace bGlobal;
using namespace importtest;

namespace {

// The rows of a query on information_schema about db ('?' stands for its name, which
// the query reads as DATABASE(): no literal, whatever the name holds), each row's
// values as text joined by "|".
QStringList rows(const testdb::MyDatabase& db, QString query) {
    query.replace(QLatin1Char('?'), QLatin1String("DATABASE()"));
    platform::ado::Connection c;
    c.Open(db.connectionString());
    QStringList out;
    for (const platform::ado::RecordsetPtr rs = c.Execute(query); !rs->IsEOF(); rs->MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs->FieldCount(); ++i) values << rs->Fields(i).toString();
        out << values.join(QLatin1Char('|'));
    }
    c.Close();
    return out;
}

struct MariadbImport : ImportTest {};

QString fixture(const char* name) {
    QFile file(QStringLiteral(MORVALEX_SOURCE_DIR "/tests/data/import/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the fixture");
    return QString::fromUtf8(file.readAll());
}

// The document's attribute values of every element under 'path', each as the given
// attributes joined by "|".
QStringList documented(const QString& path, const QStringList& attributes) {
    QStringList out;
    for (const XmlNode& node : oStructureXML->GetNodes(path)) {
        QStringList values;
        for (const QString& a : attributes) values << node.attribute(a);
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// A list sorted, one entry a line, for comparing and printing.
std::string sorted(QStringList list) {
    list.sort();
    return list.join(QLatin1Char('\n')).toStdString();
}


// The columns of every table as "table|column|type's first word|Length|Ordinal_Position|
// Null_Allowed|Column_Default|Primary_Key|Scale|Identity|Generated|Storage|Description".
std::string documentedColumns() {
    QStringList out;
    for (const XmlNode& table : oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE")))
        for (const XmlNode& c : table.childElements()) {
            if (c.nodeName() != QLatin1String("COLUMN")) continue;
            QStringList values = {table.attribute(QStringLiteral("Name")), c.attribute(QStringLiteral("Name")),
                                  c.attribute(QStringLiteral("Datatype")).section(QLatin1Char(' '), 0, 0)};
            for (const char* a : {"Length", "Ordinal_Position", "Null_Allowed", "Column_Default", "Primary_Key", "Scale",
                                  "Identity", "Generated", "Storage", "Description"})
                values << c.attribute(QLatin1String(a));
            out << values.join(QLatin1Char('|'));
        }
    return sorted(out);
}

// Every table, column, key, index, foreign key and view of the document beside what
// information_schema says of the database; nothing of another database but the keys
// of its tables that refer to this one.
void ExpectDocumentAsInformationSchema(const testdb::MyDatabase& db) {
    EXPECT_EQ(sorted(documented(QStringLiteral("DATABASE/TABLE"), {QStringLiteral("Name")})),
              sorted(rows(db, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                            "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'"))));
    // A column without a default shows as NULL there. A generated column has its
    // expression and storage and no default; an AUTO_INCREMENT column is an identity
    // BY DEFAULT; a comment is a column's description.
    EXPECT_EQ(documentedColumns(),
              sorted(rows(db, QStringLiteral(
                  "SELECT c.TABLE_NAME, c.COLUMN_NAME, UPPER(c.DATA_TYPE), "
                  "  COALESCE(c.CHARACTER_MAXIMUM_LENGTH, c.DATETIME_PRECISION, c.NUMERIC_PRECISION, 0), c.ORDINAL_POSITION, "
                  "  IF(c.IS_NULLABLE = 'YES', 'True', 'False'), "
                  "  CASE WHEN c.EXTRA LIKE '%GENERATED' OR c.COLUMN_DEFAULT IS NULL OR c.COLUMN_DEFAULT = 'NULL' THEN '' "
                  "       ELSE c.COLUMN_DEFAULT END, "
                  "  IF(k.COLUMN_NAME IS NULL, '', k.CONSTRAINT_NAME), "
                  "  IF(c.DATA_TYPE IN ('decimal', 'numeric'), c.NUMERIC_SCALE, ''), "
                  "  IF(c.EXTRA LIKE '%auto_increment%', 'BY DEFAULT', ''), "
                  "  IF(c.EXTRA LIKE '%GENERATED', c.GENERATION_EXPRESSION, ''), "
                  "  IF(c.EXTRA LIKE '%GENERATED', SUBSTRING_INDEX(c.EXTRA, ' ', 1), ''), c.COLUMN_COMMENT "
                  "FROM information_schema.COLUMNS c "
                  "JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = ? "
                  "  AND CAST(t.TABLE_NAME AS BINARY) = CAST(c.TABLE_NAME AS BINARY) "
                  "  AND t.TABLE_TYPE = 'BASE TABLE' "
                  "LEFT JOIN information_schema.KEY_COLUMN_USAGE k ON k.TABLE_SCHEMA = ? "
                  "  AND CAST(k.TABLE_NAME AS BINARY) = CAST(c.TABLE_NAME AS BINARY) "
                  "  AND CAST(k.COLUMN_NAME AS BINARY) = CAST(c.COLUMN_NAME AS BINARY) AND k.CONSTRAINT_NAME = 'PRIMARY' "
                  "WHERE c.TABLE_SCHEMA = ?"))));
    // An index's method other than BTREE (a kind of its own aside), the leading part
    // of a column a prefix index keeps (a SPATIAL index has a SUB_PART of 32 but keeps
    // the whole geometry, as SHOW CREATE TABLE says).
    EXPECT_EQ(sorted(documented(QStringLiteral("DATABASE/TABLE/INDEX"),
                                {QStringLiteral("Table_Name"), QStringLiteral("Name"), QStringLiteral("Column_Name"),
                                 QStringLiteral("Description"), QStringLiteral("Method"), QStringLiteral("Prefix")})),
              sorted(rows(db, QStringLiteral(
                  "SELECT TABLE_NAME, INDEX_NAME, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX SEPARATOR ','), "
                  "  CONCAT_WS(',', IF(MAX(NON_UNIQUE) = 0, 'Unique', NULL), IF(INDEX_NAME = 'PRIMARY', 'Primary Key', NULL), "
                  "            IF(MAX(INDEX_TYPE) IN ('FULLTEXT', 'SPATIAL'), MAX(INDEX_TYPE), NULL)), "
                  "  IF(MAX(INDEX_TYPE) IN ('BTREE', 'FULLTEXT', 'SPATIAL'), '', MAX(INDEX_TYPE)), "
                  "  COALESCE(GROUP_CONCAT(IF(SUB_PART IS NULL OR INDEX_TYPE = 'SPATIAL', NULL, CONCAT(COLUMN_NAME, '(', SUB_PART, ')')) "
                  "                        ORDER BY SEQ_IN_INDEX SEPARATOR ','), '') "
                  "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? GROUP BY CAST(TABLE_NAME AS BINARY), INDEX_NAME"))));
    // Every key that refers to a table of this database, under that table; a key of
    // another database's table names that table with its database.
    EXPECT_EQ(sorted(documented(QStringLiteral("DATABASE/TABLE/FOREIGNKEY"),
                                {QStringLiteral("Name"), QStringLiteral("RelatedColumn"), QStringLiteral("PrimaryKeyTable"),
                                 QStringLiteral("ForeignKeyTable"), QStringLiteral("UpdateRule"), QStringLiteral("DeleteRule"),
                                 QStringLiteral("PrimaryKeyColumn")})),
              sorted(rows(db, QStringLiteral(
                  "SELECT k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, "
                  "  IF(k.TABLE_SCHEMA = ?, k.TABLE_NAME, CONCAT(k.TABLE_SCHEMA, '.', k.TABLE_NAME)), r.UPDATE_RULE, "
                  "  r.DELETE_RULE, k.REFERENCED_COLUMN_NAME "
                  "FROM information_schema.KEY_COLUMN_USAGE k JOIN information_schema.REFERENTIAL_CONSTRAINTS r "
                  "  ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA "
                  "  AND CAST(r.TABLE_NAME AS BINARY) = CAST(k.TABLE_NAME AS BINARY) "
                  "  AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
                  "WHERE k.REFERENCED_TABLE_SCHEMA = ?"))));
    QStringList views;
    for (const XmlNode& view : oStructureXML->GetNodes(QStringLiteral("DATABASE/VIEW"))) {
        QStringList values = {view.attribute(QStringLiteral("Name")), view.attribute(QStringLiteral("Updatable"))};
        for (const XmlNode& child : view.childElements())
            if (child.nodeName() == QLatin1String("SQLSCRIPT")) values << child.text();
        views << values.join(QLatin1Char('|'));
    }
    EXPECT_EQ(sorted(views), sorted(rows(db, QStringLiteral(
                                 "SELECT TABLE_NAME, IF(IS_UPDATABLE = 'YES', 'True', 'False'), VIEW_DEFINITION "
                                 "FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ?"))));
}

struct Expect {
    const char* path;  // under DATABASE
    const char* attribute;
    const char* value;
};

// The check clause each column shows: that of the named check in information_schema
// (of the column's table), and none on every other column.
struct CheckOn {
    const char* table;
    const char* column;
    const char* check;
};

}  // namespace

// Imports of a database holding what the driver's catalogue functions misreport (also
// under a name holding a backslash, read by a session that takes a backslash in a
// literal as itself), and of a small rental shop's schema, each documented object for
// object as information_schema describes it, beside a second database with tables of
// the same names that the document leaves out, and a third whose key refers to a
// table of the first.
TEST_F(MariadbImport, OthersImportDocumentsTheDatabaseAsInformationSchema) {
    MORVALEX_REQUIRE_TEST_MY();
    const std::vector<Expect> fidelity = {
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'id']", "Null_Allowed", "False"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'id']", "Datatype", "INT UNSIGNED"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'id']", "Identity", "BY DEFAULT"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'stamp']", "Null_Allowed", "False"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'body']", "Length", "4294967295"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'data']", "Length", "4294967295"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'doc']", "Length", "4294967295"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'at']", "Length", "6"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'span']", "Length", "2"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'plain']", "Length", "0"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'mid']", "Length", "7"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'flags']", "Length", "64"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'price']", "Scale", "2"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'mood']", "Datatype", "ENUM"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'mood']", "Column_Default", "'calm'"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'tags']", "Datatype", "SET"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'yr']", "Datatype", "YEAR"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'place']", "Datatype", "POINT"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'total']", "Column_Default", ""},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'total']", "Generated", "`price` * `qty`"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'total']", "Storage", "STORED"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'half']", "Storage", "VIRTUAL"},
        {"TABLE[@Name $eq$ 'kinds']/COLUMN[@Name $eq$ 'half']", "Description", "half the price"},
        {"TABLE[@Name $eq$ 'parent']/COLUMN[@Name $eq$ 'name']", "Description", "the parent's \"name\""},
        {"TABLE[@Name $eq$ 'kinds']/INDEX[@Name $eq$ 'ft_body']", "Description", "FULLTEXT"},
        {"TABLE[@Name $eq$ 'kinds']/INDEX[@Name $eq$ 'sp_place']", "Description", "SPATIAL"},
        {"TABLE[@Name $eq$ 'kinds']/INDEX[@Name $eq$ 'sp_place']", "Prefix", ""},
        {"TABLE[@Name $eq$ 'parent']/INDEX[@Name $eq$ 'ix_code_name']", "Column_Name", "code,name"},
        {"TABLE[@Name $eq$ 'parent']/INDEX[@Name $eq$ 'ix_code_name']", "Prefix", "name(10)"},
        {"TABLE[@Name $eq$ 'lookup']/INDEX[@Name $eq$ 'h_k']", "Method", "HASH"},
        {"TABLE[@Name $eq$ 'parent']/FOREIGNKEY[@Name $eq$ 'fk_parent']", "DeleteRule", "SET NULL"},
        {"TABLE[@Name $eq$ 'parent']/FOREIGNKEY[@Name $eq$ 'fk_parent']", "UpdateRule", "CASCADE"},
        {"TABLE[@Name $eq$ 'tick`s']/INDEX[@Name $eq$ 'PRIMARY']", "Column_Name", "ünï,b"},
        {"TABLE[@Name $eq$ 'Mixed']/COLUMN", "Name", "Key"},
        {"TABLE[@Name $eq$ 'mixed']/COLUMN", "Name", "key"}};
    const std::vector<CheckOn> fidelityChecks = {{"kinds", "qty", "qty"},           {"kinds", "price", "price_positive"},
                                                 {"kinds", "doc", "doc"},           {"mixed", "odd name#1", "odd name#1"},
                                                 {"ranges", "qty", "qty"},          {"tick`s", "we`ird", "odd"}};
    const char* const fidelityTables = "Mixed kinds lookup mixed parent ranges tick`s";
    // A key of another database's table that refers to this database's parent (%1).
    const char* const referringKey =
        "CREATE TABLE edge (id INT PRIMARY KEY, parent_id INT, "
        "  CONSTRAINT fk_from_elsewhere FOREIGN KEY (parent_id) REFERENCES `%1`.parent (id) ON DELETE CASCADE)";
    const QString noBackslashEscapes =
        QStringLiteral(";INITSTMT={SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')}");
    const struct {
        const char* fixture;
        const char* namePrefix;
        QString session;  // added to the import's connection string
        const char* referring;
        const char* tables;
        std::vector<Expect> expects;
        std::vector<CheckOn> checks;
    } cases[] = {
        {"fidelity-mariadb.sql", "mvx", QString(), referringKey, fidelityTables, fidelity, fidelityChecks},
        {"fidelity-mariadb.sql", "a\\b", noBackslashEscapes, referringKey, fidelityTables, fidelity, fidelityChecks},
        {"rental-mariadb.sql", "mvx", QString(), nullptr, "actor category film film_actor film_category inventory language store",
         {{"TABLE[@Name $eq$ 'film_actor']/INDEX[@Name $eq$ 'PRIMARY']", "Column_Name", "actor_id,film_id"},
          {"TABLE[@Name $eq$ 'film_actor']/COLUMN[@Name $eq$ 'film_id']", "Primary_Key", "PRIMARY"},
          {"TABLE[@Name $eq$ 'film']/INDEX[@Name $eq$ 'idx_title_description']", "Column_Name", "title,description"},
          {"TABLE[@Name $eq$ 'film']/COLUMN[@Name $eq$ 'rental_rate']", "Column_Default", "4.99"},
          {"TABLE[@Name $eq$ 'store']/FOREIGNKEY", "DeleteRule", "SET NULL"},
          {"TABLE[@Name $eq$ 'film_category']/FOREIGNKEY[@RelatedColumn $eq$ 'category_id']", "Name", "fk_inventory_shelf"}},
         {}},
    };
    // Tables of the same names in another database, with columns, keys and checks of
    // their own.
    const testdb::MyDatabase other(QStringLiteral(
        "CREATE TABLE parent (pid INT PRIMARY KEY, note TEXT CHECK (note <> ''), UNIQUE KEY other_note (note(10)));"
        "CREATE TABLE actor (aid INT PRIMARY KEY, parent_pid INT, FOREIGN KEY (parent_pid) REFERENCES parent (pid));"
        "CREATE VIEW other_view AS SELECT aid FROM actor;"));
    for (const auto& c : cases) {
        const testdb::MyDatabase db(fixture(c.fixture), QString::fromUtf8(c.namePrefix));
        SCOPED_TRACE(std::string(c.fixture) + " in " + db.name().toStdString());
        // Made after the database it refers to, dropped before it.
        const std::unique_ptr<testdb::MyDatabase> referring =
            c.referring ? std::make_unique<testdb::MyDatabase>(QString::fromUtf8(c.referring).arg(db.name())) : nullptr;
        const QString connectionString = db.connectionString() + c.session;
        if (!c.session.isEmpty()) {
            platform::ado::Connection session;
            session.Open(connectionString);
            ASSERT_TRUE(session.Execute(QStringLiteral("SELECT @@sql_mode"))->Fields(0).toString().contains(
                QLatin1String("NO_BACKSLASH_ESCAPES")));
        }
        NewTreeDocument();
        ASSERT_TRUE(RunImport(connectionString, dbOthers, QStringLiteral("mariadb")));
        EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
        EXPECT_EQ(documented(QStringLiteral("DATABASE/TABLE"), {QStringLiteral("Name")}).join(QLatin1Char(' ')),
                  QString::fromUtf8(c.tables));
        ExpectDocumentAsInformationSchema(db);
        if (referring) {
            EXPECT_EQ(documented(QStringLiteral("DATABASE/TABLE[@Name $eq$ 'parent']/FOREIGNKEY[@Name $eq$ 'fk_from_elsewhere']"),
                                 {QStringLiteral("ForeignKeyTable"), QStringLiteral("DeleteRule")}),
                      QStringList{referring->name() + QStringLiteral(".edge|CASCADE")});
        }
        for (const Expect& x : c.expects) {
            const XmlNode node = oStructureXML->FindNode(QStringLiteral("DATABASE/") + QString::fromUtf8(x.path));
            ASSERT_TRUE(node) << x.path;
            EXPECT_EQ(node.attribute(QString::fromUtf8(x.attribute)).toStdString(), x.value) << x.path << " @" << x.attribute;
        }
        QMap<QString, QString> clauses;  // "table|column" -> the clause expected
        for (const CheckOn& k : c.checks) {
            const QStringList clause =
                rows(db, QStringLiteral("SELECT CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
                                       "WHERE CONSTRAINT_SCHEMA = ? AND TABLE_NAME = '%1' AND CONSTRAINT_NAME = '%2'")
                            .arg(QString::fromUtf8(k.table), QString::fromUtf8(k.check)));
            ASSERT_EQ(clause.size(), 1) << k.check;
            clauses[QString::fromUtf8(k.table) + QLatin1Char('|') + QString::fromUtf8(k.column)] = clause.first();
        }
        for (const XmlNode& table : oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE")))
            for (const XmlNode& column : table.childElements()) {
                if (column.nodeName() != QLatin1String("COLUMN")) continue;
                const QString key =
                    table.attribute(QStringLiteral("Name")) + QLatin1Char('|') + column.attribute(QStringLiteral("Name"));
                EXPECT_EQ(column.attribute(QStringLiteral("Check_Constraint")).toStdString(), clauses.value(key).toStdString())
                    << qPrintable(key);
            }
    }
}

// FLOAT(M,D) and DOUBLE(M,D) keep their digits after the point as the column's Scale
// beside its precision (Length), and every column has its type as the server writes
// it, as information_schema gives them; a FLOAT or DOUBLE declared without digits
// after the point has no Scale.
TEST_F(MariadbImport, FloatAndDoubleKeepTheirScale) {
    MORVALEX_REQUIRE_TEST_MY();
    const testdb::MyDatabase db(QStringLiteral(
        "CREATE TABLE m (f FLOAT(8,2), d DOUBLE(16,4), r REAL(10,3), pf FLOAT, pd DOUBLE, n DECIMAL(10,2), i INT);"));
    ASSERT_TRUE(RunImport(db.connectionString(), dbOthers, QStringLiteral("mariadb")));
    QStringList scaled;
    for (const XmlNode& column : oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE/COLUMN")))
        if (column.hasAttribute(QStringLiteral("Scale"))) scaled << column.attribute(QStringLiteral("Name"));
    EXPECT_EQ(scaled.join(QLatin1Char(' ')).toStdString(), "f d r n");
    EXPECT_EQ(documented(QStringLiteral("DATABASE/TABLE/COLUMN"),
                         {QStringLiteral("Name"), QStringLiteral("Length"), QStringLiteral("Scale"), QStringLiteral("DeclaredType")})
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              rows(db, QStringLiteral("SELECT COLUMN_NAME, NUMERIC_PRECISION, "
                                      "  IF(DATA_TYPE IN ('decimal', 'float', 'double'), COALESCE(NUMERIC_SCALE, ''), ''), "
                                      "  COLUMN_TYPE "
                                      "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? ORDER BY ORDINAL_POSITION"))
                  .join(QLatin1Char('\n'))
                  .toStdString());
}

// MariaDB names a column's check after the column, so a schema of many tables holds
// as many checks of one name; each column shows the clause of its own table's check.
// One more table has a check of that name that reads no column: it is no column's
// check, and it takes no other table's clause away.
TEST_F(MariadbImport, ChecksSharingOneNameEachGoToTheirOwnTable) {
    MORVALEX_REQUIRE_TEST_MY();
    constexpr int kTables = 1000;
    // MEMORY tables: the server makes them with fewer writes to disk than InnoDB's.
    QString sql;
    for (int t = 0; t < kTables; ++t) sql += QStringLiteral("CREATE TABLE t%1 (qty INT CHECK (qty >= %1)) ENGINE=MEMORY;").arg(t);
    sql += QStringLiteral("CREATE TABLE constant (qty INT, CONSTRAINT qty CHECK (1 = 1)) ENGINE=MEMORY;");
    const testdb::MyDatabase db(sql);
    ASSERT_TRUE(RunImport(db.connectionString(), dbOthers, QStringLiteral("mariadb")));
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));

    QStringList expected = rows(db, QStringLiteral("SELECT TABLE_NAME, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
                                                   "WHERE CONSTRAINT_SCHEMA = ? AND LEVEL = 'Column'"));
    ASSERT_EQ(expected.size(), kTables);
    expected << QStringLiteral("constant|");
    QStringList shown;
    for (const XmlNode& table : oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE")))
        for (const XmlNode& column : table.childElements())
            if (column.nodeName() == QLatin1String("COLUMN") && column.attribute(QStringLiteral("Name")) == QLatin1String("qty"))
                shown << table.attribute(QStringLiteral("Name")) + QLatin1Char('|') + column.attribute(QStringLiteral("Check_Constraint"));
    EXPECT_EQ(sorted(shown), sorted(expected));
}
