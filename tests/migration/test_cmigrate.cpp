// The DDL generator's statements per dialect, the data-type map and the generator's
// handling of names, keys and failures, against real SQLite files as targets.

#include "MigrationSupport.h"

#include "ado/support/TestDatabases.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "migration/ColumnLists.h"
#include "migration/DdlNames.h"
#include "migration/MigrationSession.h"
#include "migration/cMigrate.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <vector>

using namespace bGlobal;
using namespace migrationtest;
using namespace Qt::StringLiterals;

namespace {

// Orders (a key column and a not-nullable one, a primary key and a non-unique index),
// Order Lines (names with blanks, a unique two-column index, a foreign key) and a
// table that is not marked.
const char* const kShop = R"(<DATABASE Name="shop">
  <TABLE Name="Orders" Migrate="1">
    <COLUMN Name="ID" Datatype="integer" Length="10" Null_Allowed="False" Primary_Key="PK_Orders"/>
    <COLUMN Name="Name" Datatype="VARCHAR" Length="50" Null_Allowed="False" Primary_Key=""/>
    <INDEX Name="PK_Orders" Column_Name="ID" Description="Unique,Primary Key" Table_Name="Orders" Migrate="1"/>
    <INDEX Name="ix_name" Column_Name="Name" Description="Clustered" Table_Name="Orders" Migrate="1"/>
  </TABLE>
  <TABLE Name="Order Lines" Migrate="1">
    <COLUMN Name="Line No" Datatype="integer" Length="10" Null_Allowed="False" Primary_Key=""/>
    <COLUMN Name="Order ID" Datatype="integer" Length="10" Null_Allowed="True" Primary_Key=""/>
    <INDEX Name="ix_lines" Column_Name="Order ID,Line No" Description="Unique" Table_Name="Order Lines" Migrate="1"/>
    <FOREIGNKEY Name="fk_lines" RelatedColumn="Order ID" PrimaryKeyTable="Orders" ForeignKeyTable="Order Lines" PrimaryKeyColumn="ID" Migrate="1"/>
  </TABLE>
  <TABLE Name="Skipped" Migrate="0">
    <COLUMN Name="x" Datatype="integer" Length="10" Null_Allowed="True" Primary_Key=""/>
  </TABLE>
</DATABASE>)";

using GeneratorFn = bool (cMigrate::*)(const QString&);

// One dialect's expectations for the shop document. name becomes the suffix of the generated test
// name through the lambda at the end of the instantiation. generate is the cMigrate member that
// writes that dialect's script. statements lists the script's statements in the order they are
// emitted: both tables, then the primary key, the two indexes and the foreign key.
struct DialectCase {
    const char* name;
    // Called through the member pointer with the source key "OTHERS", which picks the map row in
    // which the document's data types are looked up.
    GeneratorFn generate;
    std::vector<const char*> statements;
};

// Combines the shared migration fixture with the parameter interface, so each DialectCase runs
// StatementTexts on its own fixture instance.
class Dialects : public MigrationTest, public ::testing::WithParamInterface<DialectCase> {};

// The script a generator writes for the shop, without running it.
TEST_P(Dialects, StatementTexts) {
    // A real SQLite file serves as the target. With immediate execution off the statements are
    // only collected, so the file's contents do not affect the expected texts.
    testdb::SqliteFile target;
    cMigrate generator;
    generator.SetConnectionString(target.connectionString());
    generator.SetDBXMLContent(QString::fromUtf8(kShop));
    // Off, so the generator appends each statement to AllQueries instead of running it against the
    // target.
    generator.ExecuteImmediately(false);
    QStringList events;
    // Each progress event is flattened to name|type|status, so the first event, the last event and
    // the count can be compared as plain strings.
    generator.WhileMigrating = [&](const QString& name, const QString& type, const QString& status) {
        events << name + QLatin1Char('|') + type + QLatin1Char('|') + status;
    };
    // Any error report fails the case and prints the object name followed by the description,
    // which are the third and second arguments.
    generator.MigrationError = [&](qint32, const QString& d, const QString& n, const QString&) { ADD_FAILURE() << qPrintable(n + d); };
    // A generic lambda accepts whatever arguments the data-type error callback passes, so any type
    // the map cannot resolve for this dialect fails the case.
    generator.MigrationDataTypeError = [&](auto&&...) { ADD_FAILURE() << "data-type error"; };
    (generator.*GetParam().generate)(QStringLiteral("OTHERS"));
    // The case's C strings become QStrings so the whole list compares at once; a missing, extra or
    // reordered statement fails the comparison.
    QStringList expected;
    for (const char* statement : GetParam().statements) expected << QString::fromUtf8(statement);
    EXPECT_EQ(Statements(generator.AllQueries()), expected);
    // Six objects: the two marked tables, PK_Orders, ix_name, ix_lines and fk_lines. The table
    // Skipped carries Migrate="0" and is not counted.
    EXPECT_EQ(generator.ObjectsMigrated(), 6);
    EXPECT_EQ(events.first(), QStringLiteral("Orders|Table|Generating"));
    EXPECT_EQ(events.last(), QStringLiteral("fk_lines|Foreign Key|Generated"));
    // Twelve events for the six objects. The first is the Orders table starting and the last is
    // the foreign key finishing, so tables are generated before keys.
    EXPECT_EQ(events.size(), 12);
}

