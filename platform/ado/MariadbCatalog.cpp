// Schema rowsets of a MariaDB or MySQL database, read from INFORMATION_SCHEMA in one
// query per rowset for the connection's current database (DATABASE()) only. The
// database is the rowsets' catalog and their schema is Null, as the engine's ODBC
// driver names them. Every value a query compares with is a bound parameter: a
// literal's escaping would depend on the server's sql_mode (NO_BACKSLASH_ESCAPES).

#include "platform/ado/SchemaRowsets.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace platform::ado::schema {

namespace {

// The current database's name, Null when the connection chose none (every rowset is
// then empty). INFORMATION_SCHEMA reads only that database's folder when its
// TABLE_SCHEMA is compared with a constant, which a bound parameter is.
QVariant currentDatabase(odbc::Connection& c) {
    const odbc::Result r = c.execute(QStringLiteral("SELECT DATABASE()"));
    return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
}

// A query on the current database: each "?" of 'text' is bound to its name.
odbc::Result inDatabase(odbc::Connection& c, const QVariant& db, const char* text) {
    const QString query = QString::fromLatin1(text);
    return c.execute(query, QVariantList(query.count(QLatin1Char('?')), db));
}
odbc::Result inDatabase(odbc::Connection& c, const char* text) { return inDatabase(c, currentDatabase(c), text); }
template <typename PerRow>
void eachRowInDatabase(odbc::Connection& c, const char* text, PerRow perRow) {
    const QString query = QString::fromLatin1(text);
    eachRow(c, query, QVariantList(query.count(QLatin1Char('?')), currentDatabase(c)), perRow);
}

bool yes(const QVariantList& row, int i) {
    const QString v = at(row, i).toString();
    return v == QLatin1String("1") || v.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

QVariant number(const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toLongLong()); }

// The type as the engine's driver names it: the declared type without its
// parenthesised part, in capitals ("int(10) unsigned" is "INT UNSIGNED",
// "enum('a','b')" is "ENUM").
QString typeName(const QString& columnType) {
    QString t = columnType;
    const qsizetype open = t.indexOf(QLatin1Char('(')), close = t.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open) t.remove(open, close - open + 1);
    return t.simplified().toUpper();
}

// The ADO view of a column from its INFORMATION_SCHEMA.COLUMNS facts; the lengths and
// precisions are the engine's own (a LONGTEXT holds 4294967295 characters, an
// unsigned 32-bit length).
ColumnType myType(const QString& dataType, const QString& columnType, const QVariant& length, const QVariant& octets,
                  const QVariant& precision, const QVariant& scale, const QVariant& datetime, bool binaryText) {
    ColumnType t;
    const bool isUnsigned = columnType.contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
    const auto integer = [&](int plain, int unsignedType) {
        t.ado = isUnsigned ? unsignedType : plain;
        t.precision = number(precision);
    };
    const auto text = [&](int ado) {
        t.ado = ado;
        t.length = number(length);
        t.octets = number(octets);
    };
    const QString d = dataType.toLower();
    if (d == QLatin1String("tinyint")) integer(adTinyInt, adUnsignedTinyInt);
    else if (d == QLatin1String("smallint")) integer(adSmallInt, adUnsignedSmallInt);
    else if (d == QLatin1String("mediumint") || d == QLatin1String("int") || d == QLatin1String("integer"))
        integer(adInteger, adUnsignedInt);
    else if (d == QLatin1String("bigint")) integer(adBigInt, adUnsignedBigInt);
    // FLOAT(M,D) and DOUBLE(M,D) keep D digits after the point: their scale, Null
    // for a column declared without one.
    else if (d == QLatin1String("float")) { t.ado = adSingle; t.precision = number(precision); t.scale = number(scale); }
    else if (d == QLatin1String("double") || d == QLatin1String("real")) {
        t.ado = adDouble;
        t.precision = number(precision);
        t.scale = number(scale);
    }
    else if (d == QLatin1String("decimal") || d == QLatin1String("numeric")) {
        t.ado = adNumeric;
        t.precision = number(precision);
        t.scale = number(scale);
    }
    else if (d == QLatin1String("bit")) {
        t.ado = precision.toLongLong() == 1 ? adBoolean : adBinary;
        t.precision = number(precision);
    }
    else if (d == QLatin1String("year")) t.ado = adSmallInt;
    else if (d == QLatin1String("date")) { t.ado = adDBDate; t.datetime = 0; }
    else if (d == QLatin1String("time")) { t.ado = adDBTime; t.datetime = datetime.isNull() ? QVariant(0) : number(datetime); }
    else if (d == QLatin1String("datetime") || d == QLatin1String("timestamp")) {
        t.ado = adDBTimeStamp;
        t.datetime = datetime.isNull() ? QVariant(0) : number(datetime);
    }
    else if (d == QLatin1String("char")) text(binaryText ? adBinary : adWChar);
    else if (d == QLatin1String("varchar") || d == QLatin1String("enum") || d == QLatin1String("set")
             || d == QLatin1String("inet4") || d == QLatin1String("inet6"))
        text(binaryText ? adVarBinary : adVarWChar);
    else if (d.endsWith(QLatin1String("text")) || d == QLatin1String("json")) text(binaryText ? adLongVarBinary : adLongVarWChar);
    else if (d == QLatin1String("binary")) text(adBinary);
    else if (d == QLatin1String("varbinary")) text(adVarBinary);
    else if (d.endsWith(QLatin1String("blob"))) text(adLongVarBinary);
    else if (d == QLatin1String("uuid")) t.ado = adGUID;
    else t.ado = adLongVarBinary;  // the spatial types and any other the engine adds
    return t;
}

