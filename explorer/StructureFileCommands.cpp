// The main window's File menu: structure files (*.mxs), a connection's refresh from
// its database or its file, and the command line.

#include "core/FileUtil.h"
#include "core/ObjectMarks.h"
#include "core/TreeFill.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "explorer/ExplorerWidgets.h"
#include "explorer/StructureFile.h"
#include "explorer/TreeDocument.h"
#include "explorer/frmDatabaseExplorer.h"
#include "explorer/frmDatabaseGroup.h"
#include "import/cADODB.h"
#include "platform/ui/Host.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>

using namespace bGlobal;

namespace {

// The procedure name as the trap handlers report it, prefixed with the window's name.
QString source(const char* procedure) { return QStringLiteral("frmDatabaseExplorer.") + QLatin1String(procedure); }

// The filter used by both the Open and the Save dialogs for structure files.
const QString kStructureFilter = QStringLiteral("Morvalex Database ScreenShot file (*.mxs)");

// A value of one blank counts as empty.
QString attributeText(const XmlNode& node, const QString& name) {
    const QString value = node.attribute(name);
    return value == QLatin1String(" ") ? QString() : value;
}

// A null node when there is no tree document; otherwise the node at the current group and
// connection indices, which may itself be null.
XmlNode currentConnection() {
    if (!oLHXML || !oLHXML->HasDocument()) return XmlNode();
    return oLHXML->FindNode(TreeDocument::ConnectionPath(gGroupIndex, gConnectionIndex));
}

// Counts the DATABASECONNECTION children of group g, or 0 without a tree document. Callers compare
// it before and after GenerateLHXML to see whether a connection was added.
int connectionCount(int g) {
    if (!oLHXML || !oLHXML->HasDocument()) return 0;
    return int(oLHXML->GetNodes(TreeDocument::GroupPath(g) + QStringLiteral("/DATABASECONNECTION")).size());
}

// A copy of the tree document to change; it replaces oLHXML only when the change
// succeeded.
std::shared_ptr<cXML> copyOfTree() {
    // Dereferences oLHXML, so it needs a tree document. The copy is made from the XML text, so
    // changing it leaves the current tree as it is until the caller swaps the pointer.
    auto copy = std::make_shared<cXML>();
    copy->LoadXMLContent(oLHXML->GetXMLContent());
    return copy;
}

}  // namespace

// Before any File command, a default group is added when the tree has no root or the root has no
// groups. Indexes 3 and 6 do nothing.
void frmDatabaseExplorer::mnuSubFile_Click(int Index) {
    CommandTrap(source("mnuSubFile_Click"), [&] {
        if (trvMain->topLevelItemCount() == 0 || trvMain->topLevelItem(0)->childCount() == 0)
            AddNewGroupName(QStringLiteral("Morvalex Group"));
        // For Open, the connection index becomes the group's connection count, taken before the
        // open changes it.
        if (Index == 0) gConnectionIndex = connectionCount(gGroupIndex);
        switch (Index) {
        case 0: {
            QString file;
            // An empty name makes OpenStructure ask for a file.
            OpenStructure(file);
            break;
        }
        case 1: SaveStructure(false); break;
        case 2: SaveStructure(true); break;
        case 4: frmDatabaseGroup::ShowDialog(QStringLiteral("New")); break;
        case 5: ShowImportWizard(QString()); break;
        case 7: Unload(); break;
        default: break;
        }
    });
}

