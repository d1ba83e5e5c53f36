/*
 * Reads a database's catalogue through an ADO connection and writes it into two documents. The
 * structure document (oStructureXML) gets a DATABASE root with TABLE, VIEW and STOREDPROCEDURE
 * elements, and the tree document (oLHXML) gets folders and items under the current group and
 * connection. After ADOConnect or ConnectWhileWaiting opens the connection, GenerateXML calls
 * StartXML, then reads tables (with their columns, primary keys, checks, indexes, foreign keys and
 * triggers), then views and procedures, and last records which kinds went unread. For each kind,
 * the catalogue entry returned by Known chooses between an ADO schema rowset (type "ADO" or no
 * entry) and a catalogue command whose column names it supplies. Raise reports progress and
 * returns the cancel flag, which every loop tests. The per-import caches (parent nodes, object
 * places, unsupported rowsets, the primary-key listing) are cleared at the start and the end of
 * GenerateXML.
 */
#include "import/cADODB.h"

#include "core/KindsRead.h"
#include "core/ObjectMarks.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "import/CatalogueQuery.h"
#include "import/DeclaredType.h"
#include "platform/OffThread.h"
#include "platform/adox/Adox.h"
#include "platform/ui/Host.h"

#include <algorithm>

#include <QDateTime>
#include <QLocale>

using namespace bGlobal;
using platform::RuntimeError;
using platform::ado::RecordsetPtr;