// The query gives its columns in SQLTables order. A sequence is no table: it is left
// out, as PostgreSQL's are.
Rowset tablesOf(odbc::Connection& c) {
    return tablesFromCatalogue(inDatabase(c,
        "SELECT TABLE_SCHEMA, NULL, TABLE_NAME, "
        "  CASE WHEN TABLE_TYPE = 'VIEW' THEN 'VIEW' WHEN TABLE_TYPE = 'SYSTEM VIEW' THEN 'SYSTEM VIEW' ELSE 'TABLE' END, "
        "  CASE WHEN TABLE_TYPE <> 'VIEW' THEN NULLIF(TABLE_COMMENT, '') END "
        "FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE <> 'SEQUENCE'").rows);
}

Rowset columnsOf(odbc::Connection& c) {
    const char* const query =
        "SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEFAULT, IS_NULLABLE, DATA_TYPE, "
        "  COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
        "  DATETIME_PRECISION, CHARACTER_SET_NAME, COLLATION_NAME, NULLIF(COLUMN_COMMENT, ''), EXTRA, "
        "  GENERATION_EXPRESSION "
        "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ?";
    Rowset out;
    QVariantList o = emptyRow(columns::Count);
    eachRowInDatabase(c, query, [&](const QVariantList& row) {
        o[columns::TABLE_CATALOG] = at(row, 0);
        o[columns::TABLE_NAME] = at(row, 1);
        o[columns::COLUMN_NAME] = at(row, 2);
        o[columns::ORDINAL_POSITION] = number(at(row, 3));
        // MariaDB shows a column without a default as the text NULL. A generated
        // column has an expression and its storage, not a default; an AUTO_INCREMENT
        // column takes the next number unless a value is given, as an identity column
        // generated BY DEFAULT does.
        QVariant columnDefault = at(row, 4);
        if (columnDefault.toString() == QLatin1String("NULL")) columnDefault = QVariant();
        const QString extra = at(row, 16).toString().toUpper();
        const bool stored = extra.contains(QLatin1String("STORED GENERATED")),
                   isVirtual = extra.contains(QLatin1String("VIRTUAL GENERATED"));
        const bool generated = (stored || isVirtual) && !at(row, 17).isNull();
        if (generated) columnDefault = QVariant();
        o[columns::COLUMN_DEFAULT] = columnDefault;
        o[columns::COLUMN_HASDEFAULT] = !columnDefault.isNull();
        o[columns::GENERATION_EXPRESSION] = generated ? at(row, 17) : QVariant();
        o[columns::GENERATION_STORAGE] = generated ? QVariant(stored ? QStringLiteral("STORED") : QStringLiteral("VIRTUAL")) : QVariant();
        o[columns::IDENTITY_GENERATION] =
            extra.contains(QLatin1String("AUTO_INCREMENT")) ? QVariant(QStringLiteral("BY DEFAULT")) : QVariant();
        const QString columnType = at(row, 7).toString();
        const bool binaryText = at(row, 13).toString() == QLatin1String("binary");
        setColumnType(o,
                      myType(at(row, 6).toString(), columnType, at(row, 8), at(row, 9), at(row, 10), at(row, 11), at(row, 12),
                             binaryText),
                      yes(row, 5));
        o[columns::CHARACTER_SET_NAME] = at(row, 13);
        o[columns::COLLATION_NAME] = at(row, 14);
        o[columns::DESCRIPTION] = at(row, 15);
        o[columns::TYPE_NAME] = typeName(columnType);
        o[columns::DECLARED_TYPE] = columnType;
        out.add(o);
    });
    out.sortPacked({columns::TABLE_CATALOG, columns::TABLE_SCHEMA, columns::TABLE_NAME, columns::ORDINAL_POSITION});
    return out;
}