// sFile is in and out: when empty, the chosen path is written back into the caller's string.
void frmDatabaseExplorer::OpenStructure(QString& sFile) {
    CommandTrap(source("OpenStructure"), [&] {
        if (sFile.isEmpty()) {
            sFile = platform::ui::host().openFile(QString(), kStructureFilter, gReportsFolder);
            // A typed name the dialog returns may not exist. It is told as missing before any
            // reading is done.
            if (!sFile.isEmpty() && !QFileInfo(sFile).isFile()) {
                Critical(sFile + QStringLiteral(" does not exist."));
                return;
            }
        }
        if (sFile.isEmpty()) return;

        Hourglass wait;
        auto document = std::make_shared<cXML>();
        // ReadText throws when the file is too large or cannot be read, and CommandTrap reports
        // it. The text may also be a decipher failure code; it is handed to ValidateXML as it is.
        QString text = StructureFile::ReadText(sFile);
        document->LoadXMLContent(text);
        // The file is checked as the current document; a refused file leaves the
        // document and the file path that were current.
        const std::shared_ptr<cXML> previous = oStructureXML;
        const QString previousPath = gStructureFilePath;
        oStructureXML = document;
        gStructureFilePath = sFile;
        if (!ValidateXML(sFile, text, true, QStringLiteral("mxs"))) {
            oStructureXML = previous;
            gStructureFilePath = previousPath;
            return;
        }
        // The root is marked as imported only once the file has been validated.
        ObjectMarks::MarkAsImported(document->DocumentElement());
        const int before = connectionCount(gGroupIndex);
        // Success needs the group's connection count to have grown, not only GenerateLHXML's
        // result. Otherwise no connection gets the file's attributes.
        if (!GenerateLHXML() || connectionCount(gGroupIndex) == before) return;
        XmlNode connection = currentConnection();
        if (!connection) return;
        // Recorded so that a later Save, without Save As, writes back to this same file.
        connection.setAttribute(QStringLiteral("CurrentMXSFile"), sFile);
        connection.setAttribute(QStringLiteral("SourceType"), QStringLiteral("FILE"));
        SaveTempFile();
        PopulateLHXML();
        SaveMenus(true);
        SaveHistory();
    });
}

// bSaveAs always asks for a path. Otherwise the connection's CurrentMXSFile is used, and the
// dialog is shown only when it is empty or a single blank.
void frmDatabaseExplorer::SaveStructure(bool bSaveAs) {
    CommandTrap(source("SaveStructure"), [&] {
        if (!oStructureXML || !oStructureXML->HasDocument()) {
            Critical(QStringLiteral("Database is not connected, please connect and try again"));
            return;
        }
        XmlNode connection = currentConnection();
        // A connection node without child elements has no loaded structure to save.
        if (!connection || connection.childElements().isEmpty()) {
            Critical(QStringLiteral("Click on a valid database structure and try to save."));
            return;
        }
        QString file = attributeText(connection, QStringLiteral("CurrentMXSFile")).trimmed();
        if (file.isEmpty() || bSaveAs) {
            // The name box starts with the connection's Name attribute.
            file = platform::ui::saveFileName(QString(), kStructureFilter, gReportsFolder,
                                              attributeText(connection, QStringLiteral("Name")).trimmed());
        }
        if (file.isEmpty()) return;
        try {
            StructureFile::Write(file, *oStructureXML);
        } catch (const platform::RuntimeError& e) {
            // The old file, if any, is as it was.
            Critical(QStringLiteral("The structure file could not be written:\r\n") + file + QStringLiteral("\r\n") +
                     e.description());
            return;
        }
        // Set only after a successful write, so a failed write leaves the connection pointing at
        // its old file.
        connection.setAttribute(QStringLiteral("CurrentMXSFile"), file);
    });
}