namespace {

// A catalogue value as the text written into the documents: Null is empty, Booleans
// are "True"/"False", dates follow the locale.
QString text(const QVariant& v) {
    // Null and invalid values give an empty text. Doubles keep 15 significant digits, so 0.1 is
    // written as "0.1" and not as its full binary expansion.
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: return QLocale::system().toString(v.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QDate: return QLocale::system().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

// True when a value reads as a number (Booleans count, as True is -1).
bool numeric(const QVariant& v, double* out = nullptr) {
    if (v.isNull() || !v.isValid()) return false;
    if (v.typeId() == QMetaType::Bool) {
        if (out) *out = v.toBool() ? -1 : 0;
        return true;
    }
    bool ok = false;
    // Any other type is judged by its trimmed text, so " 12 " reads as 12 and "abc" is not a
    // number.
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok && out) *out = d;
    return ok;
}

// A numeric value is true whenever it is non-zero, so both -1 and 1 count. Other text is true only
// when it is "true" in any case, so "YES" is false.
bool isTrue(const QVariant& v) {
    double d = 0;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (numeric(v, &d)) return d != 0;
    return v.toString().trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// The scale of a column whose ADO type is an exact numeric one (NUMERIC, DECIMAL) or a
// floating-point one declared with digits after the point (MariaDB's FLOAT(8,2)), as
// the columns rowset gives it; "" for any other type and where the rowset has none.
QString declaredScale(const QVariant& adoType, const QVariant& scale) {
    double code = 0;
    // A missing scale, or a type code that is not a number, gives "" before the type is checked.
    if (scale.isNull() || !scale.isValid() || !numeric(adoType, &code)) return {};
    using namespace platform::ado;
    // For example, type code adNumeric with scale 2 gives "2", while a character type gives ""
    // whatever its scale.
    const int type = int(code);
    if (type != adNumeric && type != adDecimal && type != adSingle && type != adDouble) return {};
    return QString::number(scale.toInt());
}

// True when the indexes rowset's row is a key column kept in descending order.
bool descendingRow(const RecordsetPtr& rs) {
    // A row without a COLLATION field counts as ascending.
    return rs->HasField(QStringLiteral("COLLATION")) && rs->Fields(QStringLiteral("COLLATION")).toInt() == platform::ado::DB_COLLATION_DESC;
}

// Adds 'item' to the ","-separated list in 'attribute' of 'element'.
void AddToList(XmlNode& element, const QString& attribute, const QString& item) {
    // Starting from an empty list, adding "a" gives "a" and then adding "b" gives "a,b". No
    // duplicate check is made.
    const QString list = element.attribute(attribute);
    element.setAttribute(attribute, list.isEmpty() ? item : list + QLatin1Char(',') + item);
}

// Treats a null pointer, a closed recordset and one with no rows (BOF or EOF) alike. Callers can
// then loop from the current row to EOF without a further check.
bool atEnd(const RecordsetPtr& rs) { return !rs || rs->State() != platform::ado::adStateOpen || rs->IsBOF() || rs->IsEOF(); }

// The position after n: positions are ints, wider than any count of objects a
// document can hold.
int next(int n) { return n + 1; }

// Uses the same locale short format as the dates written by text(), so the Time and CreatedOn
// stamps match the catalogue dates.
QString now() { return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat); }

QString brLines(QString s, bool loneCarriageReturn, bool loneLineFeed) {
    // Pairs go first so that CRLF becomes one <BR/> and not two. With both flags set,
    // "a\r\nb\rc\nd" becomes "a<BR/>b<BR/>c<BR/>d".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<BR/>"));
    if (loneCarriageReturn) s.replace(QLatin1Char('\r'), QStringLiteral("<BR/>"));
    if (loneLineFeed) s.replace(QLatin1Char('\n'), QStringLiteral("<BR/>"));
    return s;
}

// Places the value at its restriction index with nulls before it, e.g. position 2 and "T" give
// {null, null, "T"}.
QVariantList restriction(int position, const QString& value) {
    QVariantList r;
    for (int i = 0; i < position; ++i) r << QVariant();
    r << value;
    return r;
}

// Which products have their views, procedures and triggers read: SQL Server, Oracle
// and a connection string of the user's own (OTHERS); not Access (read through its own
// catalogue) nor DB2. Personal Oracle has its procedures and triggers read but not its
// views.
bool readsProcedures(int type) { return (type >= bGlobal::dbSQLServer2000 && type <= bGlobal::dbPersonalOracle) || type == bGlobal::dbOthers; }
// Views stop at dbOracle7 while procedures run to dbPersonalOracle, which is how Personal Oracle
// gets procedures and triggers but no views.
bool readsViews(int type) { return (type >= bGlobal::dbSQLServer2000 && type <= bGlobal::dbOracle7) || type == bGlobal::dbOthers; }

// A catalogue command that is blank reads nothing: an entry kept only to hold the
// positions of the entries after it.
platform::ado::RecordsetPtr execute(platform::ado::Connection& connection, const QString& command) {
    // Returns an empty, unopened recordset, which atEnd treats as having no rows.
    if (command.trimmed().isEmpty()) return std::make_shared<platform::ado::Recordset>();
    return connection.Execute(command);
}

// The rows listing a kind of object: the schema rowset under the restrictions when
// the catalogue has no command of its own for the kind ('fromRowset'), else the
// answer to the kind's catalogue command (about 'objectName' where it takes one).
using RowsetOpener = std::function<platform::ado::RecordsetPtr(int schemaId, const QVariantList& restrictions)>;
platform::ado::RecordsetPtr openListing(platform::ado::Connection& connection, const catalogue::Entry& entry, int kind,
                                        bool fromRowset, int schemaId, const RowsetOpener& openRowset,
                                        const QVariantList& restrictions = QVariantList(), const QString& objectName = QString()) {
    if (fromRowset) return openRowset(schemaId, restrictions);
    return execute(connection, catalogue::BuildCommand(entry, kind, objectName));
}

}  // namespace

// Looks up the catalogue entry without caching it, so callers outside an import, such as the
// wizard's summary, can ask too.
bool cADODB::ReadsKind(int databaseType, int kind) {
    if (databaseType == dbMorvalexXML) return true;  // a structure file holds what it holds
    KnownEntry known{catalogue::Lookup(databaseType, kind), QString()};
    known.type = known.entry.type();
    return ReadsKind(databaseType, kind, known);
}

bool cADODB::ReadsKind(int databaseType, int kind, const KnownEntry& known) {
    if (databaseType == dbMorvalexXML) return true;
    const catalogue::Entry& entry = known.entry;
    // An entry with an empty TYPE only holds the positions of the entries after it.
    const bool fromCatalogue = entry.exists() && !known.type.isEmpty();
    switch (kind) {
    // Access types read their views through GenerateAccessViewsXML, so they count as read even
    // though readsViews excludes them.
    case catalogue::Views: return readsViews(databaseType) || (databaseType >= dbAccessXP && databaseType <= dbAccess97);
    case catalogue::Procedures: return gImportStoredProcedures && fromCatalogue && readsProcedures(databaseType);
    case catalogue::Triggers: return gImportTriggers && fromCatalogue && readsProcedures(databaseType);
    case catalogue::Indexes: return entry.exists();
    default: return true;
    }
}

// For example, "Orders" with {1, 2, 3} gives "Orders|1|2|3". The numbers keep keys apart for
// objects of one name in different groups, connections or tables.
QString cADODB::ItemKey(const QString& name, std::initializer_list<int> numbers) {
    QString key = name;
    for (const int n : numbers) {
        key += QLatin1Char('|');
        key += QString::number(n);
    }
    return key;
}

const cADODB::KnownEntry& cADODB::Known(int kind) {
    // m_known is indexed by kind, and at() throws for a kind beyond its size. The slot is filled
    // on first use from gDatabaseType, and GenerateXML resets it so that each import looks its
    // entries up again.
    std::optional<KnownEntry>& slot = m_known.at(size_t(kind));
    if (!slot) {
        slot.emplace();
        slot->entry = catalogue::Lookup(gDatabaseType, kind);
        slot->type = slot->entry.type();
    }
    return *slot;
}

cADODB::cADODB() {
    // Catalogue statements run off the window's thread so a silent server neither
    // freezes the window nor keeps a cancel from acting (ADOConnect turns it on once
    // the connection is open).
    m_connection.CancelRequested = [this] {
        // Once a cancel is seen it latches: m_cancel stays true and the host's callback is not
        // asked again.
        if (!m_cancel && CancelRequested && CancelRequested()) m_cancel = true;
        return m_cancel;
    };
}
cADODB::~cADODB() = default;

bool cADODB::Raise(QString objectName, QString objectType, QString importStatus, qint16 increment, QString message) {
    // The handler sees the current cancel flag. The flag returned afterwards is what callers test
    // to stop; with no handler, only the flag already set is returned.
    if (WhileImporting) WhileImporting(objectName, objectType, importStatus, increment, message, m_cancel);
    return m_cancel;
}

QString cADODB::ConnectionPath() const {
    // The connection step carries no index here; callers either append "[c]" or pass the
    // connection index as Append's position.
    return QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[%1]/DATABASECONNECTION").arg(gGroupIndex);
}

XmlNode cADODB::Append(cXML& document, const QString& element, const QStringList& attributes, const QString& parentPath,
                       int position) {
    // The parent is addressed as "path[position]", e.g. ("DATABASE", 0) gives "DATABASE[0]". That
    // string is also the cache key in m_parents.
    const QString path = parentPath + QLatin1Char('[') + QString::number(position) + QLatin1Char(']');
    const XmlNode root = document.DocumentElement();
    XmlNode parent = m_parents.value(path);
    // A cached node from another document, such as one left from before StartXML replaced the
    // structure document, is looked up again.
    if (!parent || parent.document() != root.document()) {
        parent = document.FindNode(path);
        if (!parent) return XmlNode();  // as AppendChild: no such parent, nothing appended
        m_parents.insert(path, parent);
    }
    return AppendUnder(document, parent, element, attributes);
}

XmlNode cADODB::AppendUnder(cXML& document, const XmlNode& parent, const QString& element, const QStringList& attributes) {
    // A null parent, or an element that could not be created, gives a null node. Callers test the
    // result before setting further attributes on it.
    if (!parent) return XmlNode();
    XmlNode created = document.CreateElement(element, attributes);
    return created ? XmlNode(parent).appendChild(created) : XmlNode();
}

XmlNode cADODB::AppendUnder(cXML& document, const XmlNode& parent, const QString& element,
                            std::initializer_list<XmlAttribute> attributes) {
    if (!parent) return XmlNode();
    XmlNode created = document.NewElement(element, attributes);
    return created ? XmlNode(parent).appendChild(created) : XmlNode();
}

XmlNode cADODB::AddTreeEntry(const QString& element, const QStringList& attributes, const QString& parentPath, int position) {
    // Every tree write needs the tree document and throws ObjectRequired when there is none.
    if (!oLHXML) throw RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object required"));
    return Append(*oLHXML, element, attributes, parentPath, position);
}

void cADODB::AddTableFolder(const QString& element, const QString& name, int levelCode) {
    if (!oLHXML) throw RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object required"));
    // m_table is the current table's position, the same number that AddTable used in its Key and
    // RHXPath.
    const int t = m_table;
    const XmlNode folder = AppendUnder(*oLHXML, m_tableItem, element,
                                       {QStringLiteral("Name=") + name,
                                        QStringLiteral("Key=") + ItemKey(name, {gGroupIndex, gConnectionIndex, t}),
                                        QStringLiteral("RHXPath=%1").arg(levelCode) + gDecimalSymbol + QString::number(t)});
    // A table's folder of a kind is made once, before its first item.
    if (!m_tableFolders.contains(element)) m_tableFolders.insert(element, folder);
}

void cADODB::AddTableItem(const QString& element, const QString& folder, const QString& name, int i) {
    if (!oLHXML) throw RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object required"));
    const int t = m_table;
    // The folder is found by element name in m_tableFolders. With no such folder the parent is
    // null and nothing is appended.
    AppendUnder(*oLHXML, m_tableFolders.value(folder), element,
                {{"Name", name},
                 {"Key", ItemKey(name, {gGroupIndex, gConnectionIndex, t, i})},
                 {"RHXPath", QStringLiteral("DATABASE/TABLE[") + QString::number(t) + QStringLiteral("]/") + element +
                                 QLatin1Char('[') + QString::number(i) + QLatin1Char(']')}});
}

void cADODB::AddTablesFolder() {
    const int g = gGroupIndex, c = gConnectionIndex;
    // GenerateTablesXML calls this once per import, on its first table, and places the folder
    // under the connection at gConnectionIndex.
    AddTreeEntry(QStringLiteral("TABLES"),
                 {QStringLiteral("Name=Tables"), QStringLiteral("Key=Tables|%1|%2").arg(g).arg(c), QStringLiteral("RHXPath=4"),
                  QStringLiteral("Description=Tables available in database ") + gDatabaseName},
                 ConnectionPath(), c);
}

void cADODB::AddTable(const QString& name, const QString& created) {
    const int g = gGroupIndex, c = gConnectionIndex;
    // Clearing the folders makes each table create its own INDEXES, TRIGGERS and FOREIGNKEYS
    // folders.
    m_tableFolders.clear();
    // The tree item and the structure element are kept in members so that the folders, items,
    // columns, indexes, keys and triggers that follow land under this table.
    m_tableItem = AddTreeEntry(QStringLiteral("TABLE"),
                               {QStringLiteral("Name=") + name, QStringLiteral("Key=") + ItemKey(name, {g, c, m_table}),
                                QStringLiteral("RHXPath=DATABASE/TABLE[%1]").arg(m_table), QStringLiteral("CreatedOn=") + created},
                               ConnectionPath() + QStringLiteral("[%1]/TABLES").arg(c), 0);
    m_tableElement = AddStructureElement(QStringLiteral("TABLE"),
                                         {QStringLiteral("Name=") + name, QStringLiteral("CreatedOn=") + created,
                                          QStringLiteral("Report=1"), QStringLiteral("Migrate=0")},
                                         QStringLiteral("DATABASE"), 0);
}

XmlNode cADODB::AddStructureElement(const QString& element, const QStringList& attributes, const QString& parentPath,
                                    int position) {
    // Requires the structure document that StartXML creates.
    return Append(*oStructureXML, element, attributes, parentPath, position);
}

XmlNode cADODB::AddTableElement(const QString& element, std::initializer_list<XmlAttribute> attributes) {
    return AppendUnder(*oStructureXML, m_tableElement, element, attributes);
}

void cADODB::AddScript(const QString& ownerPath, int position, const QString& script) {
    // When no owner exists at that position, the SQLSCRIPT is not created and AddScriptTo throws
    // ObjectRequired.
    AddScriptTo(Append(*oStructureXML, QStringLiteral("SQLSCRIPT"), {}, ownerPath, position), script);
}

void cADODB::AddScriptTo(XmlNode holder, const QString& script) {
    if (!holder) throw RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object required"));
    // The script goes in as a CDATA section, so its characters, the <BR/> markers included, stay
    // text rather than markup.
    holder.appendChild(oStructureXML->CreateCDataElement(script));
}

QString cADODB::NamePart(const QString& part) {
    // Quotes a part that holds a dot or starts with a quote, doubling any quotes inside. "a.b"
    // becomes "\"a.b\"", a part starting with a quote has that quote doubled, and "t" stays t.
    if (!part.contains(QLatin1Char('.')) && !part.startsWith(QLatin1Char('"'))) return part;
    return QLatin1Char('"') + QString(part).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString cADODB::DocumentName(const QVariant& schema, const QVariant& name) const {
    const QString inSchema = text(schema), own = text(name);
    const QString defaultSchema = m_connection.DefaultSchema();
    // Where the engine has schemas a part holding a dot is quoted, so that schema "s.a"
    // with table "t" and table "s.a.t" of the default schema keep names of their own.
    return inSchema.isEmpty() || defaultSchema.isEmpty() ? own
           : inSchema == defaultSchema                   ? NamePart(own)
                                                         : NamePart(inSchema) + QLatin1Char('.') + NamePart(own);
}

QString cADODB::ObjectName(const QVariant& catalog, const QVariant& schema, const QVariant& name, bool listed) {
    const QString inSchema = text(schema), own = text(name), inCatalog = text(catalog);
    QString documentName = DocumentName(schema, name);
    // An object of another database (a key of one of its tables that refers to this
    // one) is named with its database.
    if (!inCatalog.isEmpty() && !m_connectedDatabase.isEmpty() && inCatalog != m_connectedDatabase)
        documentName = NamePart(inCatalog) + QLatin1Char('.') + (inSchema.isEmpty() ? NamePart(own) : documentName);
    // Records the object's own catalog, schema and name under its document name for
    // ObjectRestriction. A listed object replaces any earlier record, while a merely referenced
    // one only fills a gap.
    if (listed || !m_objects.contains(documentName)) m_objects.insert(documentName, ObjectPlace{text(catalog), inSchema, own});
    return documentName;
}

QString cADODB::ListedName(const RecordsetPtr& rows, bool fromRowset, const QString& nameField, const QString& schemaField,
                           bool listed) {
    // A catalogue command's row holds the plain name, and no place is recorded for it.
    if (!fromRowset) return text(rows->Fields(nameField));
    QString catalogField = schemaField;
    // The catalog field is named after the schema field, e.g. "PK_TABLE_SCHEMA" gives
    // "PK_TABLE_CATALOG". Rows without that field pass a null catalog.
    catalogField.replace(QLatin1String("SCHEMA"), QLatin1String("CATALOG"));
    const QVariant catalog = rows->HasField(catalogField) ? rows->Fields(catalogField) : QVariant();
    return ObjectName(catalog, rows->Fields(schemaField), rows->Fields(nameField), listed);
}

// Restricts a rowset to an object by its own parts where ObjectName recorded them. With "sales.t"
// recorded as catalog "db", schema "sales", name "t" and position 2, the result is {"db", "sales",
// "t"}. An unrecorded name gives {null, null, "sales.t"}.
QVariantList cADODB::ObjectRestriction(const QString& documentName, int namePosition) const {
    const auto it = m_objects.constFind(documentName);
    if (it == m_objects.constEnd()) return restriction(namePosition, documentName);
    QVariantList r = restriction(namePosition, it->name);
    if (!it->catalog.isEmpty()) r[0] = it->catalog;
    if (!it->schema.isEmpty()) r[1] = it->schema;
    return r;
}

// Once the provider answers adErrNotSupported for a schema, later requests for it skip the
// provider and return an empty recordset. The element, when given, is recorded once in m_notRead
// so the document can say the kind was not read; any other error propagates.
RecordsetPtr cADODB::OpenRowset(int schemaId, const QVariantList& restrictions, const QString& element) {
    const auto none = [&] {
        if (!element.isEmpty() && !m_notRead.contains(element)) m_notRead << element;
        return std::make_shared<platform::ado::Recordset>();
    };
    if (m_unsupported.contains(schemaId)) return none();
    try {
        return m_connection.OpenSchema(schemaId, restrictions);
    } catch (const RuntimeError& e) {
        if (e.number() != platform::ado::adErrNotSupported) throw;
        m_unsupported.insert(schemaId);
        return none();
    }
}

void cADODB::RecordKindsNotRead() {
    if (m_notRead.isEmpty() || !oStructureXML) return;
    XmlNode database = oStructureXML->FindNode(QStringLiteral("DATABASE"));
    if (!database) return;
    // Kinds already in the attribute, such as those StartXML wrote for the database type, are
    // kept, and new ones are added without duplicates.
    QStringList kinds = database.attribute(KindsRead::kNotRead).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& kind : std::as_const(m_notRead))
        if (!kinds.contains(kind)) kinds << kind;
    // In one order whichever reader met a kind first, so that a document names them
    // alike from one import to the next.
    static const QStringList order = {QStringLiteral("TABLE"), QStringLiteral("COLUMN"), QStringLiteral("VIEW"),
                                      QStringLiteral("STOREDPROCEDURE"), QStringLiteral("TRIGGER"), QStringLiteral("INDEX"),
                                      QStringLiteral("FOREIGNKEY")};
    const auto place = [](const QString& kind) {
        const qsizetype at = order.indexOf(kind);
        // A kind missing from the list sorts after all listed ones, and the stable sort keeps such
        // kinds in the order they were met.
        return at < 0 ? order.size() : at;
    };
    std::stable_sort(kinds.begin(), kinds.end(), [&](const QString& a, const QString& b) { return place(a) < place(b); });
    database.setAttribute(KindsRead::kNotRead, kinds.join(QLatin1Char(' ')));
}

// ---- connection and driver -------------------------------------------------------------

void cADODB::OpenConnection() {
    m_connection.CursorLocation = platform::ado::adUseClient;
    // An open connection is closed first so that the new connection string takes effect.
    if (m_connection.State() == platform::ado::adStateOpen) m_connection.Close();
    m_connection.ConnectionString = m_connectionString;
    // The open itself runs where this is called (ConnectWhileWaiting calls it on a
    // thread of its own); the catalogue statements then wait in the event loop.
    m_connection.WaitInEventLoop = false;
    m_connection.Open();
    m_connectedDatabase.clear();
    // No value means the provider does not say which database is current. The import then goes on
    // with m_connectedDatabase empty, so ObjectName never prefixes a catalog. An empty name, by
    // contrast, stops the connection.
    if (const std::optional<QString> database = m_connection.CurrentDatabase()) {
        if (database->isEmpty()) {
            m_connection.Close();
            throw RuntimeError(platform::ado::adErrGeneric,
                               QStringLiteral("The connection names no database (its Database is missing or empty), so there "
                                              "is nothing to document."));
        }
        m_connectedDatabase = *database;
    }
    // From here on, catalogue statements wait in the event loop, where the CancelRequested hook
    // set in the constructor can act.
    m_connection.WaitInEventLoop = true;
}

// Opens on the calling thread. Any std::exception is shown to the user and turned into false.
bool cADODB::ADOConnect() {
    try {
        OpenConnection();
        return true;
    } catch (const std::exception& e) {
        ReportConnectFailure(e);
        return false;
    }
}

cADODB::ConnectOutcome cADODB::ConnectWhileWaiting(const std::shared_ptr<cADODB>& reader, const std::function<bool()>& abandon) {
    try {
        const platform::OffThreadEnd end =
            platform::RunOffThreadUnlessAbandoned([reader] { reader->OpenConnection(); }, abandon);
        // Abandoned means abandon() ended the wait before the open finished. An exception that
        // reaches this call is reported and gives Failed.
        return end == platform::OffThreadEnd::Finished ? ConnectOutcome::Connected : ConnectOutcome::Abandoned;
    } catch (const std::exception& e) {
        reader->ReportConnectFailure(e);
        return ConnectOutcome::Failed;
    }
}

void cADODB::ReportConnectFailure(const std::exception& e) {
    // The connection's first provider error, when there is one, replaces the exception's own
    // number and text, since it carries the driver's detail.
    auto [number, description] = Describe(e);
    if (!m_connection.Errors().isEmpty()) {
        number = m_connection.Errors().first().Number;
        description = m_connection.Errors().first().Description;
    }
    const auto box = [](const QString& message, const QString& title) {
        platform::ui::host().message(message, platform::ui::Icon::Critical, platform::ui::Buttons::Ok, title);
    };
    if (number == platform::ado::adErrGeneric) {
        // The driver's own reason tells a mistyped name from a server that is down.
        const QString reason = description.section(QLatin1Char('\n'), 0, 0).trimmed();
        box(QStringLiteral("Please check the server name and database name and try again.") +
                (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason),
            kAppTitle);
    }
    else if (number == platform::ado::adErrLoginFailed)
        box(QStringLiteral("Incorrect database login name and password, try again!"), kAppTitle);
    else if (number == platform::err::FileNotFound || number == platform::err::InvalidFileFormat ||
             number == platform::err::InvalidArgument || number == platform::ado::adErrTimeout)
        box(description, kAppTitle);
    else if (number == platform::adox::jetErrFileNotFound || number == platform::adox::jetErrCannotOpen
             || number == platform::adox::jetErrUnrecognizedFormat || number == platform::adox::jetErrInvalidPassword)
        box(description, kAppTitle);  // an Access file that cannot be read: the reason
    else if (number == platform::ado::adErrProviderNotFound)
        box(QStringLiteral("Selected provider does not exist, please install required components and check again."),
            gApplicationTitle.isEmpty() ? kAppTitle : gApplicationTitle);
    else if (IsOutsideError(number))
        box(description, kAppTitle);  // the driver's own text
    else
        ShowError(number, description, QStringLiteral("ADOConnect"));
    // Every branch ends by closing a connection left open, so a failed connect leaves none behind.
    if (m_connection.State() == platform::ado::adStateOpen) m_connection.Close();
}

bool cADODB::GenerateXML() {
    // The rowsets read for the import are not needed after it, while the caller may
    // keep this reader (and its open connection) for a long while.
    struct ReleaseRowsets {
        cADODB& reader;
        ~ReleaseRowsets() {
            reader.m_connection.ReleaseSchemaCache();
            reader.m_objects.clear();
            reader.m_unsupported.clear();
            reader.m_notRead.clear();
            reader.m_parents.clear();
            reader.m_tableElement = reader.m_tableItem = XmlNode();
            reader.m_tableFolders.clear();
            reader.m_known = {};
            reader.m_primaryKeys = {};
        }
    } release{*this};
    // These are cleared before reading too, so a reader kept from an earlier import starts without
    // its old nodes and lookups.
    m_parents.clear();
    m_known = {};
    m_primaryKeys = {};
    m_unsupported.clear();
    m_notRead.clear();
    return CommandTrapValue(QStringLiteral("GenerateXML"), [&] {
        // The connection string "XML" loads an existing structure file in place of reading a
        // database.
        if (gConnectionString != QLatin1String("XML")) {
            // With the connection closed, nothing is read and false is returned.
            if (m_connection.State() != platform::ado::adStateOpen) return false;
            if (Raise(gDatabaseName, QStringLiteral("Database"), QStringLiteral("Importing"), 20,
                      QStringLiteral("Initializing XML...")))
                return false;
            StartXML();
            GenerateTablesXML();
            // A cancel during the tables skips views and procedures. Those two also test m_cancel
            // themselves.
            if (m_cancel) return false;
            GenerateViewsXML();
            if (gImportStoredProcedures) GenerateStoredProceduresXML();
            // Recorded even when procedures are skipped, so kinds found unsupported while reading
            // tables and views still reach the document.
            RecordKindsNotRead();
            Raise(gDatabaseName, QStringLiteral("Database"), QStringLiteral("Imported"), 20,
                  QStringLiteral("XML generated, please click finish to view the structure in database explorer"));
        } else {
            if (Raise(gDatabaseName, QStringLiteral("Database"), QStringLiteral("Importing"), 20,
                      QStringLiteral("Generating XML...")))
                return false;
            oStructureXML = std::make_shared<cXML>();
            oStructureXML->LoadXMLFile(gDataSource);
            // Objects loaded from a file are marked as imported, as a database import would leave
            // them.
            ObjectMarks::MarkAsImported(oStructureXML->DocumentElement());
            Raise(gDatabaseName, QStringLiteral("Database"), QStringLiteral("Imported"), 20, QStringLiteral("XML generated..."));
        }
        // False whenever a cancel was seen at any point, even after the Imported report.
        return !m_cancel;
    }, false);
}

void cADODB::StartXML() {
    TrapFault(QStringLiteral("StartXML"), [&] {
        m_parents.clear();
        oStructureXML = std::make_shared<cXML>();
        const QString typeName = gDBTypeNames.value(gDatabaseType);
        const QString stamp = now();
        // Kept in m_rootAttributes rather than written at once, so that GetServerInfo can fill
        // reserved slots before InitXMLFile writes the root.
        m_rootAttributes = {QStringLiteral("Name="),
                            QStringLiteral("DatabaseEngine=") + typeName,
                            QStringLiteral("DatabaseType=%1").arg(gDatabaseType),
                            QStringLiteral("DatabaseName=") + gDatabaseName,
                            QStringLiteral("ServerName=") + gServerName,
                            QStringLiteral("Time=") + stamp,
                            QStringLiteral("CreatedOn=") + stamp,
                            QStringLiteral("DatabaseType=%1").arg(gDatabaseType),
                            QStringLiteral("ServerType=") + typeName,
                            QStringLiteral("CreatedBy=") + gCurrentUser};
        if (gDatabaseType == dbSQLServer2000) {
            // The ten fixed entries take slots 0 to 9. These six blanks make slots 10 to 15, which
            // GetServerInfo overwrites by index (10 to 14), so they must exist before it runs.
            for (int i = 0; i < 6; ++i) m_rootAttributes << QString();
            GetServerInfo();
        }
        // The kinds this connection's type does not read, so that a count of them is
        // not taken for "none".
        QStringList notRead;
        for (const auto& [kind, element] : {std::pair{catalogue::Views, "VIEW"}, {catalogue::Procedures, "STOREDPROCEDURE"},
                                            {catalogue::Triggers, "TRIGGER"}, {catalogue::Indexes, "INDEX"}})
            if (!ReadsKind(gDatabaseType, kind, Known(kind))) notRead << QLatin1String(element);
        // Writes kinds the type never reads at the start; RecordKindsNotRead later adds kinds
        // found unsupported during the read.
        if (!notRead.isEmpty()) m_rootAttributes << KindsRead::kNotRead + QLatin1Char('=') + notRead.join(QLatin1Char(' '));
        oStructureXML->InitXMLFile(QStringLiteral("DATABASE"), m_rootAttributes);
    });
}

bool cADODB::GetServerInfo() {
    return TrapValue(QStringLiteral("cADODB.GetServerInfo"), [&] {
        // Only SQL Server 2000 has slots reserved for these values.
        if (gDatabaseType != dbSQLServer2000) return false;
        RecordsetPtr rs = m_connection.Execute(QStringLiteral(
            "select Cast(@@DBTS as datetime) As DBTS,@@LOCK_TIMEOUT As Lock_Timeout,@@MAX_CONNECTIONS As "
            "Max_Connections,@@MAX_PRECISION As Max_Precision,@@LANGUAGE AS Language"));
        if (atEnd(rs)) return false;
        const struct {
            const char* field;
            const char* attribute;
        } values[] = {{"DBTS", "TimeStamp"}, {"Lock_Timeout", "Lock_Timeout"}, {"Max_Connections", "Max_Connections"},
                      {"Max_Precision", "Max_Precision"}, {"Language", "Language"}};
        // Each value goes into the next reserved slot in turn, starting at 10 after the ten fixed
        // root entries; a Null value is written as "N/A".
        int slot = 10;
        for (const auto& v : values) {
            const QVariant value = rs->Fields(QLatin1String(v.field));
            m_rootAttributes[slot++] = QLatin1String(v.attribute) + QLatin1Char('=') +
                                       (value.isNull() ? QStringLiteral("N/A") : text(value));
        }
        return true;
    }, false);
}

// ---- tables, columns, primary keys --------------------------------------------------------

void cADODB::GenerateTablesXML() {
    TrapFault(QStringLiteral("GenerateTablesXML"), [&] {
        m_table = 0;
        // Access databases read their tables through their own catalogue.
        if (gDatabaseType >= dbAccessXP && gDatabaseType <= dbAccess97) {
            GenerateAccessTables();
            return;
        }
        const KnownEntry& known = Known(catalogue::Tables);
        const catalogue::Entry& entry = known.entry;
        // An entry without a type reads no tables at all.
        if (entry.exists() && !entry.hasType()) return;
        QString nameField = QStringLiteral("TABLE_NAME"), createdField = QStringLiteral("DATE_CREATED");
        // Here type "ADO" matches in any case. Without an entry, the schema rowset is restricted
        // to TABLE_TYPE "TABLE" at index 3.
        const bool fallback = !entry.exists() || known.type.toUpper() == QLatin1String("ADO");
        if (!fallback) {
            // A catalogue command names its own fields: its second and third columns are the name
            // and creation date.
            nameField = entry.column(1);
            createdField = entry.column(2);
        }
        const RecordsetPtr rs = openListing(m_connection, entry, catalogue::Tables, fallback, platform::ado::adSchemaTables, Rowsets(QStringLiteral("TABLE")),
                                            restriction(3, QStringLiteral("TABLE")));
        if (atEnd(rs)) return;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString name = ListedName(rs, fallback, nameField);
            const QString created = text(rs->Fields(createdField));
            // m_table is 0 only for the first table, so the TABLES folder is made once per import.
            if (m_table == 0) AddTablesFolder();
            if (Raise(name, QStringLiteral("Table"), QStringLiteral("Importing"), 20, QString())) return;
            AddTable(name, created);
            // Partitioning facts come only from the schema rowset's fields.
            if (fallback) AddPartitioning(rs);
            ReadColumns(name);
            if (m_cancel) return;
            GenerateIndexXML(name);
            if (m_cancel) return;
            GenerateForeignKeyElement(name);
            if (gImportTriggers) {
                if (m_cancel) return;
                GenerateTriggersXML(name);
            }
            // m_table advances only after a table has been read in full. A cancel part-way leaves
            // it on the table being read.
            m_table = next(m_table);
        }
    });
}

