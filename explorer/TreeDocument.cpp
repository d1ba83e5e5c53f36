/*
 * Builds and edits the XML tree document that lists groups of database connections. For a
 * connection read from a structure file, it also lists that connection's tables, indexes,
 * triggers, foreign keys, views and stored procedures. AddGroup creates the DATABASESTRUCTURES
 * root on first use and appends a group. AddDBConnection and AddFileConnection append a connection
 * under the group at gGroupIndex and publish its position in gConnectionIndex. Nodes get Name, Key
 * and RHXPath attributes, and keys join a name with its positions. FetchXMLDBInfo copies a
 * structure document's database attributes into the shared globals.
 */
#include "explorer/TreeDocument.h"

#include "core/TreeSearch.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "platform/Error.h"
#include "platform/ui/Host.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

using namespace bGlobal;

namespace TreeDocument {

namespace {

// Separates a name from its positions in a key, so keyOf("Orders", {0, 2}) gives "Orders|0|2".
const QString kSep = QStringLiteral("|");

// The single failure for a missing node, a missing required attribute or an element that could not
// be created.
[[noreturn]] void objectRequired() {
    throw platform::RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object variable or With block variable not set"));
}

// An attribute the caller cannot do without; its absence is error 91.
QString required(const XmlNode& node, const QString& name) {
    // A null node fails exactly like a node without the attribute, so callers can pass a lookup
    // result straight in.
    if (!node || !node.hasAttribute(name)) objectRequired();
    return node.attribute(name);
}

// Turns the numeric text of a database type into its entry in gDBTypeNames. Blanks are trimmed
// first, so " 2 " gives gDBTypeNames[2]. Text that is not a number is a type mismatch, and a
// negative code or one past the end of the list is out of range.
QString typeName(const QString& databaseType) {
    bool ok = false;
    const int code = databaseType.trimmed().toInt(&ok);
    if (!ok) throw platform::RuntimeError(platform::err::TypeMismatch, QStringLiteral("Type mismatch"));
    if (code < 0 || code >= gDBTypeNames.size())
        throw platform::RuntimeError(platform::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return gDBTypeNames.at(code);
}

// Positions are appended in the order given; an empty list returns the name unchanged.
QString keyOf(const QString& name, std::initializer_list<int> positions) {
    QString key = name;
    for (int p : positions) key += kSep + QString::number(p);
    return key;
}

// Creates the element and hangs it under parentPath[number]; false when there is no
// such parent.
bool append(cXML& doc, const QString& element, const QStringList& attributes, const QString& parentPath, int number) {
    // Failing to create the element throws, but a missing parent is only reported through the
    // return value, and most callers here ignore it.
    if (!doc.CreateElement(element, attributes)) objectRequired();
    return doc.AppendChild(parentPath, number);
}

}  // namespace

// The current date and time as the system's short date followed by its long time without a zone.
QString NowText() {
    const QLocale locale = QLocale::system();
    // The long time format is a pattern string, edited below before it is used to format the
    // timestamp.
    QString time = locale.timeFormat(QLocale::LongFormat);
    // A general date carries no time zone.
    time.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    // Trimming drops any blanks left behind where the zone pattern was removed.
    return locale.toString(QDateTime::currentDateTime(), locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed());
}

// Joins the major and minor version numbers with a dot, e.g. 3 and 1 give "3.1".
QString VersionText() { return QStringLiteral("%1.%2").arg(MORVALEX_VERSION_MAJOR).arg(MORVALEX_VERSION_MINOR); }

// RHXPath level codes use the locale's decimal symbol, so level 3, position 2 gives "3.2" where
// that symbol is a dot.
QString LevelCode(int level, int position) { return QString::number(level) + gDecimalSymbol + QString::number(position); }

// Empty when there is no document or no root element; AddGroup treats empty as "no tree yet".
QString ContentOf(cXML& doc) {
    if (!doc.HasDocument() || !doc.DocumentElement()) return QString();
    return doc.GetXMLContent();
}

// The same group index is used here, in keys and in gGroupIndex.
QString GroupPath(int g) { return QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[%1]").arg(g); }

QString ConnectionPath(int g, int c) { return GroupPath(g) + QStringLiteral("/DATABASECONNECTION[%1]").arg(c); }

// The creation time comes from the caller, so AddGroup stamps the root with the same kind of value
// as its groups.
QStringList RootAttributes(const QString& createdOn) {
    return {QStringLiteral("CreatedOn=") + createdOn, QStringLiteral("Version=") + VersionText(),
            QStringLiteral("Name=Database Structures"), QStringLiteral("Key=Database Structures"), QStringLiteral("RHXPath=1")};
}

void AddGroup(cXML& doc, const QString& name) {
    // Only the first group creates the document; later groups reuse the existing root and its
    // CreatedOn.
    if (ContentOf(doc).isEmpty()) doc.InitXMLFile(QStringLiteral("DATABASESTRUCTURES"), RootAttributes(NowText()));
    const XmlNode root = doc.FindNode(QStringLiteral("DATABASESTRUCTURES"));
    if (!root) objectRequired();
    // n is the child count before the append, so the first group gets RHXPath "2.0" and the second
    // "2.1" (with a dot as decimal symbol).
    const int n = int(root.childNodes().size());
    append(doc, QStringLiteral("DATABASEGROUP"),
           {QStringLiteral("Name=") + name, QStringLiteral("Key=") + name, QStringLiteral("CreatedOn=") + NowText(),
            QStringLiteral("RHXPath=") + LevelCode(2, n), QStringLiteral("Deleted=0")},
           QStringLiteral("DATABASESTRUCTURES"), 0);
}

// A group index with no node is silently ignored. Key is rewritten with Name, so the key always
// follows the name.
void RenameGroup(cXML& doc, int g, const QString& name) {
    XmlNode group = doc.FindNode(GroupPath(g));
    if (!group) return;
    group.setAttribute(QStringLiteral("Name"), name);
    group.setAttribute(QStringLiteral("Key"), name);
}

void AddDBConnection(cXML& doc, const QString& sConnectionString) {
    // The global connection string is updated even when the group lookup below fails.
    gConnectionString = sConnectionString;
    const XmlNode group = doc.FindNode(GroupPath(gGroupIndex));
    if (!group) objectRequired();
    // The new connection's index is the number of children the group already has, and it is
    // published for later callers such as ssRHPanel_Click.
    gConnectionIndex = int(group.childNodes().size());
    // An empty database name becomes "Default", and that value stays in the global.
    if (gDatabaseName.isEmpty()) gDatabaseName = QStringLiteral("Default");
    const int g = gGroupIndex, c = gConnectionIndex;
    // typeName runs while this list is built, so an unknown gDatabaseType throws before any
    // element is created.
    const QStringList attributes = {
        QStringLiteral("Name=") + gDatabaseName,
        QStringLiteral("Key=") + keyOf(gDatabaseName, {g, c}),
        QStringLiteral("ConnectionString=") + sConnectionString,
        QStringLiteral("RHXPath=") + LevelCode(3, c),
        QStringLiteral("CreatedOn=") + NowText(),
        QStringLiteral("DatabaseType=") + QString::number(gDatabaseType),
        QStringLiteral("Deleted=0"),
        QStringLiteral("ServerName=") + gServerName,
        QStringLiteral("ServerType=") + typeName(QString::number(gDatabaseType)),
        QStringLiteral("CreatedBy=") + gCurrentUser,
        QStringLiteral("XMLFile= "),
        QStringLiteral("TempXMLFileName= "),
        QStringLiteral("CurrentMXSFile= "),
        QStringLiteral("SourceType=DB"),
    };
    // The parent path has no index; g selects the group as the append's number.
    append(doc, QStringLiteral("DATABASECONNECTION"), attributes, QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP"), g);
}

// Reads the DATABASE element of a structure document and asks before connecting the same database
// twice. It then appends a FILE connection and copies the structure below it: tables with their
// own folders, then views and stored procedures.
void AddFileConnection(cXML& doc, cXML& structure) {
    const XmlNode database = structure.FindNode(QStringLiteral("DATABASE"));
    if (!database) objectRequired();
    // The global database name is set before the question below, so it keeps the new name even if
    // the user declines.
    gDatabaseName = required(database, QStringLiteral("DatabaseName"));

    // Any positive result from the tree search counts as already connected.
    if (SearchInLHXML(gDatabaseName) > 0) {
        const auto answer = platform::ui::host().message(
            QStringLiteral("This database is already connected, do you want to connect again?"),
            platform::ui::Icon::Question, platform::ui::Buttons::YesNo, gApplicationTitle.isEmpty() ? kAppTitle : gApplicationTitle);
        // Any answer but Yes returns with nothing added.
        if (answer != platform::ui::Answer::Yes) return;
    }

    const XmlNode group = doc.FindNode(GroupPath(gGroupIndex));
    // Unlike AddDBConnection, a missing group is not an error here.
    if (!group) return;  // no such group: nothing to add to
    gConnectionIndex = int(group.childNodes().size());
    const int g = gGroupIndex, c = gConnectionIndex;
    // Read once and used both as the stored DatabaseType and, through typeName, for ServerType.
    const QString databaseType = required(database, QStringLiteral("DatabaseType"));
    const QStringList attributes = {
        QStringLiteral("Name=") + gDatabaseName,
        QStringLiteral("Key=") + keyOf(gDatabaseName, {g, c}),
        QStringLiteral("ConnectionString= "),
        QStringLiteral("RHXPath=") + LevelCode(3, c),
        QStringLiteral("CreatedOn=") + required(database, QStringLiteral("CreatedOn")),
        QStringLiteral("DatabaseType=") + databaseType,
        QStringLiteral("Deleted=0"),
        QStringLiteral("ServerName=") + required(database, QStringLiteral("ServerName")),
        QStringLiteral("ServerType=") + typeName(databaseType),
        QStringLiteral("CreatedBy=") + gCurrentUser,
        QStringLiteral("XMLFile=") + gStructureFilePath,
        QStringLiteral("TempXMLFileName= "),
        QStringLiteral("CurrentMXSFile= "),
        QStringLiteral("SourceType=FILE"),
    };
    // Without the connection node there is nothing to hang folders under, so nothing more is
    // added.
    if (!append(doc, QStringLiteral("DATABASECONNECTION"), attributes, QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP"), g))
        return;
    // P addresses the connection just appended, found by its position c.
    const QString P = ConnectionPath(g, c);
    const XmlNode connection = doc.FindNode(P);
    if (!connection) return;
    const QString connectionName = connection.attribute(QStringLiteral("Name"));
    // Folders directly under the connection use this unindexed path with c as the append number.
    const QString connections = GroupPath(g) + QStringLiteral("/DATABASECONNECTION");

    // t counts tables. The TABLES folder is created only with the first table, so a structure with
    // no tables gets no TABLES folder.
    int t = 0;
    for (const XmlNode& table : structure.GetNodes(QStringLiteral("DATABASE/TABLE"))) {
        if (t == 0)
            append(doc, QStringLiteral("TABLES"),
                   {QStringLiteral("Name=Tables"), QStringLiteral("Key=") + keyOf(QStringLiteral("Tables"), {g, c}),
                    QStringLiteral("RHXPath=4"), QStringLiteral("Description=Tables available in database ") + connectionName},
                   connections, c);
        // Each table goes into the connection's one TABLES folder. Its RHXPath points back into
        // the structure document, e.g. the third table gets "DATABASE/TABLE[2]".
        append(doc, QStringLiteral("TABLE"),
               {QStringLiteral("Name=") + required(table, QStringLiteral("Name")),
                QStringLiteral("Key=") + keyOf(table.attribute(QStringLiteral("Name")), {g, c, t}),
                QStringLiteral("RHXPath=DATABASE/TABLE[%1]").arg(t),
                QStringLiteral("CreatedOn=") + required(table, QStringLiteral("CreatedOn"))},
               P + QStringLiteral("/TABLES"), 0);

        // Indexes, triggers and foreign keys of the table, each under its folder.
        const struct {
            const char* element;
            const char* folder;
            const char* folderName;
            // The first part of the folder's level code, e.g. the index folder of table 1 gets
            // "5.1".
            int level;
        } kinds[] = {{"INDEX", "INDEXES", "Indexes", 5}, {"TRIGGER", "TRIGGERS", "Triggers", 6},
                     {"FOREIGNKEY", "FOREIGNKEYS", "Foreign Keys", 7}};
        for (const auto& kind : kinds) {
            const QString element = QLatin1String(kind.element);
            const QString folder = QLatin1String(kind.folder);
            int i = 0;
            // i restarts for each kind, and a folder is created only when the table has at least
            // one object of that kind.
            for (const XmlNode& object : table.selectNodes(element)) {
                if (i == 0)
                    append(doc, folder,
                           {QStringLiteral("Name=") + QLatin1String(kind.folderName),
                            QStringLiteral("Key=") + keyOf(QLatin1String(kind.folderName), {g, c, t}),
                            QStringLiteral("RHXPath=") + LevelCode(kind.level, t)},
                           P + QStringLiteral("/TABLES/TABLE"), t);
                const QString name = required(object, QStringLiteral("Name"));
                // Keys carry four positions: index "IX_A", second in table 0 of connection 1 in
                // group 0, gets key "IX_A|0|1|0|1" and RHXPath "DATABASE/TABLE[0]/INDEX[1]".
                append(doc, element,
                       {QStringLiteral("Name=") + name, QStringLiteral("Key=") + keyOf(name, {g, c, t, i}),
                        QStringLiteral("RHXPath=DATABASE/TABLE[%1]/%2[%3]").arg(t).arg(element).arg(i)},
                       P + QStringLiteral("/TABLES/TABLE[%1]/").arg(t) + folder, 0);
                ++i;
            }
        }
        ++t;
    }

    // Views, then stored procedures, each under its folder below the connection.
    const struct {
            const char* element;
            const char* folder;
            const char* folderName;
            // Unlike the table-level kinds, the level is the whole RHXPath of the folder, with no
            // position added.
            const char* level;
    } kinds[] = {{"VIEW", "VIEWS", "Views", "8"}, {"STOREDPROCEDURE", "STOREDPROCEDURES", "Stored Procedures", "9"}};
    for (const auto& kind : kinds) {
        const QString element = QLatin1String(kind.element);
        const QString folder = QLatin1String(kind.folder);
        int v = 0;
        // This path starts with a slash, unlike the table query above.
        for (const XmlNode& object : structure.GetNodes(QStringLiteral("/DATABASE/") + element)) {
            // The folder is appended under the connection, and only when the first object of its
            // kind exists.
            if (v == 0)
                append(doc, folder,
                       {QStringLiteral("Name=") + QLatin1String(kind.folderName),
                        QStringLiteral("Key=") + keyOf(QLatin1String(kind.folderName), {g, c}),
                        QStringLiteral("RHXPath=") + QLatin1String(kind.level)},
                       connections, c);
            const QString name = required(object, QStringLiteral("Name"));
            // The key carries g, c and v only, so a view and a procedure at the same position
            // differ by name alone.
            append(doc, element,
                   {QStringLiteral("Name=") + name, QStringLiteral("Key=") + keyOf(name, {g, c, v}),
                    QStringLiteral("RHXPath=DATABASE/%1[%2]").arg(element).arg(v)},
                   P + QLatin1Char('/') + folder, 0);
            ++v;
        }
    }
}

// Without a document or a DATABASE element, the globals are left as they were.
void FetchXMLDBInfo(cXML& structure) {
    const XmlNode database = structure.HasDocument() ? structure.FindNode(QStringLiteral("DATABASE")) : XmlNode();
    if (!database) return;
    bool ok = false;
    const int type = required(database, QStringLiteral("DatabaseType")).trimmed().toInt(&ok);
    // The bounds are those of qint16, so "40000" is rejected as a type mismatch just like
    // non-numeric text.
    if (!ok || type < -32768 || type > 32767) throw platform::RuntimeError(platform::err::TypeMismatch, QStringLiteral("Type mismatch"));
    const QString server = required(database, QStringLiteral("ServerName"));
    const QString name = required(database, QStringLiteral("DatabaseName"));
    // All three attributes are read before any global is written, so a missing one leaves every
    // global unchanged.
    gDatabaseType = qint16(type);
    gServerName = server;
    gDatabaseName = name;
    gDataSource = name;
}

}  // namespace TreeDocument