// The query gives its columns in SQLPrimaryKeys order. A primary key is always named
// PRIMARY, a name no other constraint may have. Each rowset reads its
// INFORMATION_SCHEMA tables one by one: a join of two of them makes the server build
// the second once for every row of the first.
Rowset primaryKeys(odbc::Connection& c) {
    return primaryKeysFromCatalogue(inDatabase(c,
        "SELECT TABLE_SCHEMA, NULL, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, CONSTRAINT_NAME "
        "FROM information_schema.KEY_COLUMN_USAGE "
        "WHERE TABLE_SCHEMA = ? AND CONSTRAINT_SCHEMA = ? AND CONSTRAINT_NAME = 'PRIMARY'").rows);
}

Rowset viewsOf(odbc::Connection& c) {
    const odbc::Result r = inDatabase(c,
        "SELECT TABLE_SCHEMA, NULL, TABLE_NAME, VIEW_DEFINITION, CASE WHEN CHECK_OPTION = 'NONE' THEN 0 ELSE 1 END, "
        "  CASE WHEN IS_UPDATABLE = 'YES' THEN 1 ELSE 0 END "
        "FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ?");
    Rowset out;
    for (const QVariantList& row : r.rows) {
        QVariantList o =
            placed(row, views::Count, {views::TABLE_CATALOG, views::TABLE_SCHEMA, views::TABLE_NAME, views::VIEW_DEFINITION});
        o[views::CHECK_OPTION] = yes(row, 4);
        o[views::IS_UPDATABLE] = yes(row, 5);
        out.rows << o;
    }
    sortRows(out.rows, {views::TABLE_CATALOG, views::TABLE_SCHEMA, views::TABLE_NAME});
    return out;
}

// Neither engine records the columns a view reads.
Rowset viewColumnUsage(odbc::Connection&) { return Rowset(); }

Rowset indexesOf(odbc::Connection& c) {
    const char* const query =
        "SELECT TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME, COLLATION, CARDINALITY, "
        "  INDEX_TYPE, SUB_PART "
        "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ?";
    Rowset out;
    QVariantList o = emptyRow(indexes::Count);
    eachRowInDatabase(c, query, [&](const QVariantList& row) {
        const QString kind = at(row, 8).toString().toUpper();
        const bool primary = at(row, 2).toString() == QLatin1String("PRIMARY");
        setIndexRow(o, {.catalog = at(row, 0),
                        .schema = QVariant(),
                        .table = at(row, 1),
                        .index = at(row, 2),
                        .primary = primary,
                        .unique = at(row, 3).toString() == QLatin1String("0"),
                        .type = kind == QLatin1String("BTREE") ? DBPROPVAL_IT_BTREE
                                : kind == QLatin1String("HASH") ? DBPROPVAL_IT_HASH
                                                                : DBPROPVAL_IT_OTHER,
                        .ordinal = int(at(row, 4).toLongLong()),
                        .column = at(row, 5),
                        .descending = at(row, 6).toString() == QLatin1String("D")});
        o[indexes::SORT_BOOKMARKS] = false;
        o[indexes::AUTO_UPDATE] = true;
        o[indexes::CARDINALITY] = number(at(row, 7));
        // FULLTEXT and SPATIAL are kinds of index; BTREE, HASH (of a MEMORY table, or a
        // long unique key) and RTREE are the methods of the others.
        const bool named = kind == QLatin1String("FULLTEXT") || kind == QLatin1String("SPATIAL");
        o[indexes::INDEX_KIND] = named ? QVariant(kind) : QVariant();
        o[indexes::INDEX_METHOD] = named || kind.isEmpty() ? QVariant() : QVariant(kind);
        // A SPATIAL index keeps a whole geometry, though the engine gives its key a
        // length (32) as if it were a prefix.
        o[indexes::PREFIX_LENGTH] = kind == QLatin1String("SPATIAL") ? QVariant() : number(at(row, 9));
        out.add(o);
    });
    out.sortPacked({indexes::TABLE_CATALOG, indexes::TABLE_SCHEMA, indexes::TABLE_NAME, indexes::INDEX_NAME,
                    indexes::ORDINAL_POSITION});
    return out;
}