void cADODB::AddPartitioning(const RecordsetPtr& rs) {
    // Without a current table element there is nothing to put the facts on.
    if (!m_tableElement) return;
    // The facts stand on a table only where the engine gives them.
    const auto set = [&](const char* attribute, const QString& value) {
        if (!value.isEmpty()) m_tableElement.setAttribute(QLatin1String(attribute), value);
    };
    if (rs->HasField(QStringLiteral("PARTITION_KEY"))) set("PartitionKey", text(rs->Fields(QStringLiteral("PARTITION_KEY"))));
    // An empty parent name means the table is no partition. The parent is named through ObjectName
    // with listed false, so a parent already listed keeps its recorded place.
    if (rs->HasField(QStringLiteral("PARENT_NAME")) && !text(rs->Fields(QStringLiteral("PARENT_NAME"))).isEmpty())
        set("PartitionOf", ObjectName(rs->HasField(QStringLiteral("TABLE_CATALOG")) ? rs->Fields(QStringLiteral("TABLE_CATALOG")) : QVariant(),
                                      rs->Fields(QStringLiteral("PARENT_SCHEMA")), rs->Fields(QStringLiteral("PARENT_NAME")), false));
    if (rs->HasField(QStringLiteral("PARTITION_BOUND"))) set("PartitionBound", text(rs->Fields(QStringLiteral("PARTITION_BOUND"))));
}

