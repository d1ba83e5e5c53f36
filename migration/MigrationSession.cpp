/*
 * Drives one migration of a structure document into a destination database and keeps its outcome.
 * AllObjects lists every table, index and foreign key as parallel paths and names; MarkObjects
 * takes such lists, flags the chosen nodes and records their names. Run wires the generator's
 * callbacks to this session, picks the generator routine by target key, and unhooks the callbacks
 * before it returns. During Run, failures and warnings become CRLF-separated entries in m_errors,
 * and the failures that mean an object was not created also remove its name from m_migrated.
 * ResultLine and Summary read both of these after Run.
 */
#include "migration/MigrationSession.h"

#include "core/bGlobal.h"
#include "core/cXML.h"
#include "migration/cMigrate.h"

using namespace bGlobal;

namespace {
// Separates entries from one another and the lines within one entry.
const QString kCRLF = QStringLiteral("\r\n");
}

void MigrationSession::MarkObjects(cXML& structure, const QStringList& paths, const QStringList& names) {
    // An earlier migration of this run left its marks: only this choice counts.
    for (const char* kind : {"DATABASE/TABLE", "DATABASE/TABLE/INDEX", "DATABASE/TABLE/FOREIGNKEY"})
        for (XmlNode node : structure.GetNodes(QLatin1String(kind)))
            if (node.hasAttribute(QStringLiteral("Migrate"))) node.setAttribute(QStringLiteral("Migrate"), QStringLiteral("0"));
    // Only nodes that already carry a Migrate attribute are changed, both here and in the reset
    // above. A path whose node is not found is skipped without notice.
    for (const QString& path : paths) {
        XmlNode node = structure.FindNode(path);
        if (node && node.hasAttribute(QStringLiteral("Migrate"))) node.setAttribute(QStringLiteral("Migrate"), QStringLiteral("1"));
    }
    // These names replace any earlier list; Run and the failure handlers then trim it.
    m_migrated = names;
}

// Appends to both lists without clearing them, one path and one name for each table, index and
// foreign key, so the lists stay parallel. The counters start at 0 and run per kind within each
// table: a table holding INDEX, FOREIGNKEY, INDEX gives .../INDEX[0], .../FOREIGNKEY[0],
// .../INDEX[1]. Any other child element is skipped.
void MigrationSession::AllObjects(cXML& structure, QStringList& paths, QStringList& names) {
    int t = 0;
    for (const XmlNode& table : structure.GetNodes(QStringLiteral("DATABASE/TABLE"))) {
        const QString path = QStringLiteral("DATABASE/TABLE[%1]").arg(t++);
        paths << path;
        names << table.attribute(QStringLiteral("Name"));
        int i = 0, f = 0;
        for (const XmlNode& child : table.childElements()) {
            if (child.nodeName() == QLatin1String("INDEX")) paths << path + QStringLiteral("/INDEX[%1]").arg(i++);
            else if (child.nodeName() == QLatin1String("FOREIGNKEY")) paths << path + QStringLiteral("/FOREIGNKEY[%1]").arg(f++);
            else continue;
            names << child.attribute(QStringLiteral("Name"));
        }
    }
}

// Code 0, a code outside gDBEngineCodes, and a code whose entry is empty all fall back to
// "OTHERS".
QString MigrationSession::SourceKey(int databaseType) {
    if (databaseType > 0 && databaseType < gDBEngineCodes.size() && !gDBEngineCodes[databaseType].isEmpty())
        return gDBEngineCodes[databaseType];
    return QStringLiteral("OTHERS");
}

// The keys returned are the ones TargetFromKey accepts. An empty key marks a destination the
// generator cannot write to, and both CannotReceive and Run rely on that.
QString MigrationSession::TargetKey(int databaseType) {
    switch (databaseType) {
    case dbSQLServer2000:
    case dbSQLServer70: return QStringLiteral("SQLSERVER");
    case dbSQLServer65: return QStringLiteral("SQLSERVER65");
    case dbOracle9i:
    case dbOracle8i:
    case dbOracle7:
    case dbPersonalOracle: return QStringLiteral("ORACLE");
    case dbAccessXP:
    case dbAccess2000:
    case dbAccess97: return QStringLiteral("ACCESS");
    case dbIBMDB2: return QStringLiteral("IBMDB2");
    default: return QString();
    }
}