// The other databases holding keys that refer to 'db', from the list of the keys that
// cross databases which InnoDB (where MariaDB keeps every foreign key) holds in its
// dictionary; reading it costs next to nothing, where INFORMATION_SCHEMA would open
// every table of every database. The dictionary names a database as the server names
// its folder, which for a name of letters, digits and "_" is the name itself. Nothing
// where that list cannot be read (MySQL, a login without the PROCESS privilege) or
// names a database in its encoded form: every database is then to be searched.
std::optional<QStringList> databasesReferringTo(odbc::Connection& c, const QString& db) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(db).hasMatch()) return std::nullopt;
    odbc::Result crossing;
    try {
        crossing = c.execute(QStringLiteral(
            "SELECT DISTINCT SUBSTRING_INDEX(FOR_NAME, '/', 1), SUBSTRING_INDEX(REF_NAME, '/', 1) "
            "FROM information_schema.INNODB_SYS_FOREIGN "
            "WHERE SUBSTRING_INDEX(FOR_NAME, '/', 1) <> SUBSTRING_INDEX(REF_NAME, '/', 1)"));
    } catch (const odbc::Failure& failure) {
        // Refused or unknown (SQLSTATE class 42); anything else (a cancel) ends the read.
        const bool refused = std::any_of(failure.diagnostics.cbegin(), failure.diagnostics.cend(),
                                         [](const odbc::Diagnostic& d) { return d.state.startsWith(QLatin1String("42")); });
        if (!refused) throw;
        return std::nullopt;
    }
    QStringList databases;
    for (const QVariantList& row : crossing.rows) {
        const QString from = at(row, 0).toString();
        if (at(row, 1).toString() != db) continue;
        if (!plain.match(from).hasMatch()) return std::nullopt;
        if (!databases.contains(from)) databases << from;
    }
    return databases;
}

// The keys of the database's tables, and the keys of other databases' tables that
// refer to one of its tables (documented under the table they refer to).
Rowset foreignKeys(odbc::Connection& c) {
    const QVariant db = currentDatabase(c);
    // The keys' columns and the rules of each key by its database, table and name
    // (names compared exactly: a database may hold tables named Mixed and mixed).
    QList<QVariantList> columns;
    QHash<QString, QVariantList> rules;
    const auto key = [](const QVariant& database, const QVariant& table, const QVariant& name) {
        return database.toString() + QChar(0x1f) + table.toString() + QChar(0x1f) + name.toString();
    };
    // The rules of the keys REFERENTIAL_CONSTRAINTS lists under 'ruleFilter', the
    // columns of those KEY_COLUMN_USAGE lists under 'columnFilter', each "?" bound to
    // the next of the parameters.
    const auto read = [&](const char* ruleFilter, const QVariantList& ruleParameters, const char* columnFilter,
                          const QVariantList& columnParameters) {
        for (const QVariantList& row : c.execute(QStringLiteral(
                 "SELECT CONSTRAINT_SCHEMA, TABLE_NAME, CONSTRAINT_NAME, UPDATE_RULE, DELETE_RULE, UNIQUE_CONSTRAINT_NAME "
                 "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE ") + QLatin1String(ruleFilter), ruleParameters).rows)
            rules.insert(key(at(row, 0), at(row, 1), at(row, 2)), row);
        columns << c.execute(QStringLiteral(
                       "SELECT REFERENCED_TABLE_SCHEMA, NULL, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME, "
                       "  TABLE_SCHEMA, NULL, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, CONSTRAINT_NAME "
                       "FROM information_schema.KEY_COLUMN_USAGE WHERE REFERENCED_TABLE_NAME IS NOT NULL AND ") +
                       QLatin1String(columnFilter), columnParameters).rows;
    };
    read("CONSTRAINT_SCHEMA = ?", {db}, "TABLE_SCHEMA = ? AND CONSTRAINT_SCHEMA = ?", {db, db});
    if (!db.isNull()) {
        if (const std::optional<QStringList> others = databasesReferringTo(c, db.toString())) {
            for (const QString& other : *others)
                read("CONSTRAINT_SCHEMA = ? AND UNIQUE_CONSTRAINT_SCHEMA = ?", {other, db},
                     "TABLE_SCHEMA = ? AND CONSTRAINT_SCHEMA = ? AND REFERENCED_TABLE_SCHEMA = ?", {other, other, db});
        } else {
            read("CONSTRAINT_SCHEMA <> ? AND UNIQUE_CONSTRAINT_SCHEMA = ?", {db, db},
                 "TABLE_SCHEMA <> ? AND REFERENCED_TABLE_SCHEMA = ?", {db, db});
        }
    }
    Rowset out;
    for (const QVariantList& row : std::as_const(columns)) {
        const auto rule = rules.constFind(key(at(row, 4), at(row, 6), at(row, 9)));
        if (rule == rules.constEnd()) continue;
        QVariantList o = foreignKeyFromCatalogue(row);  // the first nine columns in SQLForeignKeys order
        o[foreignkeys::UPDATE_RULE] = at(*rule, 3);
        o[foreignkeys::DELETE_RULE] = at(*rule, 4);
        o[foreignkeys::PK_NAME] = at(*rule, 5);
        o[foreignkeys::FK_NAME] = at(row, 9);
        o[foreignkeys::DEFERRABILITY] = DBPROPVAL_DF_NOT_DEFERRABLE;
        out.rows << o;
    }
    sortRows(out.rows, {foreignkeys::FK_TABLE_CATALOG, foreignkeys::FK_TABLE_SCHEMA, foreignkeys::FK_TABLE_NAME,
                        foreignkeys::FK_NAME, foreignkeys::ORDINAL});
    return out;
}

