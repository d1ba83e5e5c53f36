/*
 * Builds the DDL for one destination database from a structure document: tables with mapped column
 * types, primary keys and other indexes, then foreign keys. A Generate…Tables call passes its
 * target to GenerateTables, which opens the target connection, loads sSourceXMLContent, chooses
 * table names, writes the tables and then calls GenerateIndexes and GenerateForeignKeys. Column
 * types come from the data-type map that the constructor loads from an encrypted file. Every
 * statement goes through Run and AddToScript. When ExecuteImmediately(true) was called, Run
 * executes the statement on the connection; otherwise it is only collected in sAllQueries.
 * Failures, narrowed types, renamed tables and dropped rules are reported through the optional
 * Migration… callbacks, and progress through WhileMigrating.
 */
#include "migration/cMigrate.h"

#include "core/FileUtil.h"
#include "core/bGlobal.h"
#include "core/cXML.h"

#include "migration/ColumnLists.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

using namespace bGlobal;
using ddl::Target;

namespace {

// The script uses CRLF line endings, and ExecuteAll's separator pattern accepts both CRLF and a
// bare LF.
const QString kCRLF = QStringLiteral("\r\n");

// True when an element's Migrate attribute is the number 1.
bool IsMarked(const XmlNode& node) {
    if (!node.hasAttribute(QStringLiteral("Migrate"))) return false;
    bool ok = false;
    // The value is parsed as a number after trimming, so "1", " 1 " and "1.0" mark an element,
    // while "2", "yes" and "" do not.
    const double value = node.attribute(QStringLiteral("Migrate")).trimmed().toDouble(&ok);
    return ok && value == 1.0;
}

// These keys must equal the upper-cased element names of the data-type map, because MapDataType
// upper-cases the target name it is given. Target::None yields "", which matches no list.
QString KeyOf(Target target) {
    switch (target) {
    case Target::Access: return QStringLiteral("ACCESS");
    case Target::SqlServer: return QStringLiteral("SQLSERVER");
    case Target::SqlServer65: return QStringLiteral("SQLSERVER65");
    case Target::Oracle: return QStringLiteral("ORACLE");
    case Target::Db2: return QStringLiteral("IBMDB2");
    case Target::None: break;
    }
    return QString();
}

// The connection string as it may be shown: password values replaced.
QString WithoutPasswords(const QString& connectionString) {
    // Group 1 keeps the key and its "=", and group 2 is either a braced value or everything up to
    // the next semicolon. "Server=s;PWD=abc;Uid=u" becomes "Server=s;PWD=****;Uid=u", and
    // "Password={a;b}" loses the whole braced value.
    static const QRegularExpression password(QStringLiteral("((?:^|;)\\s*(?:PWD|Password)\\s*=)(\\{[^}]*\\}|[^;]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString shown = connectionString;
    shown.replace(password, QStringLiteral("\\1****"));
    return shown;
}

// The whole number in text; blank counts as 0. False when it is not a number.
bool WholeNumber(const QString& text, long& value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    // The text is parsed as a double and truncated toward zero, so "10.7" gives 10 and "-3.9"
    // gives -3. Text that is not a number leaves value untouched and returns false.
    const double d = t.toDouble(&ok);
    if (!ok) return false;
    value = long(d);
    return true;
}

// A map attribute that switches something on: the number 1.
bool IsSet(const QString& flag) {
    long value = 0;
    // "1" and "1.0" switch the flag on; blank, "0" and text do not.
    return !flag.trimmed().isEmpty() && WholeNumber(flag, value) && value == 1;
}

}  // namespace

// A line reading only "Go" ends each statement in sAllQueries, and ExecuteAll splits on exactly
// that line.
QString cMigrate::Separator() { return kCRLF + QStringLiteral("Go") + kCRLF; }

cMigrate::cMigrate() {
    // A map that fails to load leaves m_map empty, so every later MapDataType call returns "" and
    // each column is reported as unmatched.
    Trap(QStringLiteral("cMigrate.Class_Initialize"), [&] {
        LoadDataTypeMap();
        lObjectsMigrated = 0;
    });
}

cMigrate::~cMigrate() = default;

// When false, Run returns true without executing, so statements are only scripted. The two status
// words are what WhileMigrating receives before and after each object.
void cMigrate::ExecuteImmediately(bool bTempExecute) {
    bExecuteImmediately = bTempExecute;
    sStatusWorking = bTempExecute ? QStringLiteral("Migrating") : QStringLiteral("Generating");
    sStatusDone = bTempExecute ? QStringLiteral("Migrated") : QStringLiteral("Generated");
}

// ---- loading -----------------------------------------------------------------------------

bool cMigrate::LoadDataTypeMap() {
    // Clearing first means a failed reload leaves an empty map rather than the previous one.
    m_map.clear();
    m_mapLoaded = false;
    const QString path = AppPath() + QStringLiteral("/DataTypes.mxd");
    try {
        // A decryption result that IsFailureCode recognises ends the load quietly, with no
        // MigrationError.
        const QString plain = DecryptText(ReadTextFile(path), PassPhrase(1));
        if (IsFailureCode(plain)) return false;
        cXML doc;
        if (!doc.LoadXMLContent(plain)) return false;
        const XmlNode lists = doc.FindNode(QStringLiteral("MIGRATION/DATATYPES"));
        if (!lists) return false;
        // Each child element adds one row to the list named by its upper-cased tag. MapDataType
        // finds the source type's index in the source list and reads the same index in the target
        // list, so the lists of all engines must be aligned row by row. Row 3 of one list means
        // row 3 of every other.
        for (const XmlNode& entry : lists.childElements()) {
            m_map[entry.nodeName().toUpper()].append({entry.text(), entry.attribute(QStringLiteral("LengthAllowed")),
                                                      entry.attribute(QStringLiteral("ScaleAllowed")),
                                                      entry.attribute(QStringLiteral("MaxLength")),
                                                      entry.attribute(QStringLiteral("MinLength"))});
        }
        m_mapLoaded = true;
        return true;
    } catch (const std::exception& e) {
        const auto [number, description] = Describe(e);
        if (MigrationError) MigrationError(qint32(number), description, QStringLiteral("XML"), path);
        return false;
    }
}

bool cMigrate::LoadStructureXML() {
    // Each call replaces the document with a fresh parse of sSourceXMLContent. Primary-key
    // elements that GenerateIndexes appended during an earlier run are therefore gone.
    oSourceDoc = std::make_unique<cXML>();
    if (oSourceDoc->LoadXMLContent(sSourceXMLContent)) return true;
    if (MigrationError)
        MigrationError(platform::err::InvalidArgument, QStringLiteral("The structure document could not be read."),
                       QStringLiteral("XML"), QStringLiteral("XML Content for source"));
    return false;
}

bool cMigrate::OpenTargetConnection() {
    // User and password are passed empty, so credentials can come only from the connection string.
    // That is why the error report masks them.
    oTargetConnection = std::make_unique<platform::ado::Connection>();
    try {
        oTargetConnection->Open(sTargetConnString, QString(), QString());
        return true;
    } catch (const std::exception& e) {
        const auto [number, description] = Describe(e);
        if (MigrationError)
            MigrationError(qint32(number), QStringLiteral("Error connecting to database check whether your server is active"),
                           QStringLiteral("Connection"), WithoutPasswords(sTargetConnString));
        return false;
    }
}

// ---- the data-type map -----------------------------------------------------------------------

QString cMigrate::MapDataType(const QString& sSourceType, const QString& sSourceDB, const QString& sTargetDB,
                              const QString& sLength, const QString& sScale, QString* sNarrowed) {
    // Cleared first so the caller sees "" whenever nothing was cut, including every early return.
    if (sNarrowed) sNarrowed->clear();
    // Both engine names are matched in upper case. An engine the map lacks gives "".
    const auto source = m_map.constFind(sSourceDB.toUpper());
    if (source == m_map.constEnd()) return QString();
    const QString wanted = sSourceType.toUpper();
    qsizetype position = -1;
    // The type name is compared case-insensitively, and the first matching row wins when the
    // source list repeats a name.
    for (qsizetype i = 0; i < source->size(); ++i)
        if ((*source)[i].text.toUpper() == wanted) {
            position = i;
            break;
        }
    const auto target = m_map.constFind(sTargetDB.toUpper());
    // An unknown source type, an unknown target, or a target list shorter than the matched index
    // all yield "".
    if (position < 0 || target == m_map.constEnd() || position >= target->size()) return QString();
    const MapEntry& entry = (*target)[position];
    QString result = entry.text;
    QStringList narrowed;
    // Each change is recorded as a phrase such as "length 300 became 255"; the phrases are joined
    // with " and ".
    const auto change = [&](const char* what, long from, long to) {
        narrowed << QLatin1String(what) + QLatin1Char(' ') + QString::number(from) + QStringLiteral(" became ") + QString::number(to);
    };

    // An exact numeric type: the column's precision (its length) and scale, when it
    // has a scale. A precision over MaxLength is cut to it, and the scale gives way to
    // the integer digits, so that every whole number the column holds still fits; the
    // scale never exceeds the precision.
    long scale = 0, precision = 0, maxPrecision = 0;
    // This branch runs only when the map row allows a scale, the column has a non-blank scale of 0
    // or more, the precision is positive and MaxLength is numeric. A blank MaxLength counts as 0,
    // which means no precision limit.
    if (IsSet(entry.scaleAllowed) && !sScale.trimmed().isEmpty() && WholeNumber(sScale, scale) && scale >= 0 &&
        WholeNumber(sLength, precision) && precision > 0 && WholeNumber(entry.maxLength, maxPrecision)) {
        // Worked example with MaxLength 38: (40,10) keeps scale 10, precision becomes 38, and the
        // scale becomes 38-(40-10)=8, giving "(38,8)" and "precision 40 became 38 and scale 10
        // became 8". Without a limit, (5,7) becomes "(5,5)".
        long newPrecision = precision, newScale = std::min(scale, precision);
        if (maxPrecision > 0 && precision > maxPrecision) {
            newPrecision = maxPrecision;
            // When the integer digits alone exceed the limit, the scale drops to 0: (50,5) with
            // limit 38 gives 38-45, raised to 0.
            newScale = std::max(0L, maxPrecision - (precision - newScale));
        }
        if (newPrecision != precision) change("precision", precision, newPrecision);
        if (newScale != scale) change("scale", scale, newScale);
        if (sNarrowed) *sNarrowed = narrowed.join(QStringLiteral(" and "));
        return result + QLatin1Char('(') + QString::number(newPrecision) + QLatin1Char(',') + QString::number(newScale) +
               QLatin1Char(')');
    }
    // Length types: VARCHAR length 300 with MaxLength 255 gives "(255)" plus "length 300 became
    // 255". A blank, zero or negative length, or a MaxLength of 0 or blank, leaves the type name
    // bare.
    if (IsSet(entry.lengthAllowed)) {
        long maxLength = 0, length = 0;
        // A map entry or column length that is not a number leaves the type unmatched.
        if (!WholeNumber(entry.maxLength, maxLength) || !WholeNumber(sLength, length)) return QString();
        if (length > 0) {
            const long value = std::min(length, maxLength);
            if (value > 0) {
                result += QLatin1Char('(') + QString::number(value) + QLatin1Char(')');
                if (value < length) change("length", length, value);
            }
        }
    }
    // Types that take neither a length nor a scale come back as the bare mapped name.
    if (sNarrowed) *sNarrowed = narrowed.join(QStringLiteral(" and "));
    return result;
}

// ---- tables ----------------------------------------------------------------------------------

bool cMigrate::GenerateAccessTables(const QString& sSourceDB) { return GenerateTables(Target::Access, sSourceDB, true); }
// Access, SQL Server and SQL Server 6.5 pass stopOnFailure true; Oracle and DB2 pass false.
bool cMigrate::GenerateSQLServerTables(const QString& sSourceDB) { return GenerateTables(Target::SqlServer, sSourceDB, true); }
bool cMigrate::GenerateSQLServer65Tables(const QString& sSourceDB) {
    return GenerateTables(Target::SqlServer65, sSourceDB, true);
}
bool cMigrate::GenerateOracleTables(const QString& sSourceDB) { return GenerateTables(Target::Oracle, sSourceDB, false); }
bool cMigrate::GenerateDB2Tables(const QString& sSourceDB) { return GenerateTables(Target::Db2, sSourceDB, false); }

// Progress is raised only when a handler is set.
void cMigrate::RaiseWhile(const QString& name, const QString& type, const QString& status) {
    if (WhileMigrating) WhileMigrating(name, type, status);
}

// Two passes: the first gives each marked table its joined name unless a case-insensitive equal is
// already taken, and the second names the deferred ones. Example: tables joining to "Orders" and
// "orders" give the second one "orders_2", or "orders_3" when "orders_2" is taken.
void cMigrate::ChooseTableNames(const XmlNode& database) {
    m_tableNames.clear();
    // Most targets take names that differ only in case for one name.
    QSet<QString> taken;
    QList<XmlNode> later;
    for (const XmlNode& table : database.childElements()) {
        if (table.nodeName() != QLatin1String("TABLE") || !IsMarked(table)) continue;
        const QString name = table.attribute(QStringLiteral("Name"));
        const QString joined = ddl::JoinedName(name);
        // The map is keyed by the document name, so a repeated name keeps its first entry and
        // later duplicates are neither renamed nor deferred.
        if (m_tableNames.contains(name)) continue;
        if (taken.contains(joined.toLower())) {
            later << table;
            continue;
        }
        taken.insert(joined.toLower());
        m_tableNames.insert(name, joined);
    }
    for (const XmlNode& table : later) {
        const QString name = table.attribute(QStringLiteral("Name"));
        const QString joined = ddl::JoinedName(name);
        QString chosen;
        // The loop starts with chosen empty, so at least one suffix is tried. The numbers climb
        // from 2 until the lower-cased candidate is free.
        for (int n = 2; chosen.isEmpty() || taken.contains(chosen.toLower()); ++n)
            chosen = joined + QLatin1Char('_') + QString::number(n);
        taken.insert(chosen.toLower());
        // The suffixed name is inserted into taken, so later deferred tables cannot land on it.
        m_tableNames.insert(name, chosen);
    }
}

// Migrated tables get their chosen name through JoinedTableName. Tables outside the map, such as
// unmarked ones that a foreign key references, fall back to TableName.
QString cMigrate::TableIn(Target target, const QString& documentName) const {
    const auto chosen = m_tableNames.constFind(documentName);
    return chosen == m_tableNames.constEnd() ? ddl::TableName(target, documentName) : ddl::JoinedTableName(target, *chosen);
}

bool cMigrate::GenerateTables(Target target, const QString& sSourceDB, bool stopOnFailure) {
    const QString key = KeyOf(target);
    // sTargetDBType keeps the key of the last target generated.
    sTargetDBType = key;
    // The connection is opened even for script-only runs, and a failure raises MigrationError with
    // passwords masked.
    m_connected = OpenTargetConnection();
    const bool loaded = LoadStructureXML();
    // Access and SQL Server stop without writing anything if either step failed. Oracle and DB2 go
    // on with a loaded document, so their script is still built, and when executing immediately
    // each Run reports the closed connection.
    if (stopOnFailure && (!m_connected || !loaded)) return false;
    if (!loaded) return false;

    // The message text differs by target.
    const QString message = (target == Target::Access || target == Target::Oracle) ? QStringLiteral("Datatype could not be matched")
                                                                                   : QStringLiteral("Datatype couldnot be matched");
    bool result = true;
    const XmlNode database = oSourceDoc->FindNode(QStringLiteral("DATABASE"));
    // With no DATABASE element, nothing is generated (not even indexes or keys), and the result is
    // true.
    if (!database) return result;
    // Names are fixed before any statement, so tables, indexes and foreign keys all resolve a
    // document name to the same target name.
    ChooseTableNames(database);
    for (const XmlNode& table : database.childElements()) {
        if (table.nodeName() != QLatin1String("TABLE") || !IsMarked(table)) continue;
        const QString name = table.attribute(QStringLiteral("Name"));
        RaiseWhile(name, QStringLiteral("Table"), sStatusWorking);

        QStringList columns;
        struct Narrowed {
            QString column, sourceType, targetType, narrowing;
        };
        QList<Narrowed> narrowed;
        for (const XmlNode& column : table.childElements()) {
            if (column.nodeName() != QLatin1String("COLUMN")) continue;
            const QString columnName = column.attribute(QStringLiteral("Name"));
            const QString datatype = column.attribute(QStringLiteral("Datatype"));
            const QString length = column.attribute(QStringLiteral("Length"));
            const QString scale = column.attribute(QStringLiteral("Scale"));
            QString narrowing;
            // An empty result is reported with "table.column" as the object, and the column is
            // still written with no type after its name.
            const QString type = MapDataType(datatype, sSourceDB, key, length, scale, &narrowing);
            if (type.isEmpty() && MigrationDataTypeError)
                MigrationDataTypeError(message, sSourceDB, key, datatype, name + QLatin1Char('.') + columnName);
            // Narrowings are held back and reported only after the table is created, so a failed
            // table never reports one. The source type reads like "NUMERIC(40,10)" or
            // "VARCHAR(300)".
            if (!narrowing.isEmpty())
                narrowed.append({name + QLatin1Char('.') + columnName,
                                 datatype + QLatin1Char('(') + length.trimmed() +
                                     (scale.trimmed().isEmpty() ? QString() : QLatin1Char(',') + scale.trimmed()) + QLatin1Char(')'),
                                 type, narrowing});
            // Only "FALSE", in any case, makes a column non-nullable.
            const bool notNullable = column.attribute(QStringLiteral("Null_Allowed")).toUpper() == QLatin1String("FALSE");
            const bool keyColumn = !column.attribute(QStringLiteral("Primary_Key")).isEmpty();
            bool notNull = false;
            // Oracle columns never get NOT NULL. DB2 gets it on every non-nullable column. The
            // other targets omit it on columns carrying a Primary_Key attribute.
            switch (target) {
            case Target::Oracle: break;
            case Target::Db2: notNull = notNullable; break;
            default: notNull = notNullable && !keyColumn; break;
            }
            columns << ddl::ColumnName(target, columnName) + QLatin1Char(' ') + type +
                           (notNull ? QStringLiteral(" NOT NULL") : QString());
        }
        const QString statement =
            QStringLiteral("Create Table ") + TableIn(target, name) + QLatin1Char('(') + columns.join(QLatin1Char(',')) + QLatin1Char(')');
        // A failed table makes the result false, but it is still counted, scripted and given its
        // Done event.
        if (!Run(statement, name)) {
            result = false;
        } else {
            if (MigrationDataTypeNarrowed)
                for (const Narrowed& n : narrowed) MigrationDataTypeNarrowed(n.column, n.sourceType, n.targetType, n.narrowing, key, statement);
            // The rename event fires only when the chosen name differs from the table's own joined
            // name.
            const QString own = ddl::JoinedName(name), chosen = m_tableNames.value(name, own);
            if (chosen != own && MigrationTableRenamed) MigrationTableRenamed(name, chosen, own, key, statement);
        }
        RaiseWhile(name, QStringLiteral("Table"), sStatusDone);
        // This counts attempted tables, whether or not they succeeded.
        ++lObjectsMigrated;
        AddToScript(statement);
    }
    // Indexes and foreign keys follow every table, so the tables they refer to are already
    // created. Their failures do not change the returned result.
    GenerateIndexes(target);
    GenerateForeignKeys(target);
    return result;
}

// ---- primary keys and indexes ------------------------------------------------------------------

namespace {
bool IsPrimaryKeyIndex(const XmlNode& index) {
    // Blanks are removed and the text lower-cased, so "Primary Key" and "PRIMARYKEY" count, while
    // "Primary_Key" does not.
    auto squeezed = [](QString s) { return s.remove(QLatin1Char(' ')).toLower(); };
    return squeezed(index.attribute(QStringLiteral("Description"))).contains(QLatin1String("primarykey")) ||
           squeezed(index.attribute(QStringLiteral("Name"))).contains(QLatin1String("primarykey"));
}

// A migrated table whose columns name a primary key that the catalogue gave no index
// for (SQLite's INTEGER PRIMARY KEY, for one): a new, unattached INDEX element for
// that key, so the key is created with the table. Empty when the table needs none.
XmlNode ImpliedPrimaryKey(cXML& doc, const XmlNode& table) {
    QStringList columns;
    QString keyName;
    for (const XmlNode& child : table.childElements()) {
        // Any primary-key index already under the table means nothing is added.
        if (child.nodeName() == QLatin1String("INDEX") && IsPrimaryKeyIndex(child)) return XmlNode();
        if (child.nodeName() == QLatin1String("COLUMN") && !child.attribute(QStringLiteral("Primary_Key")).isEmpty()) {
            columns << child.attribute(QStringLiteral("Name"));
            // The constraint name is taken from the last key column's Primary_Key value; the
            // columns keep document order.
            keyName = child.attribute(QStringLiteral("Primary_Key"));
        }
    }
    if (columns.isEmpty()) return XmlNode();
    XmlNode index = doc.CreateElement(QStringLiteral("INDEX"));
    index.setAttribute(QStringLiteral("Name"), keyName);
    index.setAttribute(QStringLiteral("Column_Name"), columns.join(QLatin1Char(',')));
    index.setAttribute(QStringLiteral("Description"), QStringLiteral("Primary Key"));
    index.setAttribute(QStringLiteral("Table_Name"), table.attribute(QStringLiteral("Name")));
    // Marked so that GenerateIndexes, which appends this element to the table, picks it up like
    // any chosen index.
    index.setAttribute(QStringLiteral("Migrate"), QStringLiteral("1"));
    return index;
}
}  // namespace

namespace {

// Whether the target's CREATE INDEX takes DESC after a column.
bool TakesDescending(Target target) { return target != Target::SqlServer65 && target != Target::None; }

// Whether the target's CREATE INDEX takes an expression where a column stands
// (Oracle's function-based indexes).
bool TakesExpressions(Target target) { return target == Target::Oracle; }

// The names of the columns of the table an index stands under.
QStringList TableColumns(const XmlNode& index) {
    QStringList names;
    // For an index appended by ImpliedPrimaryKey, the parent is the table it was appended to.
    for (const XmlNode& child : index.parentNode().childElements())
        if (child.nodeName() == QLatin1String("COLUMN")) names << child.attribute(QStringLiteral("Name"));
    return names;
}

// The key columns of an index in the target's statement, each descending one with
// DESC where the statement can say so ('descending' false: never), an expression
// written as it stands; appends each expression to 'expressions' and to dropped what
// the target cannot express of the source's index: its method, its descending
// columns (where they mix with ascending ones), its included columns, its predicate.
QString IndexColumns(Target target, const XmlNode& index, bool descending, QStringList& expressions, QStringList& dropped) {
    const QStringList tableColumns = TableColumns(index);
    // Both attributes are split against the same table columns, so items match when their text and
    // their expression flag both agree.
    const QList<ddl::ListItem> down = ddl::SplitColumnList(index.attribute(QStringLiteral("Descending")), tableColumns);
    const auto isDown = [&](const ddl::ListItem& item) {
        return std::any_of(down.cbegin(), down.cend(),
                           [&](const ddl::ListItem& d) { return d.text == item.text && d.expression == item.expression; });
    };
    QStringList columns, notDown;
    for (const ddl::ListItem& item : ddl::SplitColumnList(index.attribute(QStringLiteral("Column_Name")), tableColumns)) {
        // Expressions are written verbatim, while plain columns go through the target's quoting.
        QString written = item.expression ? item.text : ddl::ColumnName(target, item.text);
        if (item.expression) expressions << item.text;
        if (isDown(item)) {
            if (descending) written += QStringLiteral(" DESC");
            else notDown << item.text;
        }
        columns << written;
    }
    const QString method = index.attribute(QStringLiteral("Method")).trimmed();
    if (!method.isEmpty()) dropped << QStringLiteral("USING ") + method;
    // An index whose columns all descend is the ascending one read backwards: only a
    // mix of directions is lost without DESC.
    if (!notDown.isEmpty() && notDown.size() < columns.size()) dropped << notDown.join(QLatin1Char(',')) + QStringLiteral(" DESC");
    const QString include = index.attribute(QStringLiteral("Include")).trimmed();
    if (!include.isEmpty()) dropped << QStringLiteral("INCLUDE (") + include + QLatin1Char(')');
    const QString where = index.attribute(QStringLiteral("Where")).trimmed();
    if (!where.isEmpty()) dropped << QStringLiteral("WHERE ") + where;
    return columns.join(QLatin1Char(','));
}

}  // namespace

void cMigrate::GenerateIndexes(Target target) {
    XmlNodeList indexes;
    // Implied primary keys are appended to marked tables first, so the same loop collects them
    // with the catalogue's indexes. This changes oSourceDoc for the rest of this run.
    for (XmlNode table : oSourceDoc->GetNodes(QStringLiteral("DATABASE/TABLE"))) {
        if (IsMarked(table))
            if (XmlNode implied = ImpliedPrimaryKey(*oSourceDoc, table)) table.appendChild(implied);
        // Indexes are gathered from every table; only each index's own mark decides whether it is
        // built.
        for (const XmlNode& child : table.childElements())
            if (child.nodeName() == QLatin1String("INDEX")) indexes << child;
    }
    for (const XmlNode& index : indexes) {
        if (!IsMarked(index)) continue;
        const QString name = index.attribute(QStringLiteral("Name"));
        RaiseWhile(name, QStringLiteral("Index"), sStatusWorking);
        // Every index gets a fresh random name; the source name appears only in events.
        const QString newName = NewObjectName(QStringLiteral("IX_"));
        const QString description = index.attribute(QStringLiteral("Description"));
        QString table = index.attribute(QStringLiteral("Table_Name"));
        // An index without Table_Name takes the name of the table it stands under.
        if (table.isEmpty()) table = index.parentNode().attribute(QStringLiteral("Name"));

        const bool primaryKey = IsPrimaryKeyIndex(index);
        // None of the targets has index methods, included columns or partial indexes:
        // such an index is created over the whole table with its key columns, and
        // what was left out is told. An index of an expression is made only where the
        // target indexes expressions; elsewhere it is left out and told.
        QStringList dropped, expressions;
        // A primary key never gets DESC, whatever the target.
        const QString columns = IndexColumns(target, index, !primaryKey && TakesDescending(target), expressions, dropped);
        // A skipped index is neither run nor scripted nor counted, and gets no Done event.
        if (!expressions.isEmpty() && (primaryKey || !TakesExpressions(target))) {
            if (MigrationIndexLeftOut) MigrationIndexLeftOut(name, expressions.join(QStringLiteral(", ")), KeyOf(target));
            continue;
        }
        QString statement;
        if (primaryKey) {
            // For SQL Server and Access the chosen table name is bracketed directly and the
            // constraint name double-quoted. Other targets go through TableIn with a bare
            // constraint name.
            const bool bracketed = target == Target::SqlServer || target == Target::Access;
            // Tables that are not migrated fall back to their own joined name.
            const QString chosen = m_tableNames.value(table, ddl::JoinedName(table));
            statement = QStringLiteral("Alter table ") + (bracketed ? ddl::Bracketed(chosen) : TableIn(target, table)) +
                        QStringLiteral(" ADD CONSTRAINT ") + (bracketed ? ddl::DoubleQuoted(newName) : newName) +
                        QStringLiteral(" PRIMARY KEY (") + columns + QLatin1Char(')');
        } else {
            QString indexName;
            switch (target) {
            case Target::Access: indexName = ddl::Bracketed(newName); break;
            case Target::SqlServer65: indexName = newName; break;
            // SQL Server, Oracle and DB2 get the upper-cased name in double quotes.
            default: indexName = ddl::DoubleQuoted(newName.toUpper()); break;
            }
            // The catalogue readers write the word as "Unique": any case counts.
            statement = QStringLiteral("Create ") +
                        (description.contains(QLatin1String("unique"), Qt::CaseInsensitive) ? QStringLiteral("UNIQUE ") : QString()) +
                        QStringLiteral(" INDEX ") + indexName + QStringLiteral(" on ") + TableIn(target, table) +
                        QLatin1Char('(') + columns + QLatin1Char(')');
        }
        // In script-only mode Run returns true, so the dropped parts are reported for every
        // scripted index that has any.
        if (Run(statement, name) && !dropped.isEmpty() && MigrationRuleNotCarried)
            MigrationRuleNotCarried(name, dropped.join(QStringLiteral(" and ")), KeyOf(target), statement);
        AddToScript(statement);
        RaiseWhile(name, QStringLiteral("Index"), sStatusDone);
        ++lObjectsMigrated;
    }
}

// ---- foreign keys -------------------------------------------------------------------------------

namespace {

// A referential action as the catalogues write it; "" for no action, the product's
// default (NO ACTION, a rule code, nothing).
QString RuleWord(const QString& rule) {
    // simplified() collapses inner blanks, so "set   null" matches "SET NULL". "NO ACTION", blanks
    // and rule codes give "".
    const QString word = rule.simplified().toUpper();
    for (const char* action : {"CASCADE", "SET NULL", "SET DEFAULT", "RESTRICT"})
        if (word == QLatin1String(action)) return word;
    return QString();
}

// The actions the target's foreign-key statement takes after ON UPDATE or ON DELETE.
bool TakesRule(Target target, bool onDelete, const QString& word) {
    // Access and SQL Server take CASCADE both ways. Oracle takes only ON DELETE CASCADE or SET
    // NULL. DB2 takes RESTRICT both ways and CASCADE or SET NULL on delete. SQL Server 6.5 takes
    // none.
    switch (target) {
    case Target::Access:
    case Target::SqlServer: return word == QLatin1String("CASCADE");
    case Target::Oracle: return onDelete && (word == QLatin1String("CASCADE") || word == QLatin1String("SET NULL"));
    case Target::Db2:
        return word == QLatin1String("RESTRICT") ||
               (onDelete && (word == QLatin1String("CASCADE") || word == QLatin1String("SET NULL")));
    default: return false;
    }
}

// Appends to clause each rule the target can write and to dropped each one it cannot.
// RESTRICT needs no words where the dialect has none for it: a key without a rule
// refuses the change as well.
void ReferentialActions(Target target, const QString& updateRule, const QString& deleteRule, QString& clause,
                        QStringList& dropped) {
    // Update comes before delete, so the clause reads "ON UPDATE … ON DELETE …". For Oracle, an
    // update rule of CASCADE and a delete rule of SET NULL give " ON DELETE SET NULL" and drop "ON
    // UPDATE CASCADE".
    for (const bool onDelete : {false, true}) {
        const QString word = RuleWord(onDelete ? deleteRule : updateRule);
        if (word.isEmpty()) continue;
        const QString action = (onDelete ? QStringLiteral("ON DELETE ") : QStringLiteral("ON UPDATE ")) + word;
        if (TakesRule(target, onDelete, word)) clause += QLatin1Char(' ') + action;
        else if (word != QLatin1String("RESTRICT")) dropped << action;
    }
}

}  // namespace

void cMigrate::GenerateForeignKeys(Target target) {
    // A foreign key over several columns is written as one element per column pair,
    // each with the key's name, tables and rules: they make one constraint.
    struct ForeignKey {
        QString name, foreignKeyTable, primaryKeyTable, updateRule, deleteRule, deferrable;
        QStringList related, referenced;
    };
    QList<ForeignKey> keys;
    QHash<QString, qsizetype> byIdentity;
    // Unmarked elements are skipped, so a key whose pairs are only partly marked is built from its
    // marked pairs alone.
    for (const XmlNode& element : oSourceDoc->GetNodes(QStringLiteral("DATABASE/TABLE/FOREIGNKEY"))) {
        if (!IsMarked(element)) continue;
        const QString name = element.attribute(QStringLiteral("Name"));
        const QString fkTable = element.attribute(QStringLiteral("ForeignKeyTable"));
        const QString pkTable = element.attribute(QStringLiteral("PrimaryKeyTable"));
        // NUL separators keep name "a" with table "bc" apart from name "ab" with table "c".
        const QString identity = name + QChar(0) + fkTable + QChar(0) + pkTable;
        auto found = byIdentity.constFind(identity);
        if (found == byIdentity.constEnd()) {
            found = byIdentity.insert(identity, keys.size());
            // The rules and the deferrable setting come from the first element of a group; later
            // elements only add column pairs.
            keys.append({name, fkTable, pkTable, element.attribute(QStringLiteral("UpdateRule")),
                         element.attribute(QStringLiteral("DeleteRule")),
                         element.attribute(QStringLiteral("Deferrable")).simplified().toUpper(), {}, {}});
        }
        // Both lists grow together in document order, so the n-th related column pairs with the
        // n-th referenced one.
        keys[*found].related << element.attribute(QStringLiteral("RelatedColumn"));
        keys[*found].referenced << element.attribute(QStringLiteral("PrimaryKeyColumn"));
    }

    for (const ForeignKey& key : keys) {
        RaiseWhile(key.name, QStringLiteral("Foreign Key"), sStatusWorking);
        QString newName = NewObjectName(QStringLiteral("FK_"));
        // SQL Server 6.5 takes the generated name bare; every other target gets it double-quoted.
        if (target != Target::SqlServer65) newName = ddl::DoubleQuoted(newName);
        QString actions;
        QStringList dropped;
        ReferentialActions(target, key.updateRule, key.deleteRule, actions, dropped);
        // Only Oracle's keys can wait for the end of the transaction.
        if (key.deferrable == QLatin1String("INITIALLY DEFERRED") || key.deferrable == QLatin1String("INITIALLY IMMEDIATE")) {
            const QString deferrable = QStringLiteral("DEFERRABLE ") + key.deferrable;
            if (target == Target::Oracle) actions += QLatin1Char(' ') + deferrable;
            else dropped << deferrable;
        }
        // Each element names one column as it stands: a name with a comma or a blank
        // at either end is not split or trimmed.
        const QString statement = QStringLiteral("Alter table ") + TableIn(target, key.foreignKeyTable) +
                                  QStringLiteral(" ADD CONSTRAINT ") + newName + QStringLiteral(" FOREIGN KEY (") +
                                  ddl::ColumnList(target, key.related) + QStringLiteral(") References ") +
                                  TableIn(target, key.primaryKeyTable) + QLatin1Char('(') +
                                  ddl::ColumnList(target, key.referenced) + QLatin1Char(')') + actions;
        // As with indexes, dropped rules are reported after a successful or script-only Run.
        if (Run(statement, key.name) && !dropped.isEmpty() && MigrationRuleNotCarried)
            MigrationRuleNotCarried(key.name, dropped.join(QStringLiteral(" and ")), KeyOf(target), statement);
        AddToScript(statement);
        RaiseWhile(key.name, QStringLiteral("Foreign Key"), sStatusDone);
        ++lObjectsMigrated;
    }
}

// ---- statements and the script -----------------------------------------------------------------

bool cMigrate::Run(const QString& statement, const QString& objectName) {
    // Script-only mode reports success without touching the connection.
    if (!bExecuteImmediately) return true;
    try {
        // A missing or failed connection is reported through the same path, so each statement
        // raises its own MigrationError.
        if (!oTargetConnection || !m_connected)
            throw platform::RuntimeError(platform::ado::adErrClosed,
                                         QStringLiteral("Operation is not allowed when the object is closed."));
        oTargetConnection->Execute(statement);
        return true;
    } catch (const std::exception& e) {
        const auto [number, description] = Describe(e);
        // The failing statement is passed as the query text, with the source object's name.
        if (MigrationError) MigrationError(qint32(number), description, objectName, statement);
        return false;
    }
}

// Every statement is scripted, whether or not it ran, followed by the "Go" line.
void cMigrate::AddToScript(const QString& statement) { sAllQueries += statement + Separator(); }

// Used names are remembered for the life of the object and never released. The whole name, prefix
// included, is stored, so the same digits may serve both an IX_ and an FK_ name.
QString cMigrate::NewObjectName(const QString& prefix) {
    for (;;) {
        // Fifteen digits, as the random part has always been written.
        const quint64 digits = QRandomGenerator::global()->bounded(Q_UINT64_C(100000000000000), Q_UINT64_C(1000000000000000));
        const QString name = prefix + QString::number(digits);
        if (!m_usedNames.contains(name)) {
            m_usedNames.insert(name);
            return name;
        }
    }
}

bool cMigrate::ExecuteAll(const QString& sExecuteQuery) {
    // Only whole lines reading "Go" separate statements.
    static const QRegularExpression separator(QStringLiteral("(?:^|\\r?\\n)Go[ \\t]*(?:\\r?\\n|$)"));
    // The connection must already be open from a Generate call, or nothing runs.
    if (!oTargetConnection || !m_connected) return false;
    for (const QString& piece : sExecuteQuery.split(separator)) {
        if (piece.trimmed().isEmpty()) continue;
        try {
            // The first failing piece ends the run with false and no event; pieces executed before
            // it stay applied.
            oTargetConnection->Execute(piece);
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}