// Returns empty for any destination TargetKey knows; otherwise it returns a sentence naming the
// type, which Run appends after its own prefix.
QString MigrationSession::CannotReceive(int databaseType, const QString& typeName) {
    if (!TargetKey(databaseType).isEmpty()) return QString();
    return QStringLiteral("Morvalex cannot create database objects in a destination of type ") + typeName + QLatin1Char('.');
}

void MigrationSession::Run(cMigrate& generator, const QString& destinationConnString, const QString& structureXML,
                           int destinationType, const QString& sourceKey, const QString& destinationTypeName,
                           const std::function<void(const QString&)>& onProgress) {
    // Only the error text is cleared: m_migrated keeps the names MarkObjects recorded, and the
    // handlers below remove failures from it.
    m_errors.clear();
    // Captures onProgress by reference, which is valid only during this call; that is why every
    // callback is reset to nullptr before Run returns. A progress line reads as the object's name,
    // then " is ", then the status.
    generator.WhileMigrating = [&](const QString& name, const QString&, const QString& status) {
        if (onProgress) onProgress(name + QStringLiteral(" is ") + status);
    };
    generator.MigrationError = [this](qint32, const QString& description, const QString& name, const QString& query) {
        ObjectFailed(name, description, query);
    };
    generator.MigrationDataTypeError = [this](const QString& description, const QString& sourceDB, const QString& targetDB,
                                              const QString& sourceType, const QString& name) {
        DataTypeFailed(name, description, sourceDB, targetDB, sourceType);
    };
    generator.MigrationDataTypeNarrowed = [this](const QString& name, const QString& sourceType, const QString& targetType,
                                                 const QString& narrowing, const QString& targetDB, const QString& query) {
        DataTypeNarrowed(name, sourceType, targetType, narrowing, targetDB, query);
    };
    generator.MigrationRuleNotCarried = [this](const QString& name, const QString& rules, const QString& targetDB,
                                               const QString& query) { RuleNotCarried(name, rules, targetDB, query); };
    generator.MigrationTableRenamed = [this](const QString& name, const QString& targetName, const QString& takenName,
                                             const QString& targetDB, const QString& query) {
        TableRenamed(name, targetName, takenName, targetDB, query);
    };
    generator.MigrationIndexLeftOut = [this](const QString& name, const QString& expressions, const QString& targetDB) {
        IndexLeftOut(name, expressions, targetDB);
    };
    generator.SetConnectionString(destinationConnString);
    generator.SetDBXMLContent(structureXML);
    generator.ExecuteImmediately(true);

    // The target type is set before the matching Generate routine runs. An empty key, from an
    // unsupported destination, runs no routine and leaves one entry saying why.
    const QString key = TargetKey(destinationType);
    generator.SetTargetDBType(key);
    if (key == QLatin1String("SQLSERVER")) generator.GenerateSQLServerTables(sourceKey);
    else if (key == QLatin1String("SQLSERVER65")) generator.GenerateSQLServer65Tables(sourceKey);
    else if (key == QLatin1String("ORACLE")) generator.GenerateOracleTables(sourceKey);
    else if (key == QLatin1String("ACCESS")) generator.GenerateAccessTables(sourceKey);
    else if (key == QLatin1String("IBMDB2")) generator.GenerateDB2Tables(sourceKey);
    else {
        m_migrated.clear();
        AppendEntry(QStringLiteral("Nothing was migrated: ") + CannotReceive(destinationType, destinationTypeName));
    }
    m_objectsMigrated = generator.ObjectsMigrated();
    // Nothing processed (the destination refused the connection, say): nothing created.
    if (m_objectsMigrated == 0) m_migrated.clear();
    generator.WhileMigrating = nullptr;
    generator.MigrationError = nullptr;
    generator.MigrationDataTypeError = nullptr;
    generator.MigrationDataTypeNarrowed = nullptr;
    generator.MigrationRuleNotCarried = nullptr;
    generator.MigrationTableRenamed = nullptr;
    generator.MigrationIndexLeftOut = nullptr;
}

// No separator goes before the first entry, so m_errors never starts with a CRLF.
void MigrationSession::AppendEntry(const QString& entry) {
    if (!m_errors.isEmpty()) m_errors += kCRLF;
    m_errors += entry;
}