// The checks with their tables, each as catalog, table name, check name, clause and
// whether it was declared on a column (MariaDB then names it after that column).
// MariaDB names a check's table in CHECK_CONSTRAINTS (check names are unique per table
// there), MySQL in TABLE_CONSTRAINTS (unique per database); a server older than checks
// (MySQL 5.7) has no CHECK_CONSTRAINTS.
QList<QVariantList> checksOf(odbc::Connection& c) {
    const odbc::Result shape = c.execute(QStringLiteral(
        "SELECT COUNT(*), SUM(COLUMN_NAME = 'LEVEL') FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = 'information_schema' AND TABLE_NAME = 'CHECK_CONSTRAINTS'"));
    const QVariantList counts = shape.rows.value(0);
    if (at(counts, 0).toLongLong() == 0) return {};
    if (at(counts, 1).toLongLong() > 0)
        return inDatabase(c, "SELECT CONSTRAINT_SCHEMA, TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE, "
                             "  CASE WHEN LEVEL = 'Column' THEN 1 ELSE 0 END "
                             "FROM information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ?")
            .rows;
    const QVariant db = currentDatabase(c);
    QHash<QString, QVariant> clauses;
    const odbc::Result checks = inDatabase(c, db, "SELECT CONSTRAINT_NAME, CHECK_CLAUSE "
                                                  "FROM information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ?");
    for (const QVariantList& row : checks.rows) clauses.insert(at(row, 0).toString(), at(row, 1));
    QList<QVariantList> rows;
    for (const QVariantList& row : inDatabase(c, db, "SELECT CONSTRAINT_SCHEMA, TABLE_NAME, CONSTRAINT_NAME "
                                                     "FROM information_schema.TABLE_CONSTRAINTS "
                                                     "WHERE CONSTRAINT_SCHEMA = ? AND CONSTRAINT_TYPE = 'CHECK'").rows)
        rows << QVariantList{at(row, 0), at(row, 1), at(row, 2), clauses.value(at(row, 2).toString()), 0};
    return rows;
}

Rowset checkConstraints(odbc::Connection& c) {
    // Checks of one name on several tables stand in the order of their tables.
    return placedRows(checksOf(c), checks::Count,
                      {checks::CONSTRAINT_CATALOG, checks::TABLE_NAME, checks::CONSTRAINT_NAME, checks::CHECK_CLAUSE},
                      {checks::CONSTRAINT_CATALOG, checks::CONSTRAINT_SCHEMA, checks::CONSTRAINT_NAME, checks::TABLE_NAME});
}