// Reloads the current connection's structure by importing from its database or by reading its
// file. A connection that lacks the ConnectionString attribute is left alone, even when it has an
// XMLFile.
void frmDatabaseExplorer::RefreshDatabaseConnection(bool bUseFile) {
    try {
        Hourglass wait;
        if (!oLHXML || !oLHXML->HasDocument()) return;
        const XmlNode connection = currentConnection();
        if (!connection || !connection.hasAttribute(QStringLiteral("ConnectionString"))) return;
        const QString connectionString = attributeText(connection, QStringLiteral("ConnectionString"));
        const QString xmlFile = attributeText(connection, QStringLiteral("XMLFile"));
        // Set from the attribute even when the refresh returns early below; a value that does not
        // parse gives 0.
        gDatabaseType = qint16(connection.attribute(QStringLiteral("DatabaseType")).trimmed().toInt());
        const QString previousTemp = attributeText(connection, QStringLiteral("TempXMLFileName")).trimmed();
        if (connectionString.isEmpty() && xmlFile.isEmpty()) return;
        // A connection with only an XMLFile always uses the file. With a non-empty
        // ConnectionString the database branch is taken even when bUseFile is true.
        if (!xmlFile.isEmpty() && connectionString.isEmpty()) bUseFile = true;

        const std::shared_ptr<cXML> previousTree = oLHXML;
        const std::shared_ptr<cXML> previousStructure = oStructureXML;
        const QString previousPath = gStructureFilePath;
        // Puts back the tree, the structure document and its path as they were before the refresh
        // began.
        const auto restore = [&] {
            oLHXML = previousTree;
            oStructureXML = previousStructure;
            gStructureFilePath = previousPath;
        };
        bool done = false;

        if (!connectionString.isEmpty() || !bUseFile) {
            // Database: the structure is imported into new documents, which replace
            // the connection's documented structure only when the import succeeds.
            QPointer<frmDatabaseExplorer> self(this);
            StartAnimation();
            auto reader = std::make_shared<cADODB>();
            // Passes the importer's progress reports, and its cancel flag, to the window's
            // handler.
            reader->WhileImporting = [this](QString& name, QString& type, QString& status, qint16& increment,
                                            QString& message, bool& cancel) {
                oADO_WhileImporting(name, type, status, increment, message, cancel);
            };
            reader->SetConnection(connectionString);
            // The connect runs off the window's thread; closing the window gives it up.
            const cADODB::ConnectOutcome outcome =
                cADODB::ConnectWhileWaiting(reader, [&self, this] { return !self || mbClosing; });
            // A window that is gone or closing is left at once, with no StopAnimation, no restore
            // and no message.
            if (!self || mbClosing) return;
            if (outcome != cADODB::ConnectOutcome::Connected) {
                // A failed connect returns here, before the shared "Could not connect" message
                // below.
                StopAnimation();
                return;
            }
            // The tree is swapped for a copy before the connection's children are cleared, so
            // restore can bring the untouched original back.
            oLHXML = copyOfTree();
            const QString path = TreeDocument::ConnectionPath(gGroupIndex, gConnectionIndex);
            for (XmlNode child : oLHXML->FindNode(path).childElements()) child.remove();
            ParseConnectionString(connectionString);
            // The database name is replaced only when the connection reports one.
            if (!reader->ConnectedDatabase().isEmpty()) gDatabaseName = reader->ConnectedDatabase();
            done = reader->GenerateXML();
            // Checked again after the import, before the window is touched.
            if (!self || mbClosing) return;
            StopAnimation();
            if (!done) restore();
        } else {
            // File: the connection is read again from its file and becomes the last
            // of its group. A file that cannot be read leaves the connection as it was.
            if (!QFileInfo(xmlFile).isFile()) {
                // The override cursor is lifted while the message shows and then set again, so the
                // cursor stack is as deep as before.
                QApplication::restoreOverrideCursor();
                Critical(xmlFile + QStringLiteral("\r\nFile not found, please check the path."));
                QApplication::setOverrideCursor(Qt::WaitCursor);
                return;
            }
            const std::shared_ptr<cXML> document = StructureFile::LoadSource(xmlFile);
            if (document) {
                oLHXML = copyOfTree();
                // The connection is removed by its XPath position, and the count is taken after
                // the removal. GenerateLHXML must then add at least one connection for the refresh
                // to succeed.
                oLHXML->RemoveXPath(TreeDocument::GroupPath(gGroupIndex),
                                    QStringLiteral("DATABASECONNECTION[%1]").arg(gConnectionIndex));
                const int before = connectionCount(gGroupIndex);
                oStructureXML = document;
                gStructureFilePath = xmlFile;
                done = GenerateLHXML() && connectionCount(gGroupIndex) > before;
                if (!done) restore();
            }
        }

        // A file that does not load, a failed GenerateLHXML and a failed database import all end
        // in this same message.
        if (!done) {
            platform::ui::host().message(QStringLiteral("Could not connect to database"), platform::ui::Icon::Critical,
                                         platform::ui::Buttons::Ok, kAppTitle);
            return;
        }
        // Reached only on success, so the menus, the temp file and the history are saved only
        // then.
        SaveMenus(true);
        SaveTempFile();
        // The copy of the structure that was replaced.
        if (!previousTemp.isEmpty() && previousTemp != currentConnection().attribute(QStringLiteral("TempXMLFileName")))
            DeleteFileIfExists(previousTemp);
        PopulateLHXML();
        FocusConnection();
        SaveHistory();
    } catch (const std::exception& e) {
        // Any std::exception from the refresh is reported under this procedure's name and not
        // passed on.
        CommandError(e, QStringLiteral("RefreshDatabaseConnection"));
    }
}