// Writes one COLUMN element per row under the current table element. The primary key and check for
// each column come from separate lookups.
void cADODB::ReadColumns(const QString& tableName) {
    const KnownEntry& known = Known(catalogue::Columns);
    const catalogue::Entry& entry = known.entry;
    QStringList fields = {QStringLiteral("TABLE_NAME"), QStringLiteral("COLUMN_NAME"), QStringLiteral("ORDINAL_POSITION"),
                          QStringLiteral("COLUMN_DEFAULT"), QStringLiteral("IS_NULLABLE"), QStringLiteral("DATA_TYPE"),
                          QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), QStringLiteral("NUMERIC_PRECISION"),
                          QStringLiteral("DATETIME_PRECISION")};
    const bool fallback = !entry.exists() || known.type == QLatin1String("ADO");
    // A catalogue command supplies nine field names in the same order as the rowset names above.
    if (!fallback) fields = entry.columns(int(fields.size()));
    const RecordsetPtr rs = openListing(m_connection, entry, catalogue::Columns, fallback, platform::ado::adSchemaColumns, Rowsets(QStringLiteral("COLUMN")),
                                        ObjectRestriction(tableName, 2), tableName);
    if (atEnd(rs)) return;
    std::array<int, 9> at{};
    // at[k] holds the rowset position of the k-th field. The extra fields below exist only in some
    // rowsets, and each one is used only when its index is 0 or more.
    for (size_t f = 0; f < at.size(); ++f) at[f] = rs->FieldIndex(fields[qsizetype(f)]);
    const int typeNameAt = fallback ? rs->FieldIndex(QStringLiteral("TYPE_NAME")) : -1;
    const int scaleAt = fallback ? rs->FieldIndex(QStringLiteral("NUMERIC_SCALE")) : -1;
    const int identityAt = fallback ? rs->FieldIndex(QStringLiteral("IDENTITY_GENERATION")) : -1;
    const int generatedAt = fallback ? rs->FieldIndex(QStringLiteral("GENERATION_EXPRESSION")) : -1;
    const int storageAt = fallback ? rs->FieldIndex(QStringLiteral("GENERATION_STORAGE")) : -1;
    const int declaredAt = fallback ? rs->FieldIndex(QStringLiteral("DECLARED_TYPE")) : -1;
    const int descriptionAt = fallback ? rs->FieldIndex(QStringLiteral("DESCRIPTION")) : -1;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString column = text(rs->Fields(at[1]));
        // Length takes the character length first, else the datetime precision, else the numeric
        // precision; varchar(40) gives 40. GetFieldType may replace the value.
        m_columnLength = 0;
        qint64 characterLength = 0, datetimePrecision = 0, numericPrecision = 0;
        const QVariant vChar = rs->Fields(at[6]), vDate = rs->Fields(at[8]), vNum = rs->Fields(at[7]);
        if (!vChar.isNull()) m_columnLength = characterLength = vChar.toLongLong();
        else if (!vDate.isNull()) m_columnLength = datetimePrecision = vDate.toLongLong();
        else if (!vNum.isNull()) m_columnLength = numericPrecision = vNum.toLongLong();

        const QVariant vType = rs->Fields(at[5]);
        double code = 0;
        // The rowset's type code stands for a family of types; where the engine names
        // the column's own type (timestamptz, an enum, a domain, a declared type) that
        // name is the one documented.
        QString dataType = typeNameAt >= 0 ? text(rs->Fields(typeNameAt)) : QString();
        // The type counts as a code only when its text holds a digit and parses as a number. "129"
        // gives code 129, while "varchar" is used as the name.
        const bool typeCode = IsNumber(text(vType)) && numeric(vType, &code);
        if (dataType.isEmpty()) {
            if (typeCode)
                dataType = GetFieldType(qint32(code), characterLength, datetimePrecision, numericPrecision);
            else
                dataType = text(vType);
        }

        const QString columnDefault = text(rs->Fields(at[3]));
        const QVariant vNull = rs->Fields(at[4]);
        double nullable = 0;
        QString nullAllowed;
        // A numeric 0 gives "False" and any other number "True". Text "NO" in any case gives
        // "False", and all other text, empty included, gives "True".
        if (numeric(vNull, &nullable))
            nullAllowed = nullable == 0 ? QStringLiteral("False") : QStringLiteral("True");
        else
            nullAllowed = text(vNull).trimmed().toUpper() == QLatin1String("NO") ? QStringLiteral("False") : QStringLiteral("True");

        // Each lookup below reports progress through Raise, so a cancel is tested between them.
        if (m_cancel) return;
        const QString primaryKey = GetPrimaryKey(tableName, column);
        if (m_cancel) return;
        const QString check = text(GetCheckConstraints(tableName, column));
        if (m_cancel) return;
        XmlNode written =
            AddTableElement(QStringLiteral("COLUMN"),
                            {{"Name", column}, {"Datatype", dataType}, {"Length", QString::number(m_columnLength)},
                             {"Ordinal_Position", text(rs->Fields(at[2]))}, {"Column_Default", columnDefault},
                             {"Null_Allowed", nullAllowed}, {"Check_Constraint", check}, {"Primary_Key", primaryKey}});
        // Length holds a numeric type's precision; its scale follows the attributes
        // every column has.
        const QString scale = scaleAt >= 0 ? declaredScale(vType, rs->Fields(scaleAt)) : QString();
        // Scale is set only where declaredScale found one and the COLUMN element was written.
        if (!scale.isEmpty() && written) written.setAttribute(QStringLiteral("Scale"), scale);
        // The type as the engine declares it, for the documents to show; where the
        // engine gives no such text it is made from the type's name and sizes.
        if (written) {
            const QVariant declared = declaredAt >= 0 ? rs->Fields(declaredAt) : QVariant();
            // A declared type from the rowset is written as given. Otherwise the type is composed
            // from its name, its ADO code or name family, the character length, the precision and
            // the scale.
            written.setAttribute(QLatin1String(DeclaredType::kAttribute),
                                 declared.isValid() && !declared.isNull()
                                     ? text(declared)
                                     : DeclaredType::Compose(dataType,
                                                             typeCode ? DeclaredType::OfAdoType(int(code)) : DeclaredType::OfTypeName(dataType),
                                                             characterLength, numericPrecision, scale));
        }
        // An identity or generated column says so after them; a plain column carries
        // neither.
        if (!written) continue;
        const QString identity = identityAt >= 0 ? text(rs->Fields(identityAt)) : QString();
        if (!identity.isEmpty()) written.setAttribute(QStringLiteral("Identity"), identity);
        const QString storage = storageAt >= 0 ? text(rs->Fields(storageAt)) : QString();
        // A generated column is recognised by its storage. Its expression is written even when
        // empty.
        if (!storage.isEmpty()) {
            written.setAttribute(QStringLiteral("Generated"), generatedAt >= 0 ? text(rs->Fields(generatedAt)) : QString());
            written.setAttribute(QStringLiteral("Storage"), storage);
        }
        // The column's comment, where the engine keeps one: the fact an Access column's
        // description is.
        const QString comment = descriptionAt >= 0 ? text(rs->Fields(descriptionAt)) : QString();
        if (!comment.isEmpty()) written.setAttribute(QStringLiteral("Description"), comment);
    }
}