// The names a clause holds between backticks (the engine writes every column name so),
// each once; a doubled backtick inside stands for one. Quoted texts are passed over.
QStringList quotedNames(const QString& clause) {
    QStringList names;
    for (qsizetype i = 0; i < clause.size(); ++i) {
        const QChar q = clause[i];
        if (q != QLatin1Char('`') && q != QLatin1Char('\'') && q != QLatin1Char('"')) continue;
        QString name;
        for (++i; i < clause.size(); ++i) {
            if (clause[i] == QLatin1Char('\\') && q != QLatin1Char('`') && i + 1 < clause.size()) {
                ++i;
                continue;
            }
            if (clause[i] == q) {
                if (i + 1 < clause.size() && clause[i + 1] == q) {
                    name += q;
                    ++i;
                    continue;
                }
                break;
            }
            name += clause[i];
        }
        if (q == QLatin1Char('`') && !names.contains(name)) names << name;
    }
    return names;
}

// The columns each check reads: a check declared on a column reads that column, a
// table's check the columns its clause names.
Rowset constraintColumnUsage(odbc::Connection& c) {
    QList<QVariantList> rows;
    for (const QVariantList& check : checksOf(c)) {
        const QStringList read = yes(check, 4) ? QStringList{at(check, 2).toString()} : quotedNames(at(check, 3).toString());
        for (const QString& column : read)
            rows << QVariantList{at(check, 0), QVariant(), at(check, 1), column, at(check, 0), QVariant(), at(check, 2)};
    }
    const QList<int> named = {constraintcolumns::TABLE_CATALOG, constraintcolumns::TABLE_SCHEMA, constraintcolumns::TABLE_NAME,
                              constraintcolumns::COLUMN_NAME, constraintcolumns::CONSTRAINT_CATALOG,
                              constraintcolumns::CONSTRAINT_SCHEMA, constraintcolumns::CONSTRAINT_NAME};
    return placedRows(rows, constraintcolumns::Count, named, named);
}