// The cases differ in several ways. SqlServer65, Oracle and Db2 leave a plain name bare and quote
// "Order Lines". SqlServer quotes every table name in CREATE but writes brackets after Alter
// table. Access brackets every name. Oracle writes no NOT NULL at all, both SQL Server dialects
// drop it from the primary-key column ID, and Db2 keeps it. The "Unique,Primary Key" index becomes
// an ALTER TABLE constraint, ix_name's Clustered description leaves no trace, and ix_lines keeps
// its Column_Name order.
INSTANTIATE_TEST_SUITE_P(
    Migration, Dialects,
    ::testing::Values(
        DialectCase{"SqlServer65", &cMigrate::GenerateSQLServer65Tables,
                    {R"(Create Table Orders(ID integer,Name varchar(50) NOT NULL))",
                     R"(Create Table "Order Lines"("Line No" integer NOT NULL,"Order ID" integer))",
                     R"(Alter table Orders ADD CONSTRAINT IX_# PRIMARY KEY (ID))",
                     R"(Create  INDEX IX_# on Orders(Name))",
                     R"(Create UNIQUE  INDEX IX_# on "Order Lines"("Order ID","Line No"))",
                     R"(Alter table "Order Lines" ADD CONSTRAINT FK_# FOREIGN KEY ("Order ID") References Orders(ID))"}},
        DialectCase{"SqlServer", &cMigrate::GenerateSQLServerTables,
                    {R"(Create Table "Orders"(ID int,Name varchar(50) NOT NULL))",
                     R"(Create Table "Order Lines"("Line No" int NOT NULL,"Order ID" int))",
                     R"(Alter table [Orders] ADD CONSTRAINT "IX_#" PRIMARY KEY (ID))",
                     R"(Create  INDEX "IX_#" on "Orders"(Name))",
                     R"(Create UNIQUE  INDEX "IX_#" on "Order Lines"("Order ID","Line No"))",
                     R"(Alter table "Order Lines" ADD CONSTRAINT "FK_#" FOREIGN KEY ("Order ID") References "Orders"(ID))"}},
        DialectCase{"Access", &cMigrate::GenerateAccessTables,
                    {R"(Create Table [Orders]([ID] LONG,[Name] TEXT(50) NOT NULL))",
                     R"(Create Table [Order Lines]([Line No] LONG NOT NULL,[Order ID] LONG))",
                     R"(Alter table [Orders] ADD CONSTRAINT "IX_#" PRIMARY KEY ([ID]))",
                     R"(Create  INDEX [IX_#] on [Orders]([Name]))",
                     R"(Create UNIQUE  INDEX [IX_#] on [Order Lines]([Order ID],[Line No]))",
                     R"(Alter table [Order Lines] ADD CONSTRAINT "FK_#" FOREIGN KEY ([Order ID]) References [Orders]([ID]))"}},
        DialectCase{"Oracle", &cMigrate::GenerateOracleTables,
                    {R"(Create Table Orders(ID NUMBER(10),Name VARCHAR2(50)))",
                     R"(Create Table "Order Lines"("Line No" NUMBER(10),"Order ID" NUMBER(10)))",
                     R"(Alter table Orders ADD CONSTRAINT IX_# PRIMARY KEY (ID))",
                     R"(Create  INDEX "IX_#" on Orders(Name))",
                     R"(Create UNIQUE  INDEX "IX_#" on "Order Lines"("Order ID","Line No"))",
                     R"(Alter table "Order Lines" ADD CONSTRAINT "FK_#" FOREIGN KEY ("Order ID") References Orders(ID))"}},
        DialectCase{"Db2", &cMigrate::GenerateDB2Tables,
                    {R"(Create Table Orders(ID INTEGER NOT NULL,Name VARCHAR(50) NOT NULL))",
                     R"(Create Table "Order Lines"("Line No" INTEGER NOT NULL,"Order ID" INTEGER))",
                     R"(Alter table Orders ADD CONSTRAINT IX_# PRIMARY KEY (ID))",
                     R"(Create  INDEX "IX_#" on Orders(Name))",
                     R"(Create UNIQUE  INDEX "IX_#" on "Order Lines"("Order ID","Line No"))",
                     R"(Alter table "Order Lines" ADD CONSTRAINT "FK_#" FOREIGN KEY ("Order ID") References Orders(ID))"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Each case feeds one raw name to TableName and ColumnName for one dialect and expects the same
// quoted text from both. Access wraps the name in brackets and doubles a closing bracket; the
// other dialects wrap it in double quotes and double any inner quote. An apostrophe, a non-ASCII
// letter or SQL punctuation makes a name quoted. For Db2, _plain_1 stays bare while 1st, which
// begins with a digit, is quoted.
TEST(MigrationNames, QuotingPerDialect) {
    using namespace ddl;
    // name is the raw input; table and column are the forms TableName and ColumnName must return
    // for that target.
    struct Case {
        Target target;
        QString name;
        QString table;
        QString column;
    } cases[] = {
        {Target::Access, QStringLiteral("a]b"), QStringLiteral("[a]]b]"), QStringLiteral("[a]]b]")},
        {Target::SqlServer, QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {Target::SqlServer65, QStringLiteral("O'Brien"), QStringLiteral("\"O'Brien\""), QStringLiteral("\"O'Brien\"")},
        {Target::SqlServer65, QStringLiteral("Bücher"), QStringLiteral("\"Bücher\""), QStringLiteral("\"Bücher\"")},
        {Target::Oracle, QStringLiteral("x); drop table t; --"), QStringLiteral("\"x); drop table t; --\""),
         QStringLiteral("\"x); drop table t; --\"")},
        {Target::Db2, QStringLiteral("_plain_1"), QStringLiteral("_plain_1"), QStringLiteral("_plain_1")},
        {Target::Db2, QStringLiteral("1st"), QStringLiteral("\"1st\""), QStringLiteral("\"1st\"")},
    };
    for (const Case& c : cases) {
        // The raw name is streamed into the failure message, so a failing case shows which input
        // produced it.
        EXPECT_EQ(TableName(c.target, c.name), c.table) << qPrintable(c.name);
        EXPECT_EQ(ColumnName(c.target, c.name), c.column) << qPrintable(c.name);
    }
    // ColumnList splits at commas, trims the blanks around each item and quotes each item on its
    // own: " b c" becomes [b c] and "d]" becomes [d]]]. Items are joined by a bare comma.
    EXPECT_EQ(ColumnList(Target::Access, QStringLiteral("a, b c,d]")), QStringLiteral("[a],[b c],[d]]]"));
    // For SqlServer65 the plain a stays bare, while Go" is quoted with its inner quote doubled,
    // giving "Go""".
    EXPECT_EQ(ColumnList(Target::SqlServer65, QStringLiteral("a,Go\"")), QStringLiteral("a,\"Go\"\"\""));
}

// A document name whose parts are quoted because one holds a dot is migrated under
// the name it had before the parts were quoted; quotes that make no parts stay.
TEST(MigrationNames, QuotedPartsOfADocumentNameAreJoined) {
    // Each document name paired with what JoinedName must give. Quoted parts lose their quotes and
    // keep the dot between them. A doubled quote inside a quoted part becomes one quote. say "hi",
    // the unclosed "open and "a"b form no dotted parts and come back unchanged.
    const struct {
        const char* document;
        const char* joined;
    } cases[] = {
        {R"("s.dot"."t.dot")", "s.dot.t.dot"}, {R"("s.dot.t.dot")", "s.dot.t.dot"}, {R"(a."t.x")", "a.t.x"},
        {R"("q""uo".t)", R"(q"uo.t)"},         {"a.t", "a.t"},                     {R"(say "hi")", R"(say "hi")"},
        {R"("open)", R"("open)"},              {R"("a"b)", R"("a"b)"},
    };
    // toStdString lets gtest print both sides readably, and the raw document string identifies the
    // failing case.
    for (const auto& c : cases) EXPECT_EQ(ddl::JoinedName(QString::fromUtf8(c.document)).toStdString(), c.joined) << c.document;
    // TableName joins before quoting: the two quoted parts become s.dot.t.dot, and SqlServer then
    // wraps the whole name in a single pair of quotes.
    EXPECT_EQ(ddl::TableName(ddl::Target::SqlServer, QStringLiteral("\"s.dot\".\"t.dot\"")), QStringLiteral("\"s.dot.t.dot\""));
    // The single quoted part is unwrapped first, so Access brackets the bare text rather than the
    // quotes.
    EXPECT_EQ(ddl::TableName(ddl::Target::Access, QStringLiteral("\"s.dot.t.dot\"")), QStringLiteral("[s.dot.t.dot]"));
}

// A document's column list read back by its table's column names: names with commas
// or blanks at either end stay whole, an expression stays whole with its commas, and
// the lists written by hand ("a, b", another case) still name their columns.
TEST(MigrationNames, ColumnListsAreReadByTheTablesColumnNames) {
    // list is the document's text, columns are the table's column names that SplitColumnList
    // matches against, and items is the expected result.
    const struct {
        const char* list;
        QStringList columns;
        const char* items;  // each item, "=" before an expression, joined by "|"
    } cases[] = {
        {"a,b", {u"a"_s, u"b"_s}, "a|b"},
        {"a,b", {u"a,b"_s, u"c"_s}, "a,b"},
        {"a,b,c", {u"a"_s, u"a,b"_s, u"c"_s}, "a,b|c"},
        {" lead,trail ", {u" lead"_s, u"trail "_s}, " lead|trail "},
        {"order, user", {u"order"_s, u"user"_s}, "order|user"},
        {"ID,name", {u"id"_s, u"Name"_s}, "id|Name"},
        {"lower(name),n", {u"name"_s, u"n"_s}, "=lower(name)|n"},
        {"COALESCE(n, 0),n", {u"n"_s}, "=COALESCE(n, 0)|n"},
        {"((r + 1))", {u"r"_s}, "=((r + 1))"},
        {"f(x, 'a,b'),a", {u"a"_s, u"x"_s}, "=f(x, 'a,b')|a"},
        {"a,,b", {u"a"_s, u"b"_s}, "a|b"},
        {" a , lower(b) ", {}, "a|=lower(b)"},
        {"", {u"a"_s}, ""},
    };
    // With columns {"a,b","c"}, the list "a,b" is a single item because the whole text is a column
    // name; with {"a","a,b","c"}, "a,b,c" gives a,b and c. Matching ignores case and returns the
    // table's spelling, so ID gives id. Commas inside parentheses or a quoted literal do not split
    // an expression. An empty item between two commas is dropped. With no columns, items are
    // trimmed and a call is still an expression. An empty list gives no items.
    for (const auto& c : cases) {
        QStringList items;
        for (const ddl::ListItem& item : ddl::SplitColumnList(QString::fromUtf8(c.list), c.columns))
            items << (item.expression ? QStringLiteral("=") : QString()) + item.text;
        EXPECT_EQ(items.join(QLatin1Char('|')).toStdString(), c.items) << c.list;
    }
}

// A name the dialect reserves is quoted like any other name that is not plain, in
// tables, columns and column lists alike; a word another dialect reserves stays bare.
TEST(MigrationNames, ReservedWordsPerDialect) {
    using namespace ddl;
    struct Case {
        // target selects the dialect's reserved words and quoting; name is the raw word.
        Target target;
        const char* name;
        const char* written;  // as a column, and as a table where the dialect does not quote every table
    } cases[] = {
        {Target::SqlServer65, "order", "\"order\""}, {Target::SqlServer65, "User", "\"User\""},
        {Target::SqlServer65, "key", "\"key\""},     {Target::SqlServer65, "date", "date"},
        {Target::SqlServer65, "orders", "orders"},   {Target::SqlServer65, "file", "\"file\""},
        {Target::SqlServer, "KEY", "\"KEY\""},       {Target::SqlServer, "percent", "\"percent\""},
        {Target::SqlServer, "date", "date"},         {Target::Oracle, "date", "\"date\""},
        {Target::Oracle, "user", "\"user\""},        {Target::Oracle, "Number", "\"Number\""},
        {Target::Oracle, "order", "\"order\""},      {Target::Oracle, "key", "key"},
        {Target::Db2, "order", "\"order\""},         {Target::Db2, "key", "\"key\""},
        {Target::Db2, "user", "\"user\""},           {Target::Db2, "date", "date"},
        {Target::Access, "order", "[order]"},        {Target::Access, "key", "[key]"},
    };
    // Each name is checked three ways: as a column; after " id , " in a column list, where the
    // result must be the plain id column, a comma and the same written form; and as a table.
    // "date" is reserved for Oracle but not for the SQL Server dialects or Db2, while "key" is
    // reserved for SqlServer and Db2 but not Oracle. Case does not matter, as User, KEY and Number
    // show.
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.name), written = QLatin1String(c.written);
        EXPECT_EQ(ColumnName(c.target, name), written) << c.name << " " << int(c.target);
        EXPECT_EQ(ColumnList(c.target, QStringLiteral(" id , ") + name), ColumnName(c.target, QStringLiteral("id")) + QLatin1Char(',') + written)
            << c.name << " " << int(c.target);
        // SqlServer's TableName quotes every table, as "Orders" in its CREATE TABLE case shows, so
        // a bare written form only holds for its columns.
        if (c.target != Target::SqlServer) {
            EXPECT_EQ(TableName(c.target, name), written) << c.name << " " << int(c.target);
        }
    }
}

// Fixture for the data-type map cases; MigrationTest supplies WriteDataTypeMap and
// UseShippedDataTypeMap.
struct MapDataType : MigrationTest {};

TEST_F(MapDataType, LengthsCaseAndMissingEntries) {
    // The map pairs each ACCESS element with the SQLSERVER element after it, and the Byte entry
    // has no SQLSERVER partner. LengthAllowed lets a length be appended and MaxLength caps it, so
    // Text with 10000 gives varchar(8000). Memo allows a length but has no MaxLength, and gets
    // none. Long's MaxLength x is not a number and yields an empty result.
    WriteDataTypeMap(QStringLiteral(R"(<MIGRATION><DATATYPES>
      <ACCESS>Text</ACCESS><SQLSERVER LengthAllowed="1" MaxLength="8000">varchar</SQLSERVER>
      <ACCESS>Memo</ACCESS><SQLSERVER LengthAllowed="1">text</SQLSERVER>
      <ACCESS>Long</ACCESS><SQLSERVER LengthAllowed="1" MaxLength="x">int</SQLSERVER>
      <ACCESS>Byte</ACCESS>
    </DATATYPES></MIGRATION>)"));
    cMigrate generator;
    // DataTypeMapLoaded must be true straight after construction, showing the map written above
    // was read; the assert stops the cases otherwise.
    ASSERT_TRUE(generator.DataTypeMapLoaded());
    struct Case {
        const char* type;
        const char* source;
        const char* target;
        const char* length;
        // expected is the full target text, or empty where the lookup must fail.
        const char* expected;
    } cases[] = {
        {"Text", "ACCESS", "SQLSERVER", "50", "varchar(50)"},
        {"Text", "ACCESS", "SQLSERVER", "10000", "varchar(8000)"},
        {"TEXT", "access", "sqlserver", "50", "varchar(50)"},   // case does not count
        {"Text", "ACCESS", "SQLSERVER", "0", "varchar"},
        {"Text", "ACCESS", "SQLSERVER", "", "varchar"},
        {"Memo", "ACCESS", "SQLSERVER", "50", "text"},           // length allowed, no MaxLength
        {"Long", "ACCESS", "SQLSERVER", "4", ""},                // MaxLength not a number
        {"Byte", "ACCESS", "SQLSERVER", "1", ""},                // target list too short
        {"Currency", "ACCESS", "SQLSERVER", "8", ""},            // no entry
        {"Text", "ORACLE", "SQLSERVER", "8", ""},                // source key not in the map
        {"Text ", "ACCESS", "SQLSERVER", "8", ""},               // whole text, no trimming
    };
    // MapDataType(type, source key, target key, length) returns the target type with any length
    // appended, or an empty string when no entry fits. Keys and type compare without regard to
    // case, but a trailing blank is not trimmed.
    for (const Case& c : cases)
        EXPECT_EQ(generator.MapDataType(QLatin1String(c.type), QLatin1String(c.source), QLatin1String(c.target), QLatin1String(c.length)),
                  QLatin1String(c.expected))
            << c.type << " " << c.length;
}

// The shipped map: every list as long as the others, and the common types of each
// product carried to every other one.
TEST_F(MapDataType, ShippedMap) {
    // UseShippedDataTypeMap installs the shipped map and returns its plain text, which the tag
    // count at the end reads.
    const QString plain = UseShippedDataTypeMap();
    cMigrate generator;
    ASSERT_TRUE(generator.DataTypeMapLoaded());
    struct Case {
        const char* type;
        const char* source;
        const char* target;
        const char* expected;
    } cases[] = {
        {"varchar", "SQLSERVER", "ORACLE", "VARCHAR2(40)"}, {"int", "SQLSERVER65", "IBMDB2", "INTEGER"},
        {"Text", "ACCESS", "SQLSERVER", "varchar(40)"},     {"Long Integer", "ACCESS", "ORACLE", "NUMBER(10)"},
        {"Memo", "ACCESS", "SQLSERVER65", "text"},          {"YesNo", "ACCESS", "SQLSERVER", "bit"},
        {"VARCHAR2", "ORACLE", "ACCESS", "TEXT(40)"},       {"NUMBER", "ORACLE", "SQLSERVER", "decimal"},
        {"TIMESTAMP", "IBMDB2", "SQLSERVER", "datetime"},   {"int4", "OTHERS", "SQLSERVER65", "int"},
        {"integer", "OTHERS", "ACCESS", "LONG"},            {"varchar", "OTHERS", "IBMDB2", "VARCHAR(40)"},
        {"bool", "OTHERS", "ORACLE", "NUMBER(1)"},          {"timestamp", "OTHERS", "SQLSERVER", "datetime"},
    };
    // Every case gets the length 40. varchar and Text take it; int, Memo, YesNo and NUMBER to
    // SQLSERVER ignore it; Long Integer keeps the precision written in its own target name,
    // NUMBER(10).
    for (const Case& c : cases)
        EXPECT_EQ(generator.MapDataType(QLatin1String(c.type), QLatin1String(c.source), QLatin1String(c.target), QStringLiteral("40")),
                  QLatin1String(c.expected))
            << c.type << " " << c.source << " -> " << c.target;
    // Counts each key's opening tags in the plain map text, both bare (<KEY>) and with attributes
    // (<KEY followed by a blank).
    QMap<QString, int> counts;
    for (const char* key : {"ACCESS", "SQLSERVER", "SQLSERVER65", "ORACLE", "IBMDB2", "OTHERS"})
        counts[QLatin1String(key)] = int(plain.count(QStringLiteral("<%1>").arg(QLatin1String(key))) +
                                         plain.count(QStringLiteral("<%1 ").arg(QLatin1String(key))));
    // Every count must equal the first entry of the QMap, which orders by key and so starts with
    // ACCESS; each key therefore has as many entries as ACCESS.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) EXPECT_EQ(it.value(), counts.first()) << qPrintable(it.key());
}

// Every type a source key names finds the row of its own family: what each dialect
// gets for it, for every OTHERS entry of the shipped map and the source names of the
// other keys that share a row's target names.
TEST_F(MapDataType, ShippedMapRowPerSourceType) {
    // The shipped map's plain text is needed again for the coverage check after the cases.
    const QString plain = UseShippedDataTypeMap();
    cMigrate generator;
    ASSERT_TRUE(generator.DataTypeMapLoaded());
    // One source type and, for each of the five targets, the name MapDataType must return. The
    // OTHERS rows come first, then rows for other keys.
    struct Case {
        const char* source;
        const char* type;
        const char* access;
        const char* sqlServer;
        const char* sqlServer65;
        const char* oracle;
        const char* db2;
    } cases[] = {
        {"OTHERS", "varchar", "TEXT", "varchar", "varchar", "VARCHAR2", "VARCHAR"},
        {"OTHERS", "character varying", "TEXT", "varchar", "varchar", "VARCHAR2", "VARCHAR"},
        {"OTHERS", "char", "TEXT", "char", "char", "CHAR", "CHAR"},
        {"OTHERS", "character", "TEXT", "char", "char", "CHAR", "CHAR"},
        {"OTHERS", "bpchar", "TEXT", "char", "char", "CHAR", "CHAR"},
        {"OTHERS", "nvarchar", "TEXT", "nvarchar", "varchar", "NVARCHAR2", "VARGRAPHIC"},
        {"OTHERS", "wvarchar", "TEXT", "nvarchar", "varchar", "NVARCHAR2", "VARGRAPHIC"},
        {"OTHERS", "nchar", "TEXT", "nchar", "char", "NCHAR", "GRAPHIC"},
        {"OTHERS", "text", "MEMO", "text", "text", "CLOB", "CLOB"},
        {"OTHERS", "longvarchar", "MEMO", "text", "text", "CLOB", "CLOB"},
        {"OTHERS", "json", "MEMO", "text", "text", "CLOB", "CLOB"},
        {"OTHERS", "ntext", "MEMO", "ntext", "text", "NCLOB", "DBCLOB"},
        {"OTHERS", "wlongvarchar", "MEMO", "ntext", "text", "NCLOB", "DBCLOB"},
        {"OTHERS", "sql_variant", "MEMO", "sql_variant", "text", "CLOB", "CLOB"},
        {"OTHERS", "integer", "LONG", "int", "int", "NUMBER(10)", "INTEGER"},
        {"OTHERS", "int", "LONG", "int", "int", "NUMBER(10)", "INTEGER"},
        {"OTHERS", "int4", "LONG", "int", "int", "NUMBER(10)", "INTEGER"},
        {"OTHERS", "smallint", "SHORT", "smallint", "smallint", "NUMBER(5)", "SMALLINT"},
        {"OTHERS", "int2", "SHORT", "smallint", "smallint", "NUMBER(5)", "SMALLINT"},
        {"OTHERS", "tinyint", "BYTE", "tinyint", "tinyint", "NUMBER(3)", "SMALLINT"},
        {"OTHERS", "bigint", "DECIMAL", "bigint", "numeric(19)", "NUMBER(19)", "BIGINT"},
        {"OTHERS", "int8", "DECIMAL", "bigint", "numeric(19)", "NUMBER(19)", "BIGINT"},
        {"OTHERS", "bit", "YESNO", "bit", "bit", "NUMBER(1)", "SMALLINT"},
        {"OTHERS", "bool", "YESNO", "bit", "bit", "NUMBER(1)", "SMALLINT"},
        {"OTHERS", "boolean", "YESNO", "bit", "bit", "NUMBER(1)", "SMALLINT"},
        {"OTHERS", "float", "DOUBLE", "float", "float", "FLOAT", "DOUBLE"},
        {"OTHERS", "float8", "DOUBLE", "float", "float", "FLOAT", "DOUBLE"},
        {"OTHERS", "double precision", "DOUBLE", "float", "float", "FLOAT", "DOUBLE"},
        {"OTHERS", "double", "DOUBLE", "float", "float", "FLOAT", "DOUBLE"},
        {"OTHERS", "real", "SINGLE", "real", "real", "FLOAT", "REAL"},
        {"OTHERS", "float4", "SINGLE", "real", "real", "FLOAT", "REAL"},
        {"OTHERS", "decimal", "DECIMAL", "decimal", "decimal", "NUMBER", "DECIMAL"},
        {"OTHERS", "numeric", "DECIMAL", "numeric", "numeric", "NUMBER", "DECIMAL"},
        {"OTHERS", "money", "CURRENCY", "money", "money", "NUMBER(19,4)", "DECIMAL(19,4)"},
        {"OTHERS", "smallmoney", "CURRENCY", "smallmoney", "smallmoney", "NUMBER(10,4)", "DECIMAL(10,4)"},
        {"OTHERS", "timestamp", "DATETIME", "datetime", "datetime", "DATE", "TIMESTAMP"},
        {"OTHERS", "timestamptz", "DATETIME", "datetime", "datetime", "DATE", "TIMESTAMP"},
        {"OTHERS", "timestamp without time zone", "DATETIME", "datetime", "datetime", "DATE", "TIMESTAMP"},
        {"OTHERS", "datetime", "DATETIME", "datetime", "datetime", "DATE", "TIMESTAMP"},
        {"OTHERS", "smalldatetime", "DATETIME", "smalldatetime", "smalldatetime", "DATE", "TIMESTAMP"},
        {"OTHERS", "date", "DATETIME", "datetime", "datetime", "DATE", "DATE"},
        {"OTHERS", "time", "DATETIME", "datetime", "datetime", "DATE", "TIME"},
        {"OTHERS", "timetz", "DATETIME", "datetime", "datetime", "DATE", "TIME"},
        {"OTHERS", "binary", "BINARY", "binary", "binary", "RAW", "BLOB"},
        {"OTHERS", "varbinary", "VARBINARY", "varbinary", "varbinary", "RAW", "BLOB"},
        {"OTHERS", "blob", "LONGBINARY", "image", "image", "BLOB", "BLOB"},
        {"OTHERS", "bytea", "LONGBINARY", "image", "image", "BLOB", "BLOB"},
        {"OTHERS", "longvarbinary", "LONGBINARY", "image", "image", "BLOB", "BLOB"},
        {"OTHERS", "uuid", "GUID", "uniqueidentifier", "char(36)", "RAW(16)", "CHAR(36)"},
        {"OTHERS", "rowversion", "BINARY(8)", "timestamp", "timestamp", "RAW(8)", "CHAR(8) FOR BIT DATA"},
        {"OTHERS", "name", "TEXT(128)", "sysname", "sysname", "VARCHAR2(128)", "VARCHAR(128)"},
        // Names of the other products whose rows share target names with another row.
        {"ACCESS", "Decimal", "DECIMAL", "decimal", "decimal", "NUMBER", "DECIMAL"},
        {"ACCESS", "Double", "DOUBLE", "float", "float", "FLOAT", "DOUBLE"},
        {"ACCESS", "Currency", "CURRENCY", "money", "money", "NUMBER(19,4)", "DECIMAL(19,4)"},
        {"SQLSERVER", "datetime", "DATETIME", "datetime", "datetime", "DATE", "TIMESTAMP"},
        {"SQLSERVER", "smalldatetime", "DATETIME", "smalldatetime", "smalldatetime", "DATE", "TIMESTAMP"},
        {"SQLSERVER", "smallmoney", "CURRENCY", "smallmoney", "smallmoney", "NUMBER(10,4)", "DECIMAL(10,4)"},
        {"SQLSERVER", "timestamp", "BINARY(8)", "timestamp", "timestamp", "RAW(8)", "CHAR(8) FOR BIT DATA"},
        {"ORACLE", "NUMBER", "DECIMAL", "decimal", "decimal", "NUMBER", "DECIMAL"},
        {"ORACLE", "DATE", "DATETIME", "datetime", "datetime", "DATE", "TIMESTAMP"},
        {"ORACLE", "FLOAT", "DOUBLE", "float", "float", "FLOAT", "DOUBLE"},
        {"IBMDB2", "BLOB", "LONGBINARY", "image", "image", "BLOB", "BLOB"},
        {"IBMDB2", "SMALLINT", "SHORT", "smallint", "smallint", "NUMBER(5)", "SMALLINT"},
        {"IBMDB2", "DATE", "DATETIME", "datetime", "datetime", "DATE", "DATE"},
    };
    // Upper-cased OTHERS types seen in the cases; the check after the loop requires every OTHERS
    // entry of the map to be here.
    QSet<QString> covered;
    for (const Case& c : cases) {
        const QString type = QLatin1String(c.type), source = QLatin1String(c.source);
        // Stored in upper case because the map lookup ignores case, so Int and int count as one
        // entry.
        if (source == QLatin1String("OTHERS")) covered.insert(type.toUpper());
        // Parallel arrays: expected[t] is what MapDataType must give for targets[t].
        const char* const expected[] = {c.access, c.sqlServer, c.sqlServer65, c.oracle, c.db2};
        const char* const targets[] = {"ACCESS", "SQLSERVER", "SQLSERVER65", "ORACLE", "IBMDB2"};
        // Called without a length, so types that take one come back bare (VARCHAR2, TEXT), while
        // target names that carry their own precision keep it (NUMBER(10), DECIMAL(19,4)).
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(generator.MapDataType(type, source, QLatin1String(targets[t])), QString::fromLatin1(expected[t]))
                << c.type << " " << c.source << " -> " << targets[t];
    }
    // The table covers every OTHERS entry of the shipped map.
    static const QRegularExpression others(QStringLiteral("<OTHERS>([^<]*)</OTHERS>"));
    // The pattern captures the text of each OTHERS element that has no attributes; a type found
    // there without a case in the table fails with "has no case".
    for (auto it = others.globalMatch(plain); it.hasNext();) {
        const QString type = it.next().captured(1);
        EXPECT_TRUE(covered.contains(type.toUpper())) << qPrintable(type) << " has no case";
    }
}

// Precision and scale for the exact numeric types that take them, where the column
// has a scale; lengths as before everywhere else. What the target's type cannot hold
// is cut and named: a length to the type's largest, a precision to its largest with
// the scale giving way to the integer digits, a scale to the precision.
TEST_F(MapDataType, PrecisionAndScale) {
    // The cases rely on the shipped map's rows for numeric, decimal, money, varchar, char, text
    // and integer under OTHERS.
    UseShippedDataTypeMap();
    cMigrate shipped;
    // narrowed is the expected report of what was cut, and is empty when every value fit.
    struct Case {
        const char* type;
        const char* target;
        const char* length;
        const char* scale;
        const char* expected;
        const char* narrowed;
    } cases[] = {
        {"numeric", "SQLSERVER", "8", "2", "numeric(8,2)", ""},   {"numeric", "SQLSERVER65", "8", "2", "numeric(8,2)", ""},
        {"numeric", "ORACLE", "8", "2", "NUMBER(8,2)", ""},      {"numeric", "IBMDB2", "8", "2", "DECIMAL(8,2)", ""},
        {"numeric", "ACCESS", "8", "2", "DECIMAL(8,2)", ""},     {"decimal", "SQLSERVER", "12", "0", "decimal(12,0)", ""},
        {"numeric", "SQLSERVER", "8", "", "numeric", ""},         // no scale: as before
        {"numeric", "SQLSERVER", "", "2", "numeric", ""},         // no precision
        {"numeric", "IBMDB2", "31", "31", "DECIMAL(31,31)", ""},  // at the type's largest
        // Precision capped at the type's largest; the integer digits stay.
        {"numeric", "IBMDB2", "40", "35", "DECIMAL(31,26)", "precision 40 became 31 and scale 35 became 26"},
        {"numeric", "ORACLE", "40", "35", "NUMBER(38,33)", "precision 40 became 38 and scale 35 became 33"},
        {"numeric", "IBMDB2", "33", "2", "DECIMAL(31,0)", "precision 33 became 31 and scale 2 became 0"},
        {"numeric", "SQLSERVER", "60", "4", "numeric(38,0)", "precision 60 became 38 and scale 4 became 0"},
        {"numeric", "SQLSERVER65", "30", "0", "numeric(28,0)", "precision 30 became 28"},
        {"numeric", "SQLSERVER", "8", "9", "numeric(8,8)", "scale 9 became 8"},  // the scale at the precision
        {"numeric", "ORACLE", "8", "x", "NUMBER", ""},            // a scale that is not a number counts as none
        {"money", "ORACLE", "19", "4", "NUMBER(19,4)", ""},       // fixed types keep their own
        {"varchar", "SQLSERVER", "20", "2", "varchar(20)", ""},   // lengths as before
        {"varchar", "SQLSERVER65", "255", "", "varchar(255)", ""},
        {"varchar", "SQLSERVER65", "500", "", "varchar(255)", "length 500 became 255"},
        {"char", "IBMDB2", "300", "", "CHAR(254)", "length 300 became 254"},
        {"text", "SQLSERVER65", "100000", "", "text", ""},        // a type without a length holds it
        {"integer", "SQLSERVER", "10", "0", "int", ""},
    };
    // Worked cuts. IBMDB2 with 40,35: the largest precision is 31 and the 40 - 35 = 5 integer
    // digits stay, so the scale becomes 31 - 5 = 26. Oracle's largest is 38, giving 38 - 5 = 33.
    // IBMDB2 with 33,2: 31 integer digits fill the precision, so the scale is 0. SQLSERVER with
    // 60,4: the 56 integer digits exceed 38, giving 38,0. A scale above the precision, as in 8,9,
    // drops to 8.
    for (const Case& c : cases) {
        // Preset so the cases show that the call always writes the report, clearing it to empty
        // when nothing was cut.
        QString narrowed = QStringLiteral("not set");
        // The six-argument form takes the scale and a pointer that receives the report. A scale
        // that is not a number counts as none, and a missing precision leaves the bare name.
        EXPECT_EQ(shipped.MapDataType(QLatin1String(c.type), QStringLiteral("OTHERS"), QLatin1String(c.target), QLatin1String(c.length),
                                      QLatin1String(c.scale), &narrowed),
                  QLatin1String(c.expected))
            << c.type << " " << c.target << " " << c.length << "," << c.scale;
        EXPECT_EQ(narrowed, QLatin1String(c.narrowed)) << c.type << " " << c.target << " " << c.length << "," << c.scale;
    }
}

// Fixture for cases that drive whole generators over small documents.
struct Generator : MigrationTest {};

// A COLUMN with a Scale gets precision and scale in every dialect's CREATE TABLE.
TEST_F(Generator, ScaleInCreateTable) {
    UseShippedDataTypeMap();
    // amount has a Scale and gets precision and scale. whole has none and, though written NUMERIC,
    // maps like numeric and comes out bare.
    const QString structure = QStringLiteral(
        "<DATABASE Name=\"d\"><TABLE Name=\"prices\" Migrate=\"1\">"
        "<COLUMN Name=\"amount\" Datatype=\"numeric\" Length=\"8\" Scale=\"2\" Null_Allowed=\"True\" Primary_Key=\"\"/>"
        "<COLUMN Name=\"whole\" Datatype=\"NUMERIC\" Length=\"8\" Null_Allowed=\"True\" Primary_Key=\"\"/>"
        "</TABLE></DATABASE>");
    struct Case {
        GeneratorFn generate;
        const char* statement;
    } cases[] = {
        {&cMigrate::GenerateSQLServer65Tables, "Create Table prices(amount numeric(8,2),whole numeric)"},
        {&cMigrate::GenerateSQLServerTables, "Create Table \"prices\"(amount numeric(8,2),whole numeric)"},
        {&cMigrate::GenerateAccessTables, "Create Table [prices]([amount] DECIMAL(8,2),[whole] DECIMAL)"},
        {&cMigrate::GenerateOracleTables, "Create Table prices(amount NUMBER(8,2),whole NUMBER)"},
        {&cMigrate::GenerateDB2Tables, "Create Table prices(amount DECIMAL(8,2),whole DECIMAL)"},
    };
    // One target file serves all five generators, since with immediate execution off each one only
    // writes its script.
    testdb::SqliteFile target;
    for (const Case& c : cases) {
        // A new generator per dialect, so AllQueries holds only that dialect's single CREATE
        // TABLE.
        cMigrate generator;
        generator.SetConnectionString(target.connectionString());
        generator.SetDBXMLContent(structure);
        generator.ExecuteImmediately(false);
        (generator.*c.generate)(QStringLiteral("OTHERS"));
        EXPECT_EQ(Statements(generator.AllQueries()), QStringList{QLatin1String(c.statement)});
    }
}

// Referential actions: written where the dialect's statement takes them; a rule it
// cannot express leaves the key as it was and is reported with the key's name.
TEST_F(Generator, ReferentialActionsPerDialect) {
    // Table c is unmarked, so the four marked foreign keys are the only statements. Their rules
    // are: CASCADE for both; NO ACTION with a lower-case set null; RESTRICT for both; and SET
    // DEFAULT with a delete rule of 1.
    const QString structure = QStringLiteral(
        "<DATABASE Name=\"d\"><TABLE Name=\"c\" Migrate=\"0\">"
        "<FOREIGNKEY Name=\"fk_cascade\" RelatedColumn=\"a\" PrimaryKeyTable=\"p\" ForeignKeyTable=\"c\" UpdateRule=\"CASCADE\" DeleteRule=\"CASCADE\" PrimaryKeyColumn=\"id\" Migrate=\"1\"/>"
        "<FOREIGNKEY Name=\"fk_null\" RelatedColumn=\"a\" PrimaryKeyTable=\"p\" ForeignKeyTable=\"c\" UpdateRule=\"NO ACTION\" DeleteRule=\"set null\" PrimaryKeyColumn=\"id\" Migrate=\"1\"/>"
        "<FOREIGNKEY Name=\"fk_restrict\" RelatedColumn=\"a\" PrimaryKeyTable=\"p\" ForeignKeyTable=\"c\" UpdateRule=\"RESTRICT\" DeleteRule=\"RESTRICT\" PrimaryKeyColumn=\"id\" Migrate=\"1\"/>"
        "<FOREIGNKEY Name=\"fk_default\" RelatedColumn=\"a\" PrimaryKeyTable=\"p\" ForeignKeyTable=\"c\" UpdateRule=\"SET DEFAULT\" DeleteRule=\"1\" PrimaryKeyColumn=\"id\" Migrate=\"1\"/>"
        "</TABLE></DATABASE>");
    // SqlServer65 writes no actions and reports each one it drops, joining both of fk_cascade's
    // rules with "and". SqlServer and Access write only CASCADE. Oracle and Db2 write ON DELETE
    // but not ON UPDATE CASCADE, and only Db2 writes RESTRICT. NO ACTION, RESTRICT and the delete
    // rule 1 appear in no report, and set null is written in upper case.
    struct Case {
        const char* name;
        GeneratorFn generate;
        std::vector<const char*> statements;
        // Each entry is key name|rules left out|target key, in the order reported.
        std::vector<const char*> notCarried;
    } cases[] = {
        {"SqlServer65", &cMigrate::GenerateSQLServer65Tables,
         {"Alter table c ADD CONSTRAINT FK_# FOREIGN KEY (a) References p(id)",
          "Alter table c ADD CONSTRAINT FK_# FOREIGN KEY (a) References p(id)",
          "Alter table c ADD CONSTRAINT FK_# FOREIGN KEY (a) References p(id)",
          "Alter table c ADD CONSTRAINT FK_# FOREIGN KEY (a) References p(id)"},
         {"fk_cascade|ON UPDATE CASCADE and ON DELETE CASCADE|SQLSERVER65", "fk_null|ON DELETE SET NULL|SQLSERVER65",
          "fk_default|ON UPDATE SET DEFAULT|SQLSERVER65"}},
        {"SqlServer", &cMigrate::GenerateSQLServerTables,
         {"Alter table \"c\" ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References \"p\"(id) ON UPDATE CASCADE ON DELETE CASCADE",
          "Alter table \"c\" ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References \"p\"(id)",
          "Alter table \"c\" ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References \"p\"(id)",
          "Alter table \"c\" ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References \"p\"(id)"},
         {"fk_null|ON DELETE SET NULL|SQLSERVER", "fk_default|ON UPDATE SET DEFAULT|SQLSERVER"}},
        {"Access", &cMigrate::GenerateAccessTables,
         {"Alter table [c] ADD CONSTRAINT \"FK_#\" FOREIGN KEY ([a]) References [p]([id]) ON UPDATE CASCADE ON DELETE CASCADE",
          "Alter table [c] ADD CONSTRAINT \"FK_#\" FOREIGN KEY ([a]) References [p]([id])",
          "Alter table [c] ADD CONSTRAINT \"FK_#\" FOREIGN KEY ([a]) References [p]([id])",
          "Alter table [c] ADD CONSTRAINT \"FK_#\" FOREIGN KEY ([a]) References [p]([id])"},
         {"fk_null|ON DELETE SET NULL|ACCESS", "fk_default|ON UPDATE SET DEFAULT|ACCESS"}},
        {"Oracle", &cMigrate::GenerateOracleTables,
         {"Alter table c ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id) ON DELETE CASCADE",
          "Alter table c ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id) ON DELETE SET NULL",
          "Alter table c ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id)",
          "Alter table c ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id)"},
         {"fk_cascade|ON UPDATE CASCADE|ORACLE", "fk_default|ON UPDATE SET DEFAULT|ORACLE"}},
        {"Db2", &cMigrate::GenerateDB2Tables,
         {"Alter table c ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id) ON DELETE CASCADE",
          "Alter table c ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id) ON DELETE SET NULL",
          "Alter table c ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id) ON UPDATE RESTRICT ON DELETE RESTRICT",
          "Alter table c ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id)"},
         {"fk_cascade|ON UPDATE CASCADE|IBMDB2", "fk_default|ON UPDATE SET DEFAULT|IBMDB2"}},
    };
    testdb::SqliteFile target;
    for (const Case& c : cases) {
        cMigrate generator;
        QStringList notCarried, queries;
        // The callback receives the key name, the rules left out, the target key and the statement
        // written for that key.
        generator.MigrationRuleNotCarried = [&](const QString& name, const QString& rules, const QString& targetDB, const QString& query) {
            notCarried << name + QLatin1Char('|') + rules + QLatin1Char('|') + targetDB;
            queries << query;
        };
        generator.SetConnectionString(target.connectionString());
        generator.SetDBXMLContent(structure);
        generator.ExecuteImmediately(false);
        (generator.*c.generate)(QStringLiteral("OTHERS"));
        QStringList expectedStatements, expectedNotCarried;
        for (const char* statement : c.statements) expectedStatements << QLatin1String(statement);
        for (const char* entry : c.notCarried) expectedNotCarried << QLatin1String(entry);
        EXPECT_EQ(Statements(generator.AllQueries()), expectedStatements) << c.name;
        EXPECT_EQ(notCarried, expectedNotCarried) << c.name;
        // Each reported statement must appear in the script followed by the separator, so the
        // query handed to the callback is the one actually written, without the rules it left out.
        for (const QString& query : queries) EXPECT_TRUE(generator.AllQueries().contains(query + cMigrate::Separator())) << c.name;
    }
}

// What an index or key of the source says beyond its columns: written where the
// dialect's statement takes it (DESC, Oracle's DEFERRABLE); otherwise the index is
// made with its key columns over the whole table, the key without it, and what was
// left out is reported with the object's name (an index that only descends loses
// nothing without DESC).
TEST_F(Generator, IndexAndKeyFactsPerDialect) {
    // The table is unmarked, so only its five marked indexes and one foreign key produce
    // statements. ix_part is partial, ix_cover has one descending column and one included column,
    // ix_gin names an access method, ix_plain has nothing extra, ix_down descends on every column,
    // and fk_late is deferrable.
    const QString structure = QStringLiteral(
        "<DATABASE Name=\"d\"><TABLE Name=\"t\" Migrate=\"0\">"
        "<INDEX Name=\"ix_part\" Column_Name=\"a\" Description=\"Unique\" Table_Name=\"t\" Migrate=\"1\" Where=\"b > 0\"/>"
        "<INDEX Name=\"ix_cover\" Column_Name=\"a,b\" Description=\"\" Table_Name=\"t\" Migrate=\"1\" Descending=\"a\" Include=\"c\"/>"
        "<INDEX Name=\"ix_gin\" Column_Name=\"d\" Description=\"\" Table_Name=\"t\" Migrate=\"1\" Method=\"gin\"/>"
        "<INDEX Name=\"ix_plain\" Column_Name=\"b\" Description=\"\" Table_Name=\"t\" Migrate=\"1\"/>"
        "<INDEX Name=\"ix_down\" Column_Name=\"b,a\" Description=\"\" Table_Name=\"t\" Migrate=\"1\" Descending=\"b,a\"/>"
        "<FOREIGNKEY Name=\"fk_late\" RelatedColumn=\"a\" PrimaryKeyTable=\"p\" ForeignKeyTable=\"t\" UpdateRule=\"NO ACTION\" "
        "DeleteRule=\"CASCADE\" PrimaryKeyColumn=\"id\" Migrate=\"1\" Deferrable=\"INITIALLY DEFERRED\"/>"
        "</TABLE></DATABASE>");
    // SqlServer65 writes no DESC and reports ix_cover's a DESC, but not ix_down, whose columns all
    // descend. Oracle and Db2 write DESC after each descending column. The WHERE, INCLUDE and
    // USING parts are reported by all three, and the unique index then covers the whole table.
    // Only Oracle writes DEFERRABLE after its ON DELETE, and Db2 reports it.
    struct Case {
        const char* name;
        GeneratorFn generate;
        std::vector<const char*> statements;
        std::vector<const char*> notCarried;
    } cases[] = {
        {"SqlServer65", &cMigrate::GenerateSQLServer65Tables,
         {"Create UNIQUE  INDEX IX_# on t(a)", "Create  INDEX IX_# on t(a,b)", "Create  INDEX IX_# on t(d)",
          "Create  INDEX IX_# on t(b)", "Create  INDEX IX_# on t(b,a)",
          "Alter table t ADD CONSTRAINT FK_# FOREIGN KEY (a) References p(id)"},
         {"ix_part|WHERE b > 0|SQLSERVER65", "ix_cover|a DESC and INCLUDE (c)|SQLSERVER65", "ix_gin|USING gin|SQLSERVER65",
          "fk_late|ON DELETE CASCADE and DEFERRABLE INITIALLY DEFERRED|SQLSERVER65"}},
        {"Oracle", &cMigrate::GenerateOracleTables,
         {"Create UNIQUE  INDEX \"IX_#\" on t(a)", "Create  INDEX \"IX_#\" on t(a DESC,b)", "Create  INDEX \"IX_#\" on t(d)",
          "Create  INDEX \"IX_#\" on t(b)", "Create  INDEX \"IX_#\" on t(b DESC,a DESC)",
          "Alter table t ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED"},
         {"ix_part|WHERE b > 0|ORACLE", "ix_cover|INCLUDE (c)|ORACLE", "ix_gin|USING gin|ORACLE"}},
        {"Db2", &cMigrate::GenerateDB2Tables,
         {"Create UNIQUE  INDEX \"IX_#\" on t(a)", "Create  INDEX \"IX_#\" on t(a DESC,b)", "Create  INDEX \"IX_#\" on t(d)",
          "Create  INDEX \"IX_#\" on t(b)", "Create  INDEX \"IX_#\" on t(b DESC,a DESC)",
          "Alter table t ADD CONSTRAINT \"FK_#\" FOREIGN KEY (a) References p(id) ON DELETE CASCADE"},
         {"ix_part|WHERE b > 0|IBMDB2", "ix_cover|INCLUDE (c)|IBMDB2", "ix_gin|USING gin|IBMDB2",
          "fk_late|DEFERRABLE INITIALLY DEFERRED|IBMDB2"}},
    };
    testdb::SqliteFile target;
    for (const Case& c : cases) {
        // Labels every failure inside the loop with the dialect name.
        SCOPED_TRACE(c.name);
        cMigrate generator;
        QStringList notCarried;
        // The query argument is ignored here; the referential-actions case checks it.
        generator.MigrationRuleNotCarried = [&](const QString& name, const QString& rules, const QString& targetDB, const QString&) {
            notCarried << name + QLatin1Char('|') + rules + QLatin1Char('|') + targetDB;
        };
        generator.SetConnectionString(target.connectionString());
        generator.SetDBXMLContent(structure);
        generator.ExecuteImmediately(false);
        (generator.*c.generate)(QStringLiteral("OTHERS"));
        QStringList expectedStatements, expectedNotCarried;
        for (const char* statement : c.statements) expectedStatements << QLatin1String(statement);
        for (const char* entry : c.notCarried) expectedNotCarried << QLatin1String(entry);
        EXPECT_EQ(Statements(generator.AllQueries()), expectedStatements);
        EXPECT_EQ(notCarried, expectedNotCarried);
    }
}

// A damaged map: every column is reported with its table and column, and the
// statements are still built (and rejected by the target), nothing crashes.
TEST_F(Generator, DamagedMapReportsEveryColumn) {
    // The map file is overwritten with text that is not a map, so the generator built next finds
    // none.
    testsupport::WriteFile(AppPath() + QStringLiteral("/DataTypes.mxd"), QStringLiteral("not a cipher text"));
    testdb::SqliteFile targetDb;
    cMigrate generator;
    EXPECT_FALSE(generator.DataTypeMapLoaded());
    QStringList reported;
    // The callback's arguments arrive as description, source key, target key, type and object; the
    // record puts the object first.
    generator.MigrationDataTypeError = [&](const QString& description, const QString& source, const QString& target,
                                           const QString& type, const QString& object) {
        reported << QStringList{object, description, source, target, type}.join(QLatin1Char('|'));
    };
    generator.SetConnectionString(targetDb.connectionString());
    generator.SetDBXMLContent(QString::fromUtf8(kShop));
    generator.ExecuteImmediately(false);
    // With no map, every column's type lookup fails, and the generator still goes on to build the
    // statements.
    generator.GenerateSQLServer65Tables(QStringLiteral("OTHERS"));
    // One report per column of the two marked tables, in document order, each object written as
    // table.column. Skipped's column x is not reported because its table is unmarked.
    EXPECT_EQ(reported, (QStringList{QStringLiteral("Orders.ID|Datatype couldnot be matched|OTHERS|SQLSERVER65|integer"),
                                     QStringLiteral("Orders.Name|Datatype couldnot be matched|OTHERS|SQLSERVER65|VARCHAR"),
                                     QStringLiteral("Order Lines.Line No|Datatype couldnot be matched|OTHERS|SQLSERVER65|integer"),
                                     QStringLiteral("Order Lines.Order ID|Datatype couldnot be matched|OTHERS|SQLSERVER65|integer")}));
}

// A target that refuses the connection: the generators that stop say so once and
// generate nothing; Oracle and DB2 go on and report every statement.
TEST_F(Generator, RefusedConnection) {
    // Points at a file in a directory that does not exist, with NoCreat=1 asking the driver not to
    // create it. The password in the string lets the case check that the reported string hides it.
    const QString missing = QStringLiteral("Driver=SQLite3;Database=/nonexistent/morvalex/none.db;NoCreat=1;PWD=secret");
    struct Case {
        GeneratorFn generate;
        // errors counts calls to MigrationError; notifications counts progress events.
        int errors;
        int notifications;
    } cases[] = {{&cMigrate::GenerateAccessTables, 1, 0},
                 {&cMigrate::GenerateSQLServerTables, 1, 0},
                 {&cMigrate::GenerateSQLServer65Tables, 1, 0},
                 {&cMigrate::GenerateOracleTables, 1 + 6, 12},
                 {&cMigrate::GenerateDB2Tables, 1 + 6, 12}};
    // Access and both SQL Server generators stop after the single connection error and send no
    // progress. Oracle and DB2 report the connection plus one error for each of the six objects,
    // along with the twelve progress events seen for the shop.
    for (const Case& c : cases) {
        cMigrate generator;
        QStringList failures;
        int notifications = 0;
        generator.MigrationError = [&](qint32, const QString& description, const QString& object, const QString& query) {
            failures << object + QLatin1Char('|') + description + QLatin1Char('|') + query;
        };
        generator.WhileMigrating = [&](auto&&...) { ++notifications; };
        generator.SetConnectionString(missing);
        generator.SetDBXMLContent(QString::fromUtf8(kShop));
        // Immediate execution is on, so the generators need the connection that is refused.
        generator.ExecuteImmediately(true);
        // Every generator returns false here, whether it stopped or went on.
        EXPECT_FALSE((generator.*c.generate)(QStringLiteral("OTHERS")));
        // ASSERT rather than EXPECT, so failures.first() below never reads an empty list.
        ASSERT_EQ(failures.size(), c.errors);
        EXPECT_EQ(notifications, c.notifications);
        // The first failure names the object Connection and carries, as its query, the connection
        // string with the password replaced by asterisks.
        EXPECT_EQ(failures.first(),
                  QStringLiteral("Connection|Error connecting to database check whether your server is active|"
                                 "Driver=SQLite3;Database=/nonexistent/morvalex/none.db;NoCreat=1;PWD=****"));
    }
}

// Nothing marked: no statement, no notification. Marks count as numbers.
TEST_F(Generator, OnlyMarkedObjects) {
    testdb::SqliteFile target;
    cMigrate generator;
    int notifications = 0;
    generator.WhileMigrating = [&](auto&&...) { ++notifications; };
    generator.SetConnectionString(target.connectionString());
    QString unmarked = QString::fromUtf8(kShop);
    // Turning every Migrate="1" into "0" unmarks both tables, the indexes and the foreign key;
    // Skipped was already unmarked.
    unmarked.replace(QStringLiteral("Migrate=\"1\""), QStringLiteral("Migrate=\"0\""));
    generator.SetDBXMLContent(unmarked);
    generator.ExecuteImmediately(true);
    // With nothing marked the generator still returns true, writes an empty script and sends no
    // progress event.
    EXPECT_TRUE(generator.GenerateSQLServer65Tables(QStringLiteral("OTHERS")));
    EXPECT_EQ(generator.AllQueries(), QString());
    EXPECT_EQ(notifications, 0);

    // A second generator, so the script checked below holds only its own statements.
    cMigrate second;
    QString one = unmarked;
    // Skipped's mark becomes " 1.0", with a leading blank and a fraction; it still counts as
    // marked, while everything else stays at 0.
    one.replace(QStringLiteral("<TABLE Name=\"Skipped\" Migrate=\"0\">"), QStringLiteral("<TABLE Name=\"Skipped\" Migrate=\" 1.0\">"));
    second.SetConnectionString(target.connectionString());
    second.SetDBXMLContent(one);
    second.ExecuteImmediately(true);
    EXPECT_TRUE(second.GenerateSQLServer65Tables(QStringLiteral("OTHERS")));
    // Only Skipped's table is created, and its nullable column x gets no NOT NULL.
    EXPECT_EQ(Statements(second.AllQueries()), QStringList{QStringLiteral("Create Table Skipped(x integer)")});
}

// A foreign key over two columns, written as two elements, is one constraint; names
// drawn for many objects in one run never repeat; the primary key the columns name is
// created when the catalogue gave no index for it.
TEST_F(Generator, KeysAndUniqueNames) {
    // Table p names pk as Primary_Key on both columns but has no INDEX for it. It also carries two
    // FOREIGNKEY elements with the same name, each pairing one column of c with one column of p.
    QString xml = QStringLiteral("<DATABASE Name=\"d\">"
                                 "<TABLE Name=\"p\" Migrate=\"1\">"
                                 "<COLUMN Name=\"a\" Datatype=\"integer\" Length=\"10\" Null_Allowed=\"False\" Primary_Key=\"pk\"/>"
                                 "<COLUMN Name=\"b\" Datatype=\"integer\" Length=\"10\" Null_Allowed=\"False\" Primary_Key=\"pk\"/>"
                                 "<FOREIGNKEY Name=\"fk\" RelatedColumn=\"x\" PrimaryKeyTable=\"p\" ForeignKeyTable=\"c\" PrimaryKeyColumn=\"a\" Migrate=\"1\"/>"
                                 "<FOREIGNKEY Name=\"fk\" RelatedColumn=\"y\" PrimaryKeyTable=\"p\" ForeignKeyTable=\"c\" PrimaryKeyColumn=\"b\" Migrate=\"1\"/>"
                                 "</TABLE>");
    // 200 unmarked tables, each with one marked index, force 200 generated index names in a single
    // run.
    for (int i = 0; i < 200; ++i)
        xml += QStringLiteral("<TABLE Name=\"t%1\" Migrate=\"0\"><INDEX Name=\"i%1\" Column_Name=\"a\" Description=\"\" Table_Name=\"t%1\" Migrate=\"1\"/></TABLE>").arg(i);
    xml += QStringLiteral("</DATABASE>");
    testdb::SqliteFile target;
    cMigrate generator;
    generator.SetConnectionString(target.connectionString());
    generator.SetDBXMLContent(xml);
    generator.ExecuteImmediately(false);
    generator.GenerateSQLServer65Tables(QStringLiteral("OTHERS"));
    const QStringList statements = Statements(generator.AllQueries());
    // One CREATE TABLE for p, one primary key, 200 indexes and one foreign key: 1 + 1 + 200 + 1 =
    // 203 statements.
    ASSERT_EQ(statements.size(), 1 + 1 + 200 + 1);
    // The key named by the columns is added as a constraint over a,b, in column order.
    EXPECT_EQ(statements[1], QStringLiteral("Alter table p ADD CONSTRAINT IX_# PRIMARY KEY (a,b)"));
    // The two fk elements merge into one constraint, x,y against a,b, in element order.
    EXPECT_EQ(statements.last(), QStringLiteral("Alter table c ADD CONSTRAINT FK_# FOREIGN KEY (x,y) References p(a,b)"));
    // A generated name is IX_ or FK_ followed by fifteen digits, as a whole word.
    static const QRegularExpression name(QStringLiteral("\\b(?:IX|FK)_\\d{15}\\b"));
    QSet<QString> names;
    for (auto it = name.globalMatch(generator.AllQueries()); it.hasNext();) names.insert(it.next().captured());
    // 202 distinct names: 201 IX names (the primary key and 200 indexes) plus one FK name, so no
    // name repeats.
    EXPECT_EQ(names.size(), 202);
}

// ExecuteAll runs a script as the generator writes it, split only at its separator
// lines: "Go" inside names and statements stays where it is.
TEST_F(Generator, ExecuteAllSplitsAtSeparatorLinesOnly) {
    testdb::SqliteFile target;
    cMigrate generator;
    generator.SetConnectionString(target.connectionString());
    generator.SetDBXMLContent(QStringLiteral("<DATABASE/>"));
    // Before any generate call the generator has no connection, so ExecuteAll refuses and returns
    // false.
    EXPECT_FALSE(generator.ExecuteAll(QStringLiteral("Create Table a(x integer)")));  // no connection yet
    generator.ExecuteImmediately(true);
    // Generating for an empty document with immediate execution on comes before the successful
    // ExecuteAll below.
    generator.GenerateSQLServer65Tables(QStringLiteral("OTHERS"));
    // Go appears as a table prefix, a column name, a quoted table name and at the start of a line
    // after a newline; only the separator from cMigrate::Separator ends a statement.
    const QString script = QStringLiteral("Create Table Gophers(Go integer, Gone text)") + cMigrate::Separator() +
                           QStringLiteral("Create Table \"Go\"(\nGo integer)") + cMigrate::Separator();
    EXPECT_TRUE(generator.ExecuteAll(script));
    // A separate connection reads the target's table names back, sorted and joined with commas.
    platform::ado::Connection connection;
    connection.Open(target.connectionString());
    auto rs = connection.Execute(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table' ORDER BY name)"));
    // Both tables exist under their full names, so neither statement was cut at a Go.
    EXPECT_EQ(rs->Fields(0).toString(), QStringLiteral("Go,Gophers"));
    // A script whose second statement the target rejects makes ExecuteAll return false.
    EXPECT_FALSE(generator.ExecuteAll(QStringLiteral("Create Table ok1(x integer)") + cMigrate::Separator() + QStringLiteral("nonsense")));
}

// The summary: a failed object leaves the list of created ones by its exact name only;
// the result line follows what is left.
TEST_F(Generator, SummaryLines) {
    // An empty DATABASE document is enough for MarkObjects here, since the names come from chosen.
    cXML doc;
    ASSERT_TRUE(doc.LoadXMLContent(QStringLiteral("<DATABASE/>")));
    // Three names that differ only by case or suffix, so only an exact-name match removes the
    // right one.
    const QStringList chosen = {QStringLiteral("orders_archive"), QStringLiteral("Orders"), QStringLiteral("orders")};
    struct Case {
        QStringList failed;
        QString result;
        QString created;
    } cases[] = {
        {{}, QStringLiteral("Database objects selected have been migrated successfully."),
         QStringLiteral("orders_archive, Orders, orders have been created in T\r\n\r\n")},
        {{QStringLiteral("orders")}, QStringLiteral("Database objects transferred with errors."),
         QStringLiteral("orders_archive, Orders have been created in T\r\n\r\norders failed to copy")},
        {{QStringLiteral("Orders"), QStringLiteral("orders_archive"), QStringLiteral("orders")},
         QStringLiteral("None of batabase objects were migrated."), QStringLiteral("Orders failed to copy")},
    };
    for (const Case& c : cases) {
        // A new session per case, so failures do not carry over between cases.
        MigrationSession session;
        // The three chosen names become the session's objects, in the order given.
        session.MarkObjects(doc, {}, chosen);
        // ObjectFailed takes the name, a description and the failing statement.
        for (const QString& name : c.failed) session.ObjectFailed(name, QStringLiteral("refused"), QStringLiteral("Create Table x()"));
        // No failure gives the success line, some failures give the error line, and three failures
        // give the line saying nothing was migrated.
        EXPECT_EQ(session.ResultLine(), c.result);
        // Created names keep the order of chosen and are followed by "have been created in", the
        // target name and two CRLFs, then each failure as "name failed to copy". Failing orders
        // leaves Orders and orders_archive. When all three fail, the summary starts at the first
        // failure reported, Orders, not at the first name chosen.
        EXPECT_TRUE(session.Summary(QStringLiteral("T")).startsWith(c.created))
            << qPrintable(session.Summary(QStringLiteral("T")));
    }
}

}  // namespace