// Returns the name of the key that holds the column, or "" when none does.
QString cADODB::GetPrimaryKey(const QString& sTableName, const QString& sColumnName) {
    return TrapFaultValue(QStringLiteral("GetPrimaryKey"), [&] {
        const KnownEntry& known = Known(catalogue::PrimaryKeys);
        const catalogue::Entry& entry = known.entry;
        QString columnField = QStringLiteral("COLUMN_NAME"), keyField = QStringLiteral("PK_NAME");
        const bool fallback = !entry.exists() || known.type == QLatin1String("ADO");
        if (!fallback) {
            const QStringList names = entry.columns(3);
            columnField = names[1];
            keyField = names[2];
        }
        // One listing per table serves all its columns.
        if (!m_primaryKeys.rows || m_primaryKeys.table != sTableName) {
            // Releasing the previous table's recordset before the new one opens keeps only one
            // listing alive.
            m_primaryKeys.rows.reset();
            m_primaryKeys.rows = openListing(m_connection, entry, catalogue::PrimaryKeys, fallback,
                                             platform::ado::adSchemaPrimaryKeys, Rowsets(QString()), ObjectRestriction(sTableName, 2), sTableName);
            m_primaryKeys.table = sTableName;
        } else if (m_primaryKeys.rows->State() == platform::ado::adStateOpen) {
            m_primaryKeys.rows->MoveFirst();
        }
        const RecordsetPtr rs = m_primaryKeys.rows;
        QString result;
        if (atEnd(rs)) return result;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            if (Raise(QStringLiteral(" in ") + sTableName, QStringLiteral("primary key"), QStringLiteral("Checking for "), 20,
                      QStringLiteral("Primary key(s) in ") + sTableName))
                return result;
            // The rowset names the column as the engine does; a catalogue command may
            // put a "+" before it (and its case may differ).
            const QString column = text(rs->Fields(columnField));
            // A rowset row must match the column exactly. A command row matches in any case, with
            // or without a leading "+", so "+ID" matches column "id".
            const bool match = fallback ? column == sColumnName
                                        : column.toUpper() == sColumnName.toUpper()
                                              || (column.startsWith(QLatin1Char('+')) && column.mid(1).toUpper() == sColumnName.toUpper());
            if (match) return text(rs->Fields(keyField));
            result.clear();
        }
        return result;
    }, QString());
}

// Maps an ADO type code to the provider's type name, taking the first provider-types row with that
// DATA_TYPE. The rowset is asked with no element, so an unsupported rowset records no kind and
// gives "".
QString cADODB::GetFieldType(qint32 lFieldType, qint64 lCHARACTER_MAXIMUM_LENGTH, qint64 lDATETIME_PRECISION,
                             qint64 lNUMERIC_PRECISION) {
    return TrapFaultValue(QStringLiteral("GetFieldType"), [&] {
        RecordsetPtr rs = OpenRowset(platform::ado::adSchemaProviderTypes, {}, QString());
        if (atEnd(rs)) return QString();
        for (; !rs->IsEOF(); rs->MoveNext()) {
            if (rs->Fields(QStringLiteral("DATA_TYPE")).toInt() != lFieldType) continue;
            QString name = text(rs->Fields(QStringLiteral("TYPE_NAME")));
            // Sets the length to the first non-zero of character length, numeric precision and
            // datetime precision, in that order. When all three are 0, the caller's value stands.
            for (qint64 length : {lCHARACTER_MAXIMUM_LENGTH, lNUMERIC_PRECISION, lDATETIME_PRECISION})
                if (length != 0) {
                    m_columnLength = length;
                    break;
                }
            if (gDatabaseType >= dbAccessXP && gDatabaseType <= dbAccess97) {
                const QString lower = name.toLower();
                // For Access, longtext with no length becomes "Memo" and with a length becomes
                // "Text"; e.g. length 255 gives "Text".
                if (lower == QLatin1String("longtext")) name = m_columnLength == 0 ? QStringLiteral("Memo") : QStringLiteral("Text");
                else if (lower == QLatin1String("bit")) name = QStringLiteral("YesNo");
                else if (lower == QLatin1String("long")) name = QStringLiteral("Long Integer");
            }
            return name;
        }
        return QString();
    }, QString());
}

// ---- indexes and triggers ------------------------------------------------------------------

void cADODB::GenerateIndexXML(const QString& sTableName) { GenerateIndexXML(sTableName, XmlNode()); }

