/*
 * Decides what an import wizard shows and reads back from its two documents: the navigation
 * buttons on each page, how far a progress bar moves, and a text summary of the counts in the
 * structure document (oStructureXML). It also counts, locates and compares connection entries in
 * the tree document (oLHXML) under DATABASESTRUCTURES/DATABASEGROUP. AddedConnection records a
 * connection's group, position and Key. Remove later deletes that entry only if the entry at the
 * same position still carries the same Key.
 */
#include "import/WizardSteps.h"

#include "core/KindsRead.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "import/CatalogueQuery.h"
#include "import/cADODB.h"
#include "platform/ado/Ado.h"

using namespace bGlobal;

namespace wizard {

namespace {

// The group's element path with the given index, e.g. group 2 gives
// "DATABASESTRUCTURES/DATABASEGROUP[2]". ConnectionCount, ConnectionPath and Remove all build on
// it.
QString groupPath(int group) { return QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[%1]").arg(group); }

}  // namespace

// Each page sets its own flags and every other flag keeps its default. The Importing page offers
// Back only after a failed import, and a page value outside the listed ones gets no flags set.
// Only the Summary page's Next caption reads "&More >>".
NavigationButtons ButtonsFor(int page, bool importFailed) {
    NavigationButtons b;
    switch (page) {
    case Introduction: b.next = true; break;
    case DataSource: b.back = b.next = true; break;
    case Importing: b.back = importFailed; break;
    case Summary:
    case ReportOptions: b.next = b.finish = true; break;
    case ReportObjects: b.back = b.finish = true; break;
    default: break;
    }
    b.nextCaption = page == Summary ? QStringLiteral("&More >>") : QStringLiteral("&Next >");
    return b;
}

// The bar grows by 'increment' while it is at least 150 twips short of the box; otherwise it
// restarts near the left edge. With a box of 3000 and an increment of 50, a bar at 2850 becomes
// 2900, and a bar at 2900 becomes 150.
int AdvancedBarTwips(int barTwips, int boxTwips, int increment) {
    return barTwips <= boxTwips - 150 ? barTwips + increment : 100 + increment;
}

// Builds CRLF-separated lines of server, database and per-kind counts. A kind that the database
// type does not read, or that the imported document marks as not read, shows the not-read text
// instead of a number. With no structure document loaded, every readable kind shows "0".
QString ImportSummary() {
    const auto count = [](const char* path, int kind) -> QString {
        if (!cADODB::ReadsKind(gDatabaseType, kind)) return KindsRead::kNotReadText;
        if (!oStructureXML || !oStructureXML->HasDocument()) return QStringLiteral("0");
        // A structure file read again says what its own import read; the path's last
        // step names the kind's elements.
        const QString element = QString::fromLatin1(path).section(QLatin1Char('/'), -1);
        if (!KindsRead::WasRead(oStructureXML->FindNode(QStringLiteral("DATABASE")), element)) return KindsRead::kNotReadText;
        // The count takes every node matching the path across the whole document, so triggers and
        // indexes are totalled over all tables.
        return QString::number(oStructureXML->GetNodes(QLatin1String(path)).size());
    };
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Server Name: ") + gServerName + crlf + QStringLiteral("Database Name: ") + gDatabaseName + crlf +
           QStringLiteral("Number of Tables: ") + count("/DATABASE/TABLE", catalogue::Tables) + crlf +
           QStringLiteral("Number of Views: ") + count("/DATABASE/VIEW", catalogue::Views) + crlf +
           QStringLiteral("Number of Stored procedures: ") + count("/DATABASE/STOREDPROCEDURE", catalogue::Procedures) + crlf +
           QStringLiteral("Number of Triggers: ") + count("/DATABASE/TABLE/TRIGGER", catalogue::Triggers) + crlf +
           QStringLiteral("Number of Indexes: ") + count("/DATABASE/TABLE/INDEX", catalogue::Indexes) + crlf;
}

// Counts every child element of the group, whatever its name. A missing tree document or a missing
// group both give 0.
int ConnectionCount(int group) {
    if (!oLHXML || !oLHXML->HasDocument()) return 0;
    const XmlNode node = oLHXML->FindNode(groupPath(group));
    return node ? int(node.childElements().size()) : 0;
}

QString ConnectionPath(int group, int connection) {
    return groupPath(group) + QStringLiteral("/DATABASECONNECTION[%1]").arg(connection);
}

// Compares addresses parsed from the connection strings, not the strings themselves, so two
// strings that differ only in other settings count as one address. Stored entries with a blank
// ConnectionString are skipped.
int ConnectionsAtAddress(const QString& sConnectionString) {
    if (!oLHXML || !oLHXML->HasDocument() || !oLHXML->DocumentElement()) return 0;
    const platform::ado::DatabaseAddress wanted = platform::ado::AddressOf(sConnectionString);
    int count = 0;
    for (const XmlNode& c : oLHXML->GetNodes(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP/DATABASECONNECTION"))) {
        const QString stored = c.attribute(QStringLiteral("ConnectionString")).trimmed();
        if (!stored.isEmpty() && platform::ado::AddressOf(stored) == wanted) ++count;
    }
    return count;
}

// Keep runs first. The group, position and Key are recorded only when an entry exists at
// ConnectionPath(group, connection), so a missing entry leaves the object as Keep left it.
void AddedConnection::Remember(int group, int connection) {
    Keep();
    if (!oLHXML) return;
    const XmlNode node = oLHXML->FindNode(ConnectionPath(group, connection));
    if (!node) return;
    m_present = true;
    m_group = group;
    m_connection = connection;
    // The Key is kept so that Remove can tell whether the same connection still stands at this
    // position.
    m_key = node.attribute(QStringLiteral("Key"));
}

void AddedConnection::Remove() {
    if (!m_present) return;
    // The fields are copied before Keep runs, so the removal below still uses the remembered
    // group, position and Key.
    const AddedConnection added = *this;
    Keep();
    if (!oLHXML || !oLHXML->HasDocument()) return;
    const XmlNode node = oLHXML->FindNode(ConnectionPath(added.m_group, added.m_connection));
    // Another connection may have moved into this position since Remember ran. A differing Key
    // leaves the document untouched.
    if (!node || node.attribute(QStringLiteral("Key")) != added.m_key) return;
    // Removes the connection step relative to its group's path.
    oLHXML->RemoveXPath(groupPath(added.m_group), QStringLiteral("DATABASECONNECTION[%1]").arg(added.m_connection));
}

}  // namespace wizard
