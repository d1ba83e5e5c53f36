/*
 * Holds the program's global settings and shared XML objects, and the start-up that fills them.
 * Main finds the read-only and per-user data folders, loads the enciphered query file, makes a
 * private temporary folder for this run and sets the report defaults, each step under a trap that
 * turns a failure into a message. Structure copies go to that folder, written at once or queued
 * and written from a timer. Each copy's path is recorded on the current connection's node in
 * oLHXML, so ClearAllTemporaryFiles can find and delete the copies. Errors are sorted by number
 * into faults of the user's surroundings, shown as a message, and program faults, sent to the
 * error dialog or printed before the program ends.
 */
#include "core/bGlobal.h"

#include "core/DataFolder.h"
#include "core/FileUtil.h"
#include "core/Forms.h"
#include "core/StartupInfo.h"
#include "core/PasswordMask.h"
#include "core/cXML.h"
#include "platform/ado/OdbcText.h"
#include "platform/crypto/Crypto.h"
#include "platform/os/Os.h"
#include "platform/ui/Host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>

#ifndef MORVALEX_INSTALL_DATADIR
// Last resort of FindAppPath, returned without checking that queries.mxq is there.
#define MORVALEX_INSTALL_DATADIR "/usr/local/share/morvalex"
#endif

namespace bGlobal {

qint32 gBuildNumber = MORVALEX_BUILD_NUMBER;
QString gReportsFolder;
bool gErrorOccurred = false;
QString gShownNames;
// One entry per index of gDBTypeNames, filled by FillDatabaseTypeTables.
std::array<int, 14> gDBPanelIndex{};
QString gOSName;
QStringList gDBTypeNames;
QStringList gDBEngineCodes;
QString gPassPhrase1;
QString gPassPhrase2;
QString gPassPhrase3;
QString gPassPhrase4;
QString gCurrentUser;
// The cXML objects shared by the whole program. oLHXML's DATABASECONNECTION nodes carry the
// TempXMLFileName attributes that recordCopy rewrites and ClearAllTemporaryFiles reads.
std::shared_ptr<cGUID> oGUID;
std::shared_ptr<cXML> oQueriesXML;
std::shared_ptr<cXML> oStructureXML;
std::shared_ptr<cXML> oLHXML;
std::shared_ptr<cXML> oHistoryXML;
std::shared_ptr<cXML> oIndexXML;
QString gTempPath;
int gConnectionIndex = 0;
int gGroupIndex = 0;
int gTableIndex = 0;
QString gPreviewXPath;
QString gReportNameSpace;
bool gPrinterFriendly = false;
bool gMultiplePages = true;
qint16 gObjectsPerPage = 5;
QString gReportCSSFile;
bool gOwnXSL = false;
QString gReportXSLFile;
QString gIndexXSLFile;
qint16 gOutputType = 1;
QString gReportNameSpaceURI;
QString gReportTemplateFile;
qint16 gDatabaseType = 0;
QString gServerName;
QString gDatabaseName;
QString gDataSource;
QString gWorkgroupDBPath;
QString gAuthentication;
QString gLoginName;
QString gPassword;
QString gAccessPassword;
QString gConnectionString;
bool gImportStoredProcedures = true;
bool gImportTriggers = true;
QString gStructureFilePath;
QString gDecimalSymbol;
QString gHelpFile;
QString gApplicationTitle;

// Puts every global above back to the value it is defined with, and drops the folder
// override and the error dialog. A new global gets its line here too.
void ResetGlobalsForTesting() {
    gBuildNumber = MORVALEX_BUILD_NUMBER;
    gReportsFolder.clear();
    gErrorOccurred = false;
    gShownNames.clear();
    gDBPanelIndex = {};
    gOSName.clear();
    gDBTypeNames = {};
    gDBEngineCodes = {};
    gPassPhrase1.clear();
    gPassPhrase2.clear();
    gPassPhrase3.clear();
    gPassPhrase4.clear();
    gCurrentUser.clear();
    oGUID = {};
    oQueriesXML = {};
    oStructureXML = {};
    oLHXML = {};
    oHistoryXML = {};
    oIndexXML = {};
    gTempPath.clear();
    gConnectionIndex = 0;
    gGroupIndex = 0;
    gTableIndex = 0;
    gPreviewXPath.clear();
    gReportNameSpace.clear();
    gPrinterFriendly = false;
    gMultiplePages = true;
    gObjectsPerPage = 5;
    gReportCSSFile.clear();
    gOwnXSL = false;
    gReportXSLFile.clear();
    gIndexXSLFile.clear();
    gOutputType = 1;
    gReportNameSpaceURI.clear();
    gReportTemplateFile.clear();
    gDatabaseType = 0;
    gServerName.clear();
    gDatabaseName.clear();
    gDataSource.clear();
    gWorkgroupDBPath.clear();
    gAuthentication.clear();
    gLoginName.clear();
    gPassword.clear();
    gAccessPassword.clear();
    gConnectionString.clear();
    gImportStoredProcedures = true;
    gImportTriggers = true;
    gStructureFilePath.clear();
    gDecimalSymbol.clear();
    gHelpFile.clear();
    gApplicationTitle.clear();
    // Empty arguments clear both overrides, so AppPath and DataPath search again.
    SetAppPathForTesting({}, {});
    SetErrorDialog({});
}

namespace {

// An empty override means none is set; only SetAppPathForTesting sets them.
QString g_appPathOverride;
QString g_dataPathOverride;
// When empty, ShowError prints to stderr and ends the program instead of showing a dialog.
ErrorDialog g_errorDialog;

// The four pass phrases: letters and digits in groups separated by single blanks.
const QString kPassPhrase1 = QStringLiteral("Kv7rTq Lm3Xa Pq8Zr2Wd Yh4Ns9 Tb6C Rw2Fk7Jd Gz5Qm");
const QString kPassPhrase2 = QStringLiteral("Hn4Rb8Tz2 Wq7Lk3Vp9Xs1 Dm5Gc Yt8Jf Ks2B Nv6Qw4P");
const QString kPassPhrase3 = QStringLiteral("Fz3Wm8Qa Tk6Rn2 Pb9L Xs4Hv7Jc2Dg Mq5Yt8K Ra3Nw6Zf1");
const QString kPassPhrase4 = QStringLiteral("Jc8Vn2T Gw5Xq9Lb3Mh Sd7Kp Zr4Ft6Yw Qn1H Bm9Tc2Vx5");

// Drops every trailing slash but keeps a lone root: "/data//" gives "/data", and "/" stays "/".
QString stripSlash(QString p) {
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

}  // namespace

// Any n other than 1 to 4 gets an empty QString.
QString PassPhrase(int n) {
    switch (n) {
    case 1: return kPassPhrase1;
    case 2: return kPassPhrase2;
    case 3: return kPassPhrase3;
    case 4: return kPassPhrase4;
    default: return {};
    }
}

// ---- folders -------------------------------------------------------------------------

QString FindAppPath(const QString& executableDir) {
    // The read-only files never follow MORVALEX_HOME: a build tree keeps them next to the
    // executable, an installed program under <prefix>/share/morvalex (looked for beside
    // the executable first, so a moved installation still finds its own files).
    for (const QString& candidate : {executableDir + QStringLiteral("/resources"), executableDir + QStringLiteral("/../share/morvalex")})
        if (QFileInfo(candidate + QStringLiteral("/queries.mxq")).isFile()) return QDir::cleanPath(candidate);
    return QStringLiteral(MORVALEX_INSTALL_DATADIR);
}

QString AppPath() {
    if (!g_appPathOverride.isEmpty()) return g_appPathOverride;
    // Without a QCoreApplication the executable folder is empty, so the candidates become
    // "/resources" and "/../share/morvalex".
    return FindAppPath(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

// Tries, in order, the override, MORVALEX_HOME, XDG_DATA_HOME plus "/morvalex", and
// ~/.local/share/morvalex. Every call also makes the folder through MakePrivateFolder, not only
// the first.
QString DataPath() {
    QString path = g_dataPathOverride;
    if (path.isEmpty()) path = qEnvironmentVariable("MORVALEX_HOME");
    if (path.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
        path = base + QStringLiteral("/morvalex");
    }
    path = stripSlash(path);
    DataFolder::MakePrivateFolder(path);
    return path;
}

void SetAppPathForTesting(const QString& appPath, const QString& dataPath) {
    g_appPathOverride = stripSlash(appPath);
    g_dataPathOverride = stripSlash(dataPath);
}

// ---- start-up ------------------------------------------------------------------------

void FillDatabaseTypeTables() {
    // The leading '|' makes entry 0 empty, so the 13 names get indexes 1 to 13 and the list has 14
    // entries, matching gDBPanelIndex. The code list has only 12 entries, so only types 1 to 11
    // have an engine code. For example, type 8 gets engine code entry 8 and panel 3, and type 13
    // gets panel 5 and no code.
    gDBTypeNames = QStringLiteral(
                       "|SQL Server 2000|SQL Server 7.0|SQL Server 6.5|Oracle 9i|Oracle 8i|Oracle 7.x|Personal Oracle"
                       "|MS Access XP|MS Access 2000|MS Access (97, 95 or 2.0)|IBM DB2 Version 7|OTHERS|Morvalex XML")
                       .split(QLatin1Char('|'));
    gDBEngineCodes = QStringLiteral("|SQLSERVER|SQLSERVER|SQLSERVER65|ORACLE|ORACLE|ORACLE|ORACLE|ACCESS|ACCESS|ACCESS|IBMDB2")
                         .split(QLatin1Char('|'));
    gDBPanelIndex = {0, 0, 0, 0, 1, 1, 1, 1, 3, 3, 3, 2, 4, 5};
}

namespace {
// Runs a procedure of the start-up with its error trap (StartupError).
template <class F>
void StartupTrap(const QString& source, F&& body) {
    // Only std::exception is caught. StartupError may end the program, so a failing step can stop
    // the start-up here.
    try {
        body();
    } catch (const std::exception& e) {
        StartupError(e, source);
    }
}
}  // namespace

void Main() {
    StartupTrap(QStringLiteral("bGlobal.Main"), [] {
        gErrorOccurred = false;
        // AppPath is read again by each step that needs it, so an override set before Main applies
        // to all of them.
        gHelpFile = AppPath() + QStringLiteral("/help/index.html");
        gApplicationTitle = QStringLiteral("Morvalex %1.%2").arg(MORVALEX_VERSION_MAJOR).arg(MORVALEX_VERSION_MINOR);
        gBuildNumber = MORVALEX_BUILD_NUMBER;
        gOSName = bOSInfo::GetCurrentOS();
        FillDatabaseTypeTables();
        gReportTemplateFile = AppPath() + QStringLiteral("/MorvalexTop.template");
        // These must be set before SetDatabaseQueries, which deciphers queries.mxq with
        // gPassPhrase2.
        gPassPhrase1 = PassPhrase(1);
        gPassPhrase2 = PassPhrase(2);
        gPassPhrase3 = PassPhrase(3);
        gPassPhrase4 = PassPhrase(4);
        SetDatabaseQueries();
        gImportStoredProcedures = true;
        gImportTriggers = true;
        // Structure copies and previews carry what the databases hold: they go to a
        // private folder of this run, never to the shared system folder.
        const QString dataFolder = DataPath();
        DataFolder::Secure(dataFolder);
        RemoveStaleNewFiles(dataFolder);
        // recordCopy and ClearAllTemporaryFiles append file names straight to gTempPath with no
        // separator of their own.
        gTempPath = DataFolder::RunTempFolder(dataFolder);
        if (gTempPath.isEmpty()) {
            // errno is read at once, before building the message can run other calls that change
            // it.
            const int why = errno;
            throw platform::RuntimeError(
                platform::err::PathNotFound,
                QStringLiteral("The data folder \"%1\" cannot be used: the temporary folder \"%2\" cannot be made in it (%3). "
                               "Make the folder writable, or name another one in MORVALEX_HOME.")
                    .arg(QDir::toNativeSeparators(dataFolder), QDir::toNativeSeparators(dataFolder + QStringLiteral("/temp")),
                         QString::fromLocal8Bit(std::strerror(why))));
        }
        gCurrentUser = GetCurrentUser();
        {
            CLocalInfo info;
            gDecimalSymbol = info.GetDecimalSymbol();
        }
        // This comes last because it reads AppPath for the report style sheet.
        SetDefaultReportOptions();
    });
}

void SetDefaultReportOptions() {
    Trap(QStringLiteral("bGlobal.SetDefaultReportOptions"), [] {
        gReportNameSpace.clear();
        gPrinterFriendly = false;
        gMultiplePages = true;
        gObjectsPerPage = 5;
        gReportCSSFile = QStringLiteral("styles/Professional yellow.css");
        // The index pages use the same style sheet as the report until something sets
        // gIndexXSLFile apart.
        gReportXSLFile = AppPath() + QStringLiteral("/styles/morvreport.xsl");
        gIndexXSLFile = gReportXSLFile;
        gOutputType = 1;
    });
}

QString GetCurrentUser() {
    // Removes NUL characters and surrounding blanks from the system's user name. QString() is
    // passed to TrapValue as its fallback value.
    return TrapValue(QStringLiteral("bGlobal.GetCurrentUser"), [] {
        QString name = platform::os::userName();
        name.remove(QChar(0));
        return name.trimmed();
    }, QString());
}

// ---- enciphered texts ----------------------------------------------------------------

QString EncryptText(const QString& text, const QString& passPhrase) {
    // Failure codes: "-3" for a status other than Ok, "-1" for an empty ciphertext, "-2" for an
    // exception. Callers test the result with IsFailureCode.
    try {
        const auto r = platform::crypto::encrypt(text, passPhrase);
        if (r.status != platform::crypto::Status::Ok) return QStringLiteral("-3");
        return r.text.isEmpty() ? QStringLiteral("-1") : r.text;
    } catch (const std::exception&) {
        return QStringLiteral("-2");
    }
}

// Failure codes: "-1" for empty input, "-2" for bad data, "-3" for a library error, "-4" for an
// exception.
QString DecryptText(const QString& text, const QString& passPhrase) {
    if (text.isEmpty()) return QStringLiteral("-1");
    try {
        const auto r = platform::crypto::decrypt(text, passPhrase);
        switch (r.status) {
        case platform::crypto::Status::Ok: return r.text;
        case platform::crypto::Status::BadData: return QStringLiteral("-2");
        case platform::crypto::Status::LibraryError: return QStringLiteral("-3");
        }
        // Reached only for a status value outside the three named cases.
        return QStringLiteral("-3");
    } catch (const std::exception&) {
        return QStringLiteral("-4");
    }
}

// The list also accepts "-5", which neither EncryptText nor DecryptText returns.
bool IsFailureCode(const QString& result) {
    static const QStringList codes = {QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3"),
                                      QStringLiteral("-4"), QStringLiteral("-5")};
    return codes.contains(result);
}

bool SetDatabaseQueries() {
    bool loaded = false;
    StartupTrap(QStringLiteral("Main.SetDatabaseQueries"), [&] {
        // The old object is replaced before anything is read, so a failed load leaves oQueriesXML
        // holding an empty cXML rather than the previous queries.
        oQueriesXML = std::make_shared<cXML>();
        const QString text = ReadTextFile(AppPath() + QStringLiteral("/queries.mxq"));
        const QString plain = DecryptText(text, gPassPhrase2);
        if (IsFailureCode(plain)) {
            Critical(QStringLiteral("Queries.mxq is corrupted, please check") + QStringLiteral("\r\n") +
                     QDir::toNativeSeparators(AppPath() + QStringLiteral("/queries.mxq")));
            platform::ui::endProgram(1);
        }
        oQueriesXML->LoadXMLContent(plain);
        loaded = true;
    });
    // Stays false when the trap caught an error.
    return loaded;
}

// ---- temporary files, connection strings, validation ---------------------------------

namespace {
QString connectionPath(int group, int connection) {
    // Positions are 0-based. Group 2, connection 0 gives
    // "DATABASESTRUCTURES/DATABASEGROUP[2]/DATABASECONNECTION[0]", a plain path that select walks
    // directly with its position hints.
    return QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[%1]/DATABASECONNECTION[%2]").arg(group).arg(connection);
}
}  // namespace

namespace {

// A copy recorded but not written yet: the document as it was when it was recorded.
struct PendingCopy {
    std::shared_ptr<cXML> document;
    QString path;
};
QList<PendingCopy>& pendingCopies() {
    // Made on first use, and shared by every caller in this file.
    static QList<PendingCopy> copies;
    return copies;
}

// Only faults of the user's surroundings are shown and swallowed here. Any other error goes on to
// the caller's Trap.
void writeCopy(cXML& document, const QString& path) {
    try {
        document.WriteXMLFile(path);
    } catch (const platform::RuntimeError& e) {
        // A disk that fails the write ends nothing: the structure stays loaded while its
        // connection is current. The copy is recorded all the same, so that selecting
        // the connection again says that its structure could not be loaded.
        if (!IsOutsideError(e.number())) throw;
        Critical(e.description() + QStringLiteral("\r\nThe structure is shown now; once you select another database, "
                                                  "Refresh this one to read it again."));
    }
}

// A new copy's path, recorded on the current connection.
QString recordCopy(const std::function<void(const QString&)>& write) {
    // The new path is gTempPath, then a fresh GUID, then ".xml".
    if (!oStructureXML || !oGUID) throw platform::RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object required"));
    const QString path = gTempPath + oGUID->GetGUID() + QStringLiteral(".xml");
    // The write comes before the node is updated, so a write that throws leaves the connection's
    // recorded path unchanged.
    write(path);
    // Without oLHXML or without the connection's node, the path is returned without being
    // recorded.
    if (!oLHXML) return path;
    XmlNode node = oLHXML->FindNode(connectionPath(gGroupIndex, gConnectionIndex));
    if (!node) return path;
    // The attribute is only replaced, never added, so the connection node must already carry it.
    if (!node.hasAttribute(QStringLiteral("TempXMLFileName")))
        throw platform::RuntimeError(platform::err::ObjectRequired, QStringLiteral("Object variable or With block variable not set"));
    node.setAttribute(QStringLiteral("TempXMLFileName"), path);
    return path;
}

}  // namespace

void SaveTempFile() {
    // Queued copies are written first, so they reach disk before this newer one.
    FlushTempFiles();
    Trap(QStringLiteral("Main.SaveTempFile"), [] { recordCopy([](const QString& path) { writeCopy(*oStructureXML, path); }); });
}

void SaveTempFileLater() {
    Trap(QStringLiteral("Main.SaveTempFile"), [] {
        // Only the pointer to the current structure object is queued. The file is written later
        // from that same object.
        recordCopy([](const QString& path) { pendingCopies().append(PendingCopy{oStructureXML, path}); });
        // A timer, not a queued call: the window paints and the event loop turns first.
        QTimer::singleShot(10, [] { FlushTempFiles(); });
    });
}

// Each entry is taken off the queue before it is written, and each write has its own Trap, so one
// failed copy does not stop the rest. The loop tests the queue again after each write, so entries
// added meanwhile are written too.
void FlushTempFiles() {
    while (!pendingCopies().isEmpty()) {
        const PendingCopy copy = pendingCopies().takeFirst();
        Trap(QStringLiteral("Main.SaveTempFile"), [&] { writeCopy(*copy.document, copy.path); });
    }
}

bool TempFilesPending() { return !pendingCopies().isEmpty(); }

void ClearAllTemporaryFiles() {
    Trap(QStringLiteral("bGlobal.ClearAllTemporaryFiles"), [] {
        // Copies not written yet would only be removed again.
        pendingCopies().clear();
        QStringList fixed;
        // The preview file lives in the run's temporary folder, so it is only named once that
        // folder is known.
        if (!gTempPath.isEmpty()) fixed << gTempPath + QStringLiteral("tempmorvpreview.html");
        // DataPath also makes the data folder if it is missing.
        const QString data = DataPath();
        for (const char* name : {"temp.html", "temp.xml", "tempwordcontent.html", "temppreviewcontent.html", "temp1.xml",
                                 "temp1.html", "temp2.xml", "temp2.html"})
            fixed << data + QLatin1Char('/') + QLatin1String(name);
        for (const QString& path : fixed) DeleteFileIfExists(path);

        // Every connection's recorded copy is deleted; a blank or missing path is skipped.
        if (oLHXML && oLHXML->HasDocument()) {
            for (const XmlNode& c : oLHXML->GetNodes(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP/DATABASECONNECTION"))) {
                if (!c.hasAttribute(QStringLiteral("TempXMLFileName"))) continue;
                const QString path = c.attribute(QStringLiteral("TempXMLFileName")).trimmed();
                if (!path.isEmpty()) DeleteFileIfExists(path);
            }
        }
        // The objects are dropped only after their recorded paths have been read. oStructureXML
        // and oQueriesXML are kept.
        oLHXML.reset();
        oHistoryXML.reset();
        oGUID.reset();
    });
}

namespace {
// The rest of a part after the first "=" that follows position from; the whole part
// when no "=" follows.
QString valueAfter(const QString& part, qsizetype from) {
    // From 0 in "Initial Catalog=Sales" this gives "Sales". Searching from the keyword's position
    // skips any '=' before it.
    const qsizetype eq = part.indexOf(QLatin1Char('='), from);
    return eq < 0 ? part : part.mid(eq + 1);
}

// The file name without its extension when text is a path to a file; text otherwise.
QString databaseNameOf(const QString& text) {
    // "C:\db\Sales.mdb" has its last separator at 5 and the dot at 11, giving mid(6, 5) = "Sales".
    // The dot is looked for only after the last separator, so a dot in a folder name is ignored.
    // Text with no separator, or no dot after it, comes back whole.
    const qsizetype lastSep = std::max(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/')));
    const qsizetype dot = lastSep >= 0 ? text.indexOf(QLatin1Char('.'), lastSep) : -1;
    return lastSep >= 0 && dot > lastSep ? text.mid(lastSep + 1, dot - lastSep - 1) : text;
}

// The value of the first of keys (ODBC keywords, any case) the string sets, without the
// braces ODBC allows around a value; "" when it sets none of them.
QString odbcValue(const QString& connectionString, std::initializer_list<const char*> keys) {
    // The order of keys wins over their order in the string: with keys {"Database", "DB", "DBQ"},
    // "DBQ=x;Database=y" gives "y". A key with an empty value is passed over.
    const QList<QPair<QString, QString>> pairs = platform::ado::odbc::attributes(connectionString);
    for (const char* key : keys)
        for (const auto& [name, value] : pairs)
            if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0 && !value.isEmpty()) return value;
    return {};
}
}  // namespace

void ParseConnectionString(const QString& sConnectionString) {
    Trap(QStringLiteral("bGlobal.ParseConnectionString"), [&] {
        // The mode is chosen once for the whole string, from "initial catalog" anywhere in it, in
        // any case.
        const bool catalogueMode = sConnectionString.toLower().contains(QStringLiteral("initial catalog"));
        bool namedByDataSource = false;
        for (const QString& part : sConnectionString.split(QLatin1Char(';'))) {
            const QString lower = part.toLower();
            if (catalogueMode) {
                // "Initial Catalog=Sales;Data Source=srv" sets database and data source to "Sales"
                // and the server to "srv".
                if (const qsizetype k = lower.indexOf(QStringLiteral("initial catalog")); k >= 0) {
                    gDatabaseName = valueAfter(part, k);
                    gDataSource = gDatabaseName;
                }
                if (const qsizetype k = lower.indexOf(QStringLiteral("data source")); k >= 0) gServerName = valueAfter(part, k);
            } else if (lower.contains(QStringLiteral("data source"))) {
                // "Data Source=C:\db\Sales.mdb" gives "Sales". "Data Source=orcl" has no
                // separator, so databaseNameOf returns the part unchanged and the text after '='
                // is taken: "orcl".
                const QString fileName = databaseNameOf(part);
                if (fileName != part) {
                    gDatabaseName = fileName;
                } else if (const qsizetype eq = part.indexOf(QLatin1Char('=')); eq >= 0) {
                    gDatabaseName = part.mid(eq + 1);
                }
                gDataSource = gDatabaseName;
                namedByDataSource = true;
            }
            // No global is cleared first, so a key missing from the string leaves the value of an
            // earlier call in place.
            if (const qsizetype k = lower.indexOf(QStringLiteral("user id")); k >= 0) gLoginName = valueAfter(part, k).toUpper();
            if (const qsizetype k = lower.indexOf(QStringLiteral("password")); k >= 0) gPassword = valueAfter(part, k);
        }
        // An ODBC string names its database and server with its own keys; the OLE DB
        // keys above come first where both are present.
        if (catalogueMode) return;
        if (!namedByDataSource) {
            // "DB" is the MariaDB and MySQL drivers' own key for the database.
            if (const QString database = odbcValue(sConnectionString, {"Database", "DB", "DBQ"}); !database.isEmpty()) {
                // A DBQ value that is a file path yields only the file's base name.
                gDatabaseName = databaseNameOf(database);
                gDataSource = gDatabaseName;
            }
        }
        if (const QString server = odbcValue(sConnectionString, {"Server", "Servername", "Host"}); !server.isEmpty())
            gServerName = server;
    });
}

bool ValidateXML(const QString& filePath, QString& sXMLContent, bool bShowMessage, const QString& extension) {
    return TrapValue(QStringLiteral("bGlobal.ValidateXML"), [&] {
        QString expected = extension;
        // ".xml" and "xml" are both accepted, and the suffix is compared without regard to case.
        if (expected.startsWith(QLatin1Char('.'))) expected = expected.mid(1);
        if (QFileInfo(filePath).suffix().compare(expected, Qt::CaseInsensitive) != 0) {
            if (bShowMessage) Critical(QStringLiteral("Select a valid xml file."));
            return false;
        }
        // The caller's string is trimmed in place.
        sXMLContent = sXMLContent.trimmed();
        bool valid = !sXMLContent.isEmpty();
        // The tokens are case-sensitive substrings, found anywhere in the text.
        for (const char* token : {"<DATABASE", "DatabaseEngine", "ServerType", "DatabaseType", "DatabaseName", "ServerName"})
            valid = valid && sXMLContent.contains(QLatin1String(token));
        // This test looks at the loaded oStructureXML, not at sXMLContent, so it passes only when
        // that document has a DATABASE element at the top.
        if (valid) valid = oStructureXML && oStructureXML->HasDocument() && oStructureXML->FindNode(QStringLiteral("DATABASE"));
        if (!valid) {
            if (bShowMessage) Critical(QStringLiteral("Invalid morvalex structure file"));
            return false;
        }
        return true;
    }, false);
}

void UnloadAllForms(const QString& keep) {
    Trap(QStringLiteral("bGlobal.UnloadAllForms"), [&] {
        // Names are compared without regard to case, so an empty keep unloads every form that has
        // a name.
        for (Form* form : Forms::Loaded())
            if (form->FormName().compare(keep, Qt::CaseInsensitive) != 0) form->Unload();
    });
}

// ---- error reporting ------------------------------------------------------------------

void SetErrorDialog(ErrorDialog dialog) { g_errorDialog = std::move(dialog); }

// gErrorOccurred is set even when a dialog handles the error.
void ShowError(long number, const QString& description, const QString& source, QObject*) {
    gErrorOccurred = true;
    if (g_errorDialog) {
        g_errorDialog(number, description, source);
        return;
    }
    // Without a dialog, the source and description are printed with passwords masked, and the
    // program ends.
    std::fprintf(stderr, "%s: error %ld in %s: %s\n", qPrintable(kAppTitle), number, qPrintable(MaskPasswords(source)),
                 qPrintable(MaskPasswords(description)));
    platform::ui::endProgram(1);
}

// Turns an exception into a number and a text. A RuntimeError keeps its own. Failed allocations,
// and system errors for lack of memory or resources, become the out-of-memory error. Anything else
// becomes InvalidArgument with what().
std::pair<long, QString> Describe(const std::exception& e) {
    if (const auto* r = dynamic_cast<const platform::RuntimeError*>(&e)) return {r->number(), r->description()};
    // Memory the system did not give: for an allocation, or for a thread's stack.
    const auto* failedCall = dynamic_cast<const std::system_error*>(&e);
    if (dynamic_cast<const std::bad_alloc*>(&e) ||
        (failedCall && (failedCall->code() == std::errc::not_enough_memory ||
                        failedCall->code() == std::errc::resource_unavailable_try_again))) {
        const platform::RuntimeError outOfMemory = platform::OutOfMemoryError();
        return {outOfMemory.number(), outOfMemory.description()};
    }
    return {platform::err::InvalidArgument, QString::fromLocal8Bit(e.what())};
}

namespace {
// A driver's operation the user cancelled (ADO's adErrOperationCancelled).
constexpr long kCancelled = 3712;
}  // namespace

// True for errors that come from the user's files, disks, memory, drivers or databases, rather
// than from the program itself.
bool IsOutsideError(long number) {
    namespace err = platform::err;
    switch (number) {
    case 52:  // bad file name or number
    case err::FileNotFound:
    case 55:  // file already open
    case 57:  // device I/O error
    case 58:  // file already exists
    case err::DiskFull:
    case err::OutOfMemory:  // the system gave no more memory (a limit, or all of it used)
    case 67:  // too many files
    case 68:  // device unavailable
    case err::PermissionDenied:
    case 71:  // disk not ready
    case 74:  // rename with a different drive
    case err::PathFileAccessError:
    case err::PathNotFound:
    case err::InvalidFileFormat:
    case err::ComponentMissing:
    case err::CipherFailed:
    case err::NotSupported:      // the provider cannot do it
    case err::ProviderNotFound:  // no such driver
    case kCancelled:
    // An Access file that cannot be found, opened or read, or wants another password.
    case 3024:
    case 3031:
    case 3051:
    case 3343:
        return true;
    default:
        // The ADO errors of a driver or database are HRESULTs, negative as a long.
        return number < 0;
    }
}

// Program faults go to ShowError. Faults of the surroundings are shown after abandoned, with
// passwords masked, and a cancelled operation is silent.
void CommandError(const std::exception& e, const QString& source, const QString& abandoned) {
    const auto [number, description] = Describe(e);
    if (!IsOutsideError(number)) {
        ShowError(number, description, source);
        return;
    }
    // The user cancelled it: nothing to tell.
    if (number == kCancelled) return;
    Critical(abandoned + MaskPasswords(description));
}

// A fault of the surroundings always ends the program after its message. Other errors go to
// ShowError, which ends it only when no dialog is set.
void StartupError(const std::exception& e, const QString& source) {
    const auto [number, description] = Describe(e);
    if (!IsOutsideError(number)) {
        ShowError(number, description, source);
        return;
    }
    Critical(MaskPasswords(description) + QStringLiteral("\r\nMorvalex cannot start."));
    platform::ui::endProgram(1);
}

void OpenWrittenFile(const QString& path) {
    if (platform::ui::host().openUrl(path)) return;
    platform::ui::host().message(QStringLiteral("The file was written but could not be opened; no program to show it "
                                                "was found. You can open it yourself; it is at\r\n") +
                                     QDir::toNativeSeparators(path),
                                 platform::ui::Icon::Exclamation, platform::ui::Buttons::Ok, kAppTitle);
}

// gHelpFile is set by Main, so help shown before Main has no page to open.
void ShowHelp(int contextId) {
    if (!platform::ui::host().showHelp(gHelpFile, contextId)) TellHelpNotShown();
}

void TellHelpNotShown() {
    Critical(QStringLiteral("The help page could not be opened in a browser. You can open it yourself; it is at\r\n") +
             QDir::toNativeSeparators(gHelpFile));
}

void Critical(const QString& text) {
    platform::ui::host().message(text, platform::ui::Icon::Critical, platform::ui::Buttons::Ok, kAppTitle);
}

}  // namespace bGlobal