// Opens the structure file named on the command line. The ".mxs" test is a case-insensitive
// substring test: "a.MXS.bak" passes it and then has to exist and be a file.
void frmDatabaseExplorer::HandleCLP() {
    CommandTrap(source("HandleCLP"), [&] {
        QString file = CommandLine;
        if (file.isEmpty()) return;
        if (!file.toLower().contains(QLatin1String(".mxs"))) {
            Critical(QStringLiteral("Please select a valid Morvalex file."));
            return;
        }
        const QFileInfo info(file);
        if (!info.exists()) {
            Critical(file + QStringLiteral(" does not exist."));
            return;
        }
        // A folder whose name contains ".mxs" is refused here.
        if (!info.isFile()) {
            Critical(QStringLiteral("Please select a valid Morvalex file."));
            return;
        }
        OpenStructure(file);
    });
}

// Queues a command line from another start. It returns false only when the queue already holds
// kMaxWaitingStarts lines. A line that is already queued is not added again, but true is returned
// and handling is still scheduled.
bool frmDatabaseExplorer::HandOver(const QString& sCommandLine) {
    if (!s_pendingStarts.contains(sCommandLine)) {
        if (s_pendingStarts.size() >= kMaxWaitingStarts) return false;
        s_pendingStarts << sCommandLine;
    }
    HandlePendingStartsLater(0);
    return true;
}

void frmDatabaseExplorer::HandlePendingStartsLater(int delayMs) {
    // At most one timer is pending at a time; calls made while one waits are absorbed by it.
    if (s_pendingRetry) return;
    s_pendingRetry = true;
    // The timer belongs to qApp, so it fires even when no window exists yet.
    QTimer::singleShot(delayMs, qApp, [] {
        s_pendingRetry = false;
        HandlePendingStarts();
    });
}

void frmDatabaseExplorer::HandlePendingStarts() {
    // A line that came while one is being handled (its question open) waits for it.
    if (s_pendingStarts.isEmpty() || s_handlingStarts) return;
    // Until the window is loaded and not unloading, no query is running and no modal dialog or
    // popup is open, the check is tried again every 300 ms.
    const bool ready = exists() && instance().IsLoaded() && !instance().m_unloading && !instance().m_queryRunning &&
                       !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
    if (!ready) {
        HandlePendingStartsLater(300);
        return;
    }
    s_handlingStarts = true;
    // Clears the flag on every way out, exceptions included.
    const QScopeGuard done([] { s_handlingStarts = false; });
    frmDatabaseExplorer& w = instance();
    // Restores a minimized window and brings it forward before the command line's messages appear.
    w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    w.show();
    w.raise();
    w.activateWindow();
    // Lines handed over during a HandleCLP call stay in the queue and are taken by this loop.
    // exists() is checked each round because a command may end the window.
    while (!s_pendingStarts.isEmpty() && exists()) {
        CommandLine = s_pendingStarts.takeFirst();
        instance().HandleCLP();
    }
}