// With a null 'under', the indexes belong to the current table: INDEX elements go under the table
// element, with a folder and items in the tree. With a node given, such as a materialized view,
// the elements go under that node and no tree entries are made.
void cADODB::GenerateIndexXML(const QString& sTableName, const XmlNode& under) {
    TrapFault(QStringLiteral("GenerateIndexXML"), [&] {
        const KnownEntry& known = Known(catalogue::Indexes);
        const catalogue::Entry& entry = known.entry;
        if (!entry.exists()) return;
        // Only an entry of type "ADO" uses the schema rowset here, unlike the other kinds, where a
        // missing entry falls back to it too.
        const bool fallback = known.type == QLatin1String("ADO");
        const bool inTree = !under;
        QString nameField = QStringLiteral("INDEX_NAME"), columnField = QStringLiteral("COLUMN_NAME"), descriptionField;
        if (!fallback) {
            // A command's three columns give the index name, its column list and its description.
            const QStringList names = entry.columns(3);
            nameField = names[0];
            columnField = names[1];
            descriptionField = names[2];
        }
        const RecordsetPtr rs = openListing(m_connection, entry, catalogue::Indexes, fallback, platform::ado::adSchemaIndexes, Rowsets(QStringLiteral("INDEX")),
                                            ObjectRestriction(sTableName, 4), sTableName);
        if (atEnd(rs)) return;
        const int kindAt = fallback ? rs->FieldIndex(QStringLiteral("INDEX_KIND")) : -1;
        const int prefixAt = fallback ? rs->FieldIndex(QStringLiteral("PREFIX_LENGTH")) : -1;
        // What a rowset row says of its one column beyond its name: that it descends,
        // that only its leading part is indexed ("link(190)").
        const auto columnFacts = [&](XmlNode& index, const QString& column) {
            if (column.isEmpty()) return;
            if (descendingRow(rs)) AddToList(index, QStringLiteral("Descending"), column);
            const QString prefix = prefixAt >= 0 ? text(rs->Fields(prefixAt)) : QString();
            if (!prefix.isEmpty()) AddToList(index, QStringLiteral("Prefix"), column + QLatin1Char('(') + prefix + QLatin1Char(')'));
        };
        int i = 0;
        QString previous;
        XmlNode written;  // the INDEX element of the previous row's index
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Only the first row has i 0 and no previous name, so the INDEXES folder is made once
            // per table.
            if (inTree && i == 0 && previous.isEmpty()) AddTableFolder(QStringLiteral("INDEXES"), QStringLiteral("Indexes"), 5);
            const QString indexName = text(rs->Fields(nameField));
            const QString nameEntry = QStringLiteral("Name=") + indexName;
            // A rowset names one column (or expression) per row, as the engine writes
            // it; a catalogue command may give the list as "+a+b".
            QString columns = text(rs->Fields(columnField));
            if (!fallback) {
                columns = columns.trimmed();
                // A command's "+a+b" becomes "a,b", and a leading comma is dropped, so ",a,b"
                // gives "a,b".
                if (columns.startsWith(QLatin1Char('+'))) columns = columns.mid(1).replace(QLatin1Char('+'), QLatin1Char(','));
                else if (columns.startsWith(QLatin1Char(','))) columns = columns.mid(1);
            }
            if (Raise(indexName, QStringLiteral("Index"), QStringLiteral("Importing"), 20, QString())) return;
            // Consecutive rows of one index name share an element. For a catalogue command, later
            // rows are skipped without adding anything.
            if (nameEntry == previous) {
                // A further column of the index just written (the schema rowset gives one
                // row per indexed column): add it to the element's column list.
                if (fallback && i > 0) {
                    if (written && !columns.isEmpty()) {
                        written.setAttribute(QStringLiteral("Column_Name"),
                                             written.attribute(QStringLiteral("Column_Name")) + QLatin1Char(',') + columns);
                        columnFacts(written, columns);
                    }
                }
                continue;
            }
            previous = nameEntry;
            QString description;
            if (!descriptionField.isEmpty()) {
                description = text(rs->Fields(descriptionField));
            } else {
                QStringList words;
                if (isTrue(rs->Fields(QStringLiteral("UNIQUE")))) words << QStringLiteral("Unique");
                if (isTrue(rs->Fields(QStringLiteral("PRIMARY_KEY")))) words << QStringLiteral("Primary Key");
                if (isTrue(rs->Fields(QStringLiteral("CLUSTERED")))) words << QStringLiteral("Clustered");
                // A kind of index the engine names beyond these (FULLTEXT, SPATIAL).
                if (kindAt >= 0 && !text(rs->Fields(kindAt)).isEmpty()) words << text(rs->Fields(kindAt));
                // Without a description column, the flags make the description, e.g. UNIQUE and
                // PRIMARY_KEY true give "Unique,Primary Key".
                description = words.join(QLatin1Char(','));
            }
            const std::initializer_list<XmlAttribute> attributes = {
                {"Name", indexName}, {"Column_Name", columns}, {"Description", description},
                {"Table_Name", sTableName}, {"Report", QStringLiteral("1")}, {"Migrate", QStringLiteral("0")}};
            written = inTree ? AddTableElement(QStringLiteral("INDEX"), attributes)
                             : AppendUnder(*oStructureXML, under, QStringLiteral("INDEX"), attributes);
            if (fallback && written) {
                columnFacts(written, columns);
                // btree is the engines' default method: only another one is named.
                const auto set = [&](const char* field, const char* attribute, bool (*keep)(const QString&)) {
                    if (!rs->HasField(QLatin1String(field))) return;
                    const QString value = text(rs->Fields(QLatin1String(field)));
                    if (keep(value)) written.setAttribute(QLatin1String(attribute), value);
                };
                set("INDEX_METHOD", "Method",
                    [](const QString& v) { return !v.isEmpty() && v.compare(QLatin1String("btree"), Qt::CaseInsensitive) != 0; });
                set("INCLUDED_COLUMNS", "Include", [](const QString& v) { return !v.isEmpty(); });
                set("FILTER_CONDITION", "Where", [](const QString& v) { return !v.isEmpty(); });
            }
            // i counts distinct indexes, so tree item i points at INDEX[i] of the table.
            if (inTree) AddTableItem(QStringLiteral("INDEX"), QStringLiteral("INDEXES"), indexName, i);
            i = next(i);
        }
    });
}

void cADODB::GenerateTriggersXML(const QString& sTableName) {
    TrapFault(QStringLiteral("GenerateTriggersXML"), [&] {
        // Triggers are read only where ReadsKind allows them for this database type.
        if (!ReadsKind(gDatabaseType, catalogue::Triggers, Known(catalogue::Triggers))) return;
        const KnownEntry& known = Known(catalogue::Triggers);
        const catalogue::Entry& entry = known.entry;
        // The triggers rowset gives each trigger with its text, from one read of the
        // database for the whole import.
        const bool fromRowset = known.type == QLatin1String("ADO");
        // A command's six columns start with the trigger's name.
        const QString nameField = fromRowset ? QStringLiteral("TRIGGER_NAME") : entry.columns(6).first();
        // The rowset is restricted to this table at index 2. A command takes the table's name.
        RecordsetPtr rs = fromRowset ? OpenRowset(platform::ado::adSchemaTriggers, ObjectRestriction(sTableName, 2), QStringLiteral("TRIGGER"))
                                     : execute(m_connection, catalogue::BuildCommand(entry, catalogue::Triggers, sTableName));
        if (atEnd(rs)) return;
        int i = 0;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString name = text(rs->Fields(nameField));
            // The TRIGGERS folder is made on the first trigger only.
            if (i == 0) AddTableFolder(QStringLiteral("TRIGGERS"), QStringLiteral("Triggers"), 6);
            AddTableItem(QStringLiteral("TRIGGER"), QStringLiteral("TRIGGERS"), name, i);
            if (Raise(name, QStringLiteral("Trigger"), QStringLiteral("Importing"), 20, QString())) return;
            const std::optional<QString> script =
                ObjectText(rs, fromRowset, QStringLiteral("TRIGGER_DEFINITION"), catalogue::TriggerText, name);
            // When no text command can be built, the remaining triggers of this table are skipped.
            if (!script) return;
            const XmlNode trigger = AddTableElement(QStringLiteral("TRIGGER"), {{"Name", name}, {"Table_Name", sTableName},
                                                                                {"Report", QStringLiteral("1")},
                                                                                {"Migrate", QStringLiteral("0")}});
            // Trigger scripts have every line break, lone CR and LF included, turned into <BR/>.
            AddScriptTo(AppendUnder(*oStructureXML, trigger, QStringLiteral("SQLSCRIPT"), {}), brLines(*script, true, true));
            i = next(i);
        }
    });
}

// ---- views and stored procedures -------------------------------------------------------------

void cADODB::GenerateViewsXML() {
    TrapFault(QStringLiteral("GenerateViewsXML"), [&] {
        if (m_cancel) return;
        if (gDatabaseType >= dbAccessXP && gDatabaseType <= dbAccess97) {
            GenerateAccessViewsXML();
            return;
        }
        const int type = gDatabaseType;
        if (!readsViews(type)) return;
        const KnownEntry& known = Known(catalogue::Views);
        const catalogue::Entry& entry = known.entry;
        // A missing entry or type "ADO" reads the views rowset; otherwise the command's four
        // columns name the fields in the order below.
        const bool fallback = !entry.exists() || known.type == QLatin1String("ADO");
        QStringList fields = {QStringLiteral("TABLE_NAME"), QStringLiteral("VIEW_DEFINITION"), QStringLiteral("IS_UPDATABLE"),
                              QStringLiteral("DATE_CREATED")};
        if (!fallback) fields = entry.columns(4);
        const RecordsetPtr rs = openListing(m_connection, entry, catalogue::Views, fallback, platform::ado::adSchemaViews,
                                            Rowsets(QStringLiteral("VIEW")));
        if (atEnd(rs)) return;
        const int materializedAt = fallback ? rs->FieldIndex(QStringLiteral("MATERIALIZED")) : -1;
        const int g = gGroupIndex, c = gConnectionIndex;
        const QString connection = ConnectionPath();
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString name = ListedName(rs, fallback, fields[0]);
            // m_view counts the views written and gives each its tree Key and its VIEW position;
            // the VIEWS folder is made while it is 0.
            if (m_view == 0)
                AddTreeEntry(QStringLiteral("VIEWS"),
                             {QStringLiteral("Name=Views"), QStringLiteral("Key=Views|%1|%2").arg(g).arg(c), QStringLiteral("RHXPath=8")},
                             connection, c);
            if (Raise(name, QStringLiteral("View"), QStringLiteral("Importing"), 20, QString())) return;
            AddTreeEntry(QStringLiteral("VIEW"),
                         {QStringLiteral("Name=") + name, QStringLiteral("Key=") + ItemKey(name, {g, c, m_view}),
                          QStringLiteral("RHXPath=DATABASE/VIEW[%1]").arg(m_view)},
                         connection + QStringLiteral("[%1]/VIEWS").arg(c), 0);
            XmlNode view = AddStructureElement(QStringLiteral("VIEW"),
                                               {QStringLiteral("Name=") + name, QStringLiteral("CreatedOn=") + text(rs->Fields(fields[3])),
                                                QStringLiteral("Updatable=") + text(rs->Fields(fields[2])), QStringLiteral("Report=1"),
                                                QStringLiteral("Migrate=0")},
                                               QStringLiteral("DATABASE"), 0);
            // View scripts keep lone CR and LF characters; only CRLF pairs become <BR/>.
            AddScript(QStringLiteral("DATABASE/VIEW"), m_view, brLines(text(rs->Fields(fields[1])), false, false));
            // A view whose rows the engine stores says so, after the attributes every
            // view has; its indexes follow its columns.
            const bool materialized = fallback && view && materializedAt >= 0 && isTrue(rs->Fields(materializedAt));
            if (materialized) view.setAttribute(QStringLiteral("Materialized"), QStringLiteral("True"));

            const KnownEntry& knownColumns = Known(catalogue::ViewColumns);
            const catalogue::Entry& columnsEntry = knownColumns.entry;
            // View columns are read only where a typed ViewColumns entry exists. The rowset path
            // uses the view-column-usage rowset, which names each column's source table.
            if (columnsEntry.exists() && !knownColumns.type.isEmpty()) {
                QString tableField = QStringLiteral("TABLE_NAME"), columnField = QStringLiteral("COLUMN_NAME");
                if (!fallback) {
                    const QStringList names = columnsEntry.columns(3);
                    // A command's three columns give the view, the source table and the column;
                    // the first is not used here.
                    tableField = names[1];
                    columnField = names[2];
                }
                const RecordsetPtr columns = openListing(m_connection, columnsEntry, catalogue::ViewColumns, fallback,
                                                         platform::ado::adSchemaViewColumnUsage, Rowsets(QString()),
                                                         ObjectRestriction(name, 2), name);
                if (!atEnd(columns)) {
                    Raise(name, QString(), QString(), 20, QStringLiteral("Fetchings columns of ") + name);
                    for (; !columns->IsEOF(); columns->MoveNext()) {
                        const QString nameEntry = QStringLiteral("Name=") + text(columns->Fields(columnField));
                        // listed is false, so a source table already listed keeps its recorded
                        // place.
                        const QString source = ListedName(columns, fallback, tableField, QStringLiteral("TABLE_SCHEMA"), false);
                        AddStructureElement(QStringLiteral("COLUMN"), {nameEntry, QStringLiteral("SourceTable=") + source},
                                            QStringLiteral("DATABASE/VIEW"), m_view);
                        Raise(nameEntry, QStringLiteral("Column"), QString(), 20, QStringLiteral("Column Name ") + nameEntry);
                    }
                }
            }
            // A materialized view's indexes go under its VIEW element without tree entries, after
            // its columns.
            if (materialized) GenerateIndexXML(name, view);
            if (m_cancel) return;
            m_view = next(m_view);
        }
    });
}