// removeAll drops every listed name equal to this one, so two objects that share a name both leave
// the summary's list.
void MigrationSession::ObjectFailed(const QString& objectName, const QString& description, const QString& query) {
    m_migrated.removeAll(objectName);
    AppendEntry(objectName + QStringLiteral(" failed to copy") + kCRLF + QStringLiteral("Error Description: ") + description +
                kCRLF + QStringLiteral("Query Failed: ") + query);
}

// Unlike ObjectFailed, this keeps the name in m_migrated, yet the entry still makes ResultLine
// report errors.
void MigrationSession::DataTypeFailed(const QString& objectName, const QString& description, const QString& sourceDB,
                                      const QString& targetDB, const QString& sourceType) {
    AppendEntry(objectName + QStringLiteral(" failed to copy") + kCRLF + QStringLiteral("Error Description: ") + description +
                kCRLF + QStringLiteral("Source Database: ") + sourceDB + kCRLF + QStringLiteral("Target Database: ") + targetDB +
                kCRLF + QStringLiteral("Source Datatype: ") + sourceType);
}

// A warning: the object was created, so its name stays listed, but the entry still moves the
// result line away from full success.
void MigrationSession::DataTypeNarrowed(const QString& objectName, const QString& sourceType, const QString& targetType,
                                        const QString& narrowing, const QString& targetDB, const QString& query) {
    AppendEntry(objectName + QStringLiteral(" was created as ") + targetType + QStringLiteral(": ") + narrowing + kCRLF +
                QStringLiteral("Error Description: The target database's type is narrower than the source's ") + sourceType +
                kCRLF + QStringLiteral("Target Database: ") + targetDB + kCRLF + QStringLiteral("Query Executed: ") + query);
}

// Also a warning that leaves the name in m_migrated.
void MigrationSession::RuleNotCarried(const QString& objectName, const QString& rules, const QString& targetDB,
                                      const QString& query) {
    AppendEntry(objectName + QStringLiteral(" was created without ") + rules + kCRLF +
                QStringLiteral("Error Description: The target database cannot express this rule") + kCRLF +
                QStringLiteral("Target Database: ") + targetDB + kCRLF + QStringLiteral("Query Executed: ") + query);
}

// The object keeps its source name in m_migrated; the entry gives the name it was created under
// and the name another table took.
void MigrationSession::TableRenamed(const QString& objectName, const QString& targetName, const QString& takenName,
                                    const QString& targetDB, const QString& query) {
    AppendEntry(objectName + QStringLiteral(" was created as ") + targetName + kCRLF +
                QStringLiteral("Error Description: Another table of the source takes the name ") + takenName +
                QStringLiteral(" in the target database") + kCRLF + QStringLiteral("Target Database: ") + targetDB + kCRLF +
                QStringLiteral("Query Executed: ") + query);
}

// An index left out was never created, so, as in ObjectFailed, its name is removed from
// m_migrated.
void MigrationSession::IndexLeftOut(const QString& objectName, const QString& expressions, const QString& targetDB) {
    m_migrated.removeAll(objectName);
    AppendEntry(objectName + QStringLiteral(" was not created") + kCRLF +
                QStringLiteral("Error Description: The target database cannot index an expression: ") + expressions + kCRLF +
                QStringLiteral("Target Database: ") + targetDB);
}

// Checked in order. No entry at all means success, even when no names are listed. Entries with
// some names still listed mean a partial transfer, and entries with no names left mean nothing was
// migrated. Warnings count as entries, so a narrowed type alone gives the middle line.
QString MigrationSession::ResultLine() const {
    if (m_errors.isEmpty()) return QStringLiteral("Database objects selected have been migrated successfully.");
    if (!m_migrated.isEmpty()) return QStringLiteral("Database objects transferred with errors.");
    return QStringLiteral("None of batabase objects were migrated.");
}

// With names A and B and destination D, this gives "A, B have been created in D" followed by a
// blank line, then the entries. With no names, or one blank name, only the entries are returned.
QString MigrationSession::Summary(const QString& destinationName) const {
    QString text;
    const QString names = m_migrated.join(QStringLiteral(", "));
    if (!names.trimmed().isEmpty())
        text = names + QStringLiteral(" have been created in ") + destinationName + kCRLF + kCRLF;
    return text + m_errors;
}