// A name as the engine quotes it in its statements.
QString quoted(const QVariant& name) { return QLatin1Char('`') + name.toString().replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`'); }

// DEFINER=`user`@`host` of a trigger or routine whose definer the catalogue gives as
// user@host (the host after the last "@"); a role stands alone.
QString definerClause(const QVariant& definer) {
    const QString text = definer.toString();
    if (text.isEmpty()) return QString();
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    const QString who = at < 0 ? quoted(text) : quoted(text.left(at)) + QLatin1Char('@') + quoted(text.mid(at + 1));
    return QStringLiteral("DEFINER=") + who + QLatin1Char(' ');
}

// The triggers of the current database's tables, each with the CREATE TRIGGER
// statement that makes it. The trigger's schema is its table's.
Rowset triggersOf(odbc::Connection& c) {
    Rowset out;
    for (const QVariantList& row : inDatabase(c,
             "SELECT EVENT_OBJECT_SCHEMA, TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, "
             "  ACTION_STATEMENT, DEFINER "
             "FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = ?").rows) {
        QVariantList o = emptyRow(triggers::Count);
        o[triggers::TRIGGER_CATALOG] = o[triggers::TABLE_CATALOG] = at(row, 0);
        o[triggers::TRIGGER_NAME] = at(row, 1);
        o[triggers::TABLE_NAME] = at(row, 2);
        o[triggers::TRIGGER_DEFINITION] = QStringLiteral("CREATE %1TRIGGER %2 %3 %4 ON %5 FOR EACH ROW %6")
                                              .arg(definerClause(at(row, 6)), quoted(at(row, 1)), at(row, 3).toString(),
                                                   at(row, 4).toString(), quoted(at(row, 2)), at(row, 5).toString());
        out.rows << o;
    }
    sortRows(out.rows, {triggers::TABLE_CATALOG, triggers::TABLE_SCHEMA, triggers::TABLE_NAME, triggers::TRIGGER_NAME});
    return out;
}

// A text as a literal of a routine whose SQL mode is 'mode': a quote doubled, and a
// backslash too unless the mode takes it as it stands.
QString literal(QString text, const QString& mode) {
    if (!mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES"))) text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The stored procedures and functions of the current database, each with the CREATE
// statement that makes it (laid out as the engine shows it), made of its parameters,
// characteristics and body. A routine whose body the account may not see has no
// statement.
Rowset proceduresOf(odbc::Connection& c) {
    const QVariant db = currentDatabase(c);
    // "name|type" -> its parameters as a CREATE statement lists them.
    QHash<QString, QStringList> parameters;
    for (const QVariantList& row : inDatabase(c, db,
             "SELECT SPECIFIC_NAME, ROUTINE_TYPE, PARAMETER_MODE, PARAMETER_NAME, DTD_IDENTIFIER "
             "FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = ? AND ORDINAL_POSITION > 0 "
             "ORDER BY SPECIFIC_NAME, ROUTINE_TYPE, ORDINAL_POSITION").rows) {
        const QString mode = at(row, 1).toString() == QLatin1String("PROCEDURE") ? at(row, 2).toString() + QLatin1Char(' ') : QString();
        parameters[at(row, 0).toString() + QLatin1Char('|') + at(row, 1).toString()]
            << mode + quoted(at(row, 3)) + QLatin1Char(' ') + at(row, 4).toString();
    }
    Rowset out;
    for (const QVariantList& row : inDatabase(c, db,
             "SELECT ROUTINE_SCHEMA, ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION, NULLIF(ROUTINE_COMMENT, ''), "
             "  CREATED, LAST_ALTERED, DTD_IDENTIFIER, IS_DETERMINISTIC, SQL_DATA_ACCESS, SECURITY_TYPE, DEFINER, "
             "  SQL_MODE, SPECIFIC_NAME "
             "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ?").rows) {
        QVariantList o = emptyRow(procedures::Count);
        const QString type = at(row, 2).toString();
        o[procedures::PROCEDURE_CATALOG] = at(row, 0);
        o[procedures::PROCEDURE_NAME] = at(row, 1);
        o[procedures::PROCEDURE_TYPE] = type == QLatin1String("PROCEDURE") ? DB_PT_PROCEDURE
                                        : type == QLatin1String("FUNCTION") ? DB_PT_FUNCTION
                                                                            : DB_PT_UNKNOWN;
        o[procedures::ROUTINE_TYPE] = type;
        o[procedures::DESCRIPTION] = at(row, 4);
        o[procedures::DATE_CREATED] = at(row, 5);
        o[procedures::DATE_MODIFIED] = at(row, 6);
        if (!at(row, 3).isNull()) {
            const bool routine = type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION");
            QString text = QStringLiteral("CREATE %1%2 %3").arg(definerClause(at(row, 11)), type, quoted(at(row, 1)));
            if (routine)
                text += QLatin1Char('(') + parameters.value(at(row, 13).toString() + QLatin1Char('|') + type).join(QStringLiteral(", ")) +
                        QLatin1Char(')');
            if (type == QLatin1String("FUNCTION")) text += QStringLiteral(" RETURNS ") + at(row, 7).toString();
            text += QLatin1Char('\n');
            const QString access = at(row, 9).toString();
            if (!access.isEmpty() && access != QLatin1String("CONTAINS SQL")) text += QStringLiteral("    ") + access + QLatin1Char('\n');
            if (yes(row, 8)) text += QStringLiteral("    DETERMINISTIC\n");
            if (at(row, 10).toString() == QLatin1String("INVOKER")) text += QStringLiteral("    SQL SECURITY INVOKER\n");
            if (!at(row, 4).isNull())
                text += QStringLiteral("    COMMENT ") + literal(at(row, 4).toString(), at(row, 12).toString()) + QLatin1Char('\n');
            o[procedures::PROCEDURE_DEFINITION] = text + at(row, 3).toString();
        }
        out.rows << o;
    }
    sortRows(out.rows, {procedures::PROCEDURE_CATALOG, procedures::PROCEDURE_SCHEMA, procedures::PROCEDURE_NAME,
                        procedures::ROUTINE_TYPE});
    return out;
}

}  // namespace

Rowset readMariadb(odbc::Connection& connection, int schemaId) {
    static const RowsetReader<odbc::Connection> readers[] = {
        {adSchemaTables, tablesOf},
        {adSchemaColumns, columnsOf},
        {adSchemaPrimaryKeys, primaryKeys},
        {adSchemaViews, viewsOf},
        {adSchemaViewColumnUsage, viewColumnUsage},
        {adSchemaIndexes, indexesOf},
        {adSchemaForeignKeys, foreignKeys},
        {adSchemaCheckConstraints, checkConstraints},
        {adSchemaConstraintColumnUsage, constraintColumnUsage},
        {adSchemaProviderTypes, providerTypesFromTypeInfo},
        {adSchemaTriggers, triggersOf},
        {adSchemaProcedures, proceduresOf},
    };
    return readRowset(readers, schemaId, connection);
}

}  // namespace platform::ado::schema