void cADODB::GenerateStoredProceduresXML() {
    TrapFault(QStringLiteral("GenerateStoredProceduresXML"), [&] {
        if (m_cancel) return;
        int s = 0;
        // Stops before any folder is made when procedures are not read for this type.
        if (!ReadsKind(gDatabaseType, catalogue::Procedures, Known(catalogue::Procedures))) return;
        const KnownEntry& known = Known(catalogue::Procedures);
        const catalogue::Entry& entry = known.entry;
        // The procedures rowset gives each routine on a row of its own with its text
        // (a function and a procedure may share a name).
        const bool fromRowset = known.type == QLatin1String("ADO");
        // A command's four columns give the name, the type, the creation date and the modification
        // date, in the order these fields use.
        const QStringList fields = fromRowset ? QStringList{QStringLiteral("PROCEDURE_NAME"), QStringLiteral("ROUTINE_TYPE"),
                                                            QStringLiteral("DATE_CREATED"), QStringLiteral("DATE_MODIFIED")}
                                              : entry.columns(4);
        RecordsetPtr rs = fromRowset ? OpenRowset(platform::ado::adSchemaProcedures, {}, QStringLiteral("STOREDPROCEDURE"))
                                     : execute(m_connection, catalogue::BuildCommand(entry, catalogue::Procedures));
        if (atEnd(rs)) return;
        const int g = gGroupIndex, c = gConnectionIndex;
        const QString connection = ConnectionPath();
        QString previous;
        bool first = true;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Rowset names carry their argument types, so overloads of one name stay apart.
            const QString name = fromRowset ? ProcedureName(rs) : text(rs->Fields(fields[0]));
            // s is 0 and first is true only on the first row, so the STOREDPROCEDURES folder is
            // made once.
            if (s == 0 && first)
                AddTreeEntry(QStringLiteral("STOREDPROCEDURES"),
                             {QStringLiteral("Name=Stored Procedures"), QStringLiteral("Key=Stored Procedures|%1|%2").arg(g).arg(c),
                              QStringLiteral("RHXPath=9")},
                             connection, c);
            first = false;
            if (Raise(name, QStringLiteral("Stored Procedure"), QStringLiteral("Importing"), 20, QString())) return;
            const QString nameEntry = QStringLiteral("Name=") + name;
            const QStringList attributes = {nameEntry, QStringLiteral("CreatedOn=") + text(rs->Fields(fields[2])),
                                            QStringLiteral("LastModified=") + text(rs->Fields(fields[3])),
                                            QStringLiteral("Type=") + text(rs->Fields(fields[1])), QStringLiteral("Report=1"),
                                            QStringLiteral("Migrate=0")};
            const std::optional<QString> body =
                ObjectText(rs, fromRowset, QStringLiteral("PROCEDURE_DEFINITION"), catalogue::ProcedureText, name);
            // When no text command can be built, the remaining procedures are skipped.
            if (!body) return;
            // Lone LF and CRLF become <BR/>; a lone CR is kept.
            const QString script = brLines(*body, false, true);
            // For a command, consecutive rows of one name belong to one procedure. Only the first
            // row creates its entries and elements.
            if (fromRowset || nameEntry != previous) {
                AddTreeEntry(QStringLiteral("STOREDPROCEDURE"),
                             {QStringLiteral("Name=") + name, QStringLiteral("Key=") + ItemKey(name, {g, c, s}),
                              QStringLiteral("RHXPath=DATABASE/STOREDPROCEDURE[%1]").arg(s)},
                             connection + QStringLiteral("[%1]/STOREDPROCEDURES").arg(c), 0);
                AddStructureElement(QStringLiteral("STOREDPROCEDURE"), attributes, QStringLiteral("DATABASE"), 0);
                AddScript(QStringLiteral("DATABASE/STOREDPROCEDURE"), s, script);
                s = next(s);
            } else {
                // A repeated row sets the script of the last procedure written (position s - 1) to
                // this row's text.
                oStructureXML->SetCDataContent(script, QStringLiteral("DATABASE/STOREDPROCEDURE[%1]/SQLSCRIPT").arg(s - 1));
            }
            previous = nameEntry;
        }
    });
}

std::optional<QString> cADODB::ObjectText(const RecordsetPtr& rows, bool fromRowset, const QString& definitionField, int textKind,
                                          const QString& name) {
    // Rowset rows carry their own text. Otherwise the kind's text command is built for the
    // object's name and run.
    if (fromRowset) return text(rows->Fields(definitionField));
    const QString command = catalogue::BuildCommand(Known(textKind).entry, textKind, name);
    if (command.isEmpty()) return std::nullopt;
    const RecordsetPtr body = execute(m_connection, command);
    // An empty answer gives "". Otherwise the answer's rows are joined into one text with " "
    // between fields.
    return atEnd(body) ? QString() : body->GetString(QStringLiteral(" "), QString(), QString());
}

QString cADODB::ProcedureName(const RecordsetPtr& rows) const {
    // With the default schema, "f" and ARGUMENT_TYPES "integer, text" give "f(integer, text)". A
    // Null argument list adds nothing.
    QString name = DocumentName(rows->Fields(QStringLiteral("PROCEDURE_SCHEMA")), rows->Fields(QStringLiteral("PROCEDURE_NAME")));
    const QVariant arguments = rows->Fields(QStringLiteral("ARGUMENT_TYPES"));
    if (!arguments.isNull()) name += QLatin1Char('(') + text(arguments) + QLatin1Char(')');
    return name;
}

// ---- foreign keys and check constraints -------------------------------------------------------

bool cADODB::IsNumber(const QString& value) {
    // True when the text holds any digit, so "int4" passes too. ReadColumns therefore also
    // requires the value to parse as a number.
    return std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void cADODB::GenerateForeignKeyElement(const QString& sTableName) {
    TrapFault(QStringLiteral("cADODB.GenerateForeignKeyElement"), [&] {
        const KnownEntry& known = Known(catalogue::ForeignKeys);
        const catalogue::Entry& entry = known.entry;
        // Foreign keys need a catalogue entry of some type.
        if (!entry.exists()) return;
        const QString type = known.type;
        if (Raise(QStringLiteral(" in ") + sTableName, QStringLiteral("foreign key(s)"), QStringLiteral("Checking for "), 20,
                  QStringLiteral("Foreign key(s) in ") + sTableName))
            return;
        QStringList fields = {QStringLiteral("FK_NAME"),      QStringLiteral("PK_TABLE_NAME"), QStringLiteral("FK_TABLE_NAME"),
                              QStringLiteral("FK_COLUMN_NAME"), QStringLiteral("UPDATE_RULE"), QStringLiteral("DELETE_RULE"),
                              QStringLiteral("PK_COLUMN_NAME")};
        const QString dropTemp = QStringLiteral("if exists (select * from sysobjects where id = object_id('dbo.spMorvTemp') "
                                                "and sysstat & 0xf = 4) drop procedure dbo.spMorvTemp");
        // SQL Server 6.5 with type "SP" reads keys through a temporary procedure wrapping
        // sp_fkeys. It is dropped before it is created and again after the rows are read.
        const bool temporaryProcedure = type == QLatin1String("SP") && gDatabaseType == dbSQLServer65;
        RecordsetPtr rs;
        if (type == QLatin1String("ADO")) {
            // Index 2 of the foreign-keys rowset restriction is the primary-key table's name, so
            // this lists the keys that refer to this table.
            rs = OpenRowset(platform::ado::adSchemaForeignKeys, ObjectRestriction(sTableName, 2), QStringLiteral("FOREIGNKEY"));
        } else {
            // A command's seven columns give the key name, the primary-key table, the foreign-key
            // table, the related column, the update rule, the delete rule and the primary-key
            // column.
            fields = entry.columns(7);
            if (temporaryProcedure) {
                platform::ado::Command command;
                command.ActiveConnection = &m_connection;
                command.CommandText = dropTemp;
                command.Execute();
                command.CommandText = QStringLiteral("Create procedure spMorvTemp @fktable sysname=null as set nocount on "
                                                     "execute sp_fkeys @fktable_name=@fktable");
                command.Execute();
                QString condition = entry.condition();
                // The entry's condition holds MORVXXX where the table's quoted name belongs.
                condition.replace(QStringLiteral("MORVXXX"), catalogue::QuoteLiteral(sTableName));
                rs = m_connection.Execute(QStringLiteral("spMorvTemp ") + condition);
            } else {
                rs = execute(m_connection, catalogue::BuildCommand(entry, catalogue::ForeignKeys, sTableName));
            }
        }
        if (!atEnd(rs)) {
            int i = 0;
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const QString name = text(rs->Fields(fields[0]));
                const bool fromRowset = type == QLatin1String("ADO");
                const QString primaryKeyTable = ListedName(rs, fromRowset, fields[1], QStringLiteral("PK_TABLE_SCHEMA"), false);
                const QString foreignKeyTable = ListedName(rs, fromRowset, fields[2], QStringLiteral("FK_TABLE_SCHEMA"), false);
                // The FOREIGNKEYS folder is made on the first key only.
                if (i == 0) AddTableFolder(QStringLiteral("FOREIGNKEYS"), QStringLiteral("Foreign Keys"), 7);
                AddTableItem(QStringLiteral("FOREIGNKEY"), QStringLiteral("FOREIGNKEYS"), name, i);
                XmlNode key = AddTableElement(QStringLiteral("FOREIGNKEY"),
                                {{"Name", name}, {"RelatedColumn", text(rs->Fields(fields[3]))}, {"PrimaryKeyTable", primaryKeyTable},
                                 {"ForeignKeyTable", foreignKeyTable}, {"UpdateRule", text(rs->Fields(fields[4]))},
                                 {"DeleteRule", text(rs->Fields(fields[5]))}, {"PrimaryKeyColumn", text(rs->Fields(fields[6]))},
                                 {"Report", QStringLiteral("1")}, {"Migrate", QStringLiteral("0")}});
                // A key whose check may wait for the end of the transaction says when
                // it is checked at first.
                if (key && fromRowset && rs->HasField(QStringLiteral("DEFERRABILITY"))) {
                    const int deferrability = rs->Fields(QStringLiteral("DEFERRABILITY")).toInt();
                    // Any other deferrability value leaves the key without a Deferrable attribute.
                    if (deferrability == platform::ado::DBPROPVAL_DF_INITIALLY_DEFERRED || deferrability == platform::ado::DBPROPVAL_DF_INITIALLY_IMMEDIATE)
                        key.setAttribute(QStringLiteral("Deferrable"), deferrability == platform::ado::DBPROPVAL_DF_INITIALLY_DEFERRED
                                                                           ? QStringLiteral("INITIALLY DEFERRED")
                                                                           : QStringLiteral("INITIALLY IMMEDIATE"));
                }
                i = next(i);
            }
        }
        // The drop runs whether or not any key was found.
        if (temporaryProcedure) {
            platform::ado::Command command;
            command.ActiveConnection = &m_connection;
            command.CommandText = dropTemp;
            command.Execute();
        }
    });
}

// Returns the clause of the first check found on the column, or "" when none is found. A null
// value is returned when the read is cancelled, when a listing has no rows, or when the provider
// does not support a rowset.
QVariant cADODB::GetCheckConstraints(const QString& sTableName, const QString& sColumnName) {
    return TrapValue(QStringLiteral("cADODB.GetCheckConstraints"), [&]() -> QVariant {
        try {
            const KnownEntry& known = Known(catalogue::CheckConstraints);
            const catalogue::Entry& entry = known.entry;
            if (Raise(QStringLiteral(" in ") + sTableName, QStringLiteral("check constraints(s)"), QStringLiteral("Checking for "), 20,
                      QStringLiteral("Check constraint(s) in ") + sTableName))
                return QVariant();
            QString nameField = QStringLiteral("CONSTRAINT_NAME"), tableField, columnField, clauseField = QStringLiteral("CHECK_CLAUSE");
            RecordsetPtr rs;
            // Without a typed entry, ColumnCheckFromUsage answers. Only its adErrNotSupported
            // leads to scanning the whole check-constraints rowset.
            if (!entry.exists() || known.type == QLatin1String("ADO")) {
                // The rowset's constraint names do not say their table and column; the
                // constraint-column-usage rowset does, where the engine gives it.
                try {
                    return ColumnCheckFromUsage(sTableName, sColumnName);
                } catch (const platform::RuntimeError& e) {
                    if (e.number() != platform::ado::adErrNotSupported) throw;
                }
                rs = m_connection.OpenSchema(platform::ado::adSchemaCheckConstraints);
            } else {
                // A command's four columns give the constraint name, its table, its column and its
                // clause.
                const QStringList names = entry.columns(4);
                nameField = names[0];
                tableField = names[1];
                columnField = names[2];
                clauseField = names[3];
                rs = execute(m_connection, catalogue::BuildCommand(entry, catalogue::CheckConstraints, sTableName));
            }
            if (atEnd(rs)) return QVariant();
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const QString constraint = text(rs->Fields(nameField));
                QString table, column;
                // Only a command names table and column fields; rowset rows fall to the name-based
                // branch below.
                bool fromFields = !tableField.isEmpty() && !columnField.isEmpty();
                if (fromFields && (!rs->HasField(tableField) || !rs->HasField(columnField)) && !constraint.isEmpty()) {
                    // The row source lacks a named field: find the constraint's column through
                    // the constraint-column-usage rowset instead.
                    QVariantList r;
                    // The name sits at restriction index 6 of the constraint-column-usage rowset,
                    // after the table and constraint parts. Only the first usage row is used, and
                    // no usage row ends the search with "".
                    for (int k = 0; k < 6; ++k) r << QVariant();
                    r << constraint;
                    RecordsetPtr usage = m_connection.OpenSchema(platform::ado::adSchemaConstraintColumnUsage, r);
                    if (atEnd(usage)) return QVariant(QString());
                    table = text(usage->Fields(QStringLiteral("TABLE_NAME"))).toUpper();
                    column = text(usage->Fields(QStringLiteral("COLUMN_NAME"))).toUpper();
                } else if (fromFields) {
                    table = text(rs->Fields(tableField)).toUpper();
                    column = text(rs->Fields(columnField)).toUpper();
                } else {
                    // A rowset name must read "table.column", e.g. "[Orders].[Qty]" gives table
                    // "Orders" and column "Qty". A name without a dot ends the search with "".
                    if (!constraint.contains(QLatin1Char('.'))) return QVariant(QString());
                    const QStringList parts = constraint.split(QLatin1Char('.'));
                    const auto unbracket = [](QString s) { return s.remove(QLatin1Char('[')).remove(QLatin1Char(']')); };
                    table = unbracket(parts.value(0));
                    column = unbracket(parts.value(1));
                }
                // Drops a leading "+" from the table, as GetPrimaryKey does for columns.
                if (table.startsWith(QLatin1Char('+'))) table = table.mid(1);
                // Names from fields are compared in upper case. Names taken from the constraint
                // name are compared exactly.
                const bool match = fromFields ? (column == sColumnName.toUpper() && table == sTableName.toUpper())
                                              : (column == sColumnName && table == sTableName);
                if (match) return rs->Fields(clauseField);
            }
            return QVariant(QString());
        } catch (const platform::RuntimeError& e) {
            // A rowset the driver cannot give: no check is known.
            if (e.number() == platform::ado::adErrNotSupported) return QVariant();
            throw;
        }
    }, QVariant());
}

QVariant cADODB::ColumnCheckFromUsage(const QString& sTableName, const QString& sColumnName) {
    using platform::ado::adSchemaCheckConstraints;
    using platform::ado::adSchemaConstraintColumnUsage;
    // The constraints on the column (keys among them), each request answered from an
    // index of the rowset so that a whole import stays linear.
    QVariantList onColumn = ObjectRestriction(sTableName, 2);
    // onColumn now holds {catalog, schema, table, column}; onColumn[2] is the table's name part.
    onColumn << sColumnName;
    const RecordsetPtr usage = m_connection.OpenSchema(adSchemaConstraintColumnUsage, onColumn);
    if (atEnd(usage)) return QVariant(QString());
    for (; !usage->IsEOF(); usage->MoveNext()) {
        const QVariant catalog = usage->Fields(QStringLiteral("CONSTRAINT_CATALOG"));
        const QVariant schema = usage->Fields(QStringLiteral("CONSTRAINT_SCHEMA"));
        const QVariant name = usage->Fields(QStringLiteral("CONSTRAINT_NAME"));
        // The check of that name on this table: a name is unique among a table's
        // checks, while many tables may have a check of one name.
        const RecordsetPtr check = m_connection.OpenSchema(adSchemaCheckConstraints, {catalog, schema, name, onColumn[2]});
        if (atEnd(check)) continue;  // a key, not a check
        // A check lands on a column when it is the check's only column in this table.
        QVariantList ofConstraint = onColumn.mid(0, 3);
        // Asks for every column this constraint uses in this table. A check over two columns, such
        // as a < b, is therefore left off both of them.
        ofConstraint << QVariant() << catalog << schema << name;
        if (m_connection.OpenSchema(adSchemaConstraintColumnUsage, ofConstraint)->RecordCount() != 1) continue;
        return check->Fields(QStringLiteral("CHECK_CLAUSE"));
    }
    // No check found on the column gives "", not null.
    return QVariant(QString());
}
