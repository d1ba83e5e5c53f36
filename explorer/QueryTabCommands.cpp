// The main window's "Execute Query" tab: running the selected lines against the
// connection selected in the tree, the messages and the grid, query files, the
// output page and "Open All Rows".

#include "core/FileUtil.h"
#include "core/TreeFill.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "explorer/ExplorerWidgets.h"
#include "explorer/QueryResultModel.h"
#include "explorer/QueryText.h"
#include "explorer/TreeDocument.h"
#include "explorer/frmDatabaseExplorer.h"
#include "platform/ui/Host.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <exception>

using namespace bGlobal;

namespace {

// Makes the procedure name that error reports carry, e.g. "frmDatabaseExplorer.ProcessQuery".
QString source(const char* procedure) { return QStringLiteral("frmDatabaseExplorer.") + QLatin1String(procedure); }

// kOutputTab and kMessagesTab are pages of ssQueryResult (the grid and the messages); kQueryTab is
// a page of the right pane ssRHPanel.
constexpr int kOutputTab = 0;
constexpr int kMessagesTab = 1;
constexpr int kQueryTab = 3;
// A statement still running after this long shows the busy animation.
constexpr int kBusyAfterMs = 500;

// The chosen name of a file dialog; "" when cancelled or when it still is the
// pattern the dialog showed.
QString chosen(const QString& name, const QString& pattern) { return name == pattern ? QString() : name; }

}  // namespace

// ---- menus and tool bars ------------------------------------------------------------------

void frmDatabaseExplorer::mnuSubMainQuery_Click(int Index) {
    // Menu positions 4 and 6 do nothing. Position 7 runs the same handler as the toolbar's Execute
    // button, passing that button.
    Trap(source("mnuSubMainQuery_Click"), [&] {
        switch (Index) {
        case 0: NewQueryFile(); break;
        case 1: OpenQueryFile(); break;
        case 2: SaveQueryFile(false); break;
        case 3: SaveQueryFile(true); break;
        case 5: SaveQueryOutputAsHTML(); break;
        case 7: tlbExecute_ButtonClick(Button(tlbExecute, QStringLiteral("Execute"))); break;
        default: break;
        }
    });
}

void frmDatabaseExplorer::mnuSubQuery_Click(int Index) {
    Trap(source("mnuSubQuery_Click"), [&] {
        // Only the first four entries (new, open, save, save as) are forwarded to the main query
        // menu's handler.
        if (Index >= 0 && Index <= 3) mnuSubMainQuery_Click(Index);
    });
}

void frmDatabaseExplorer::mnuSubOutput_Click(int Index) {
    Trap(source("mnuSubOutput_Click"), [&] {
        if (Index == 0) SaveQueryOutputAsHTML();
    });
}

void frmDatabaseExplorer::tlbQuery_ButtonClick(QToolButton* Button) {
    // Shows the query menu under the clicked toolbar button.
    Trap(source("tlbQuery_ButtonClick"), [&] { PopupBelow(Button, mnuQuery); });
}

void frmDatabaseExplorer::tlbResult_ButtonClick(QToolButton* Button) {
    Trap(source("tlbResult_ButtonClick"), [&] { PopupBelow(Button, mnuOutput); });
}

void frmDatabaseExplorer::tlbExecute_ButtonClick(QToolButton*) {
    Trap(source("tlbExecute_ButtonClick"), [&] {
        // The nested event loops of a running statement can deliver another Execute click; it is
        // ignored, so statements never overlap on the one query connection.
        if (m_queryRunning) return;
        // The cancel flag is reset for each run; it stays set after a cancel until the next
        // command.
        m_queryCancelRequested = false;
        QTextCursor cursor = txtQuery->textCursor();
        // The selection is recorded as anchor and position rather than start and end, so the
        // cursor side is the same when it is put back after the run.
        const int anchor = cursor.anchor(), position = cursor.position();
        const int start = cursor.selectionStart(), length = cursor.selectionEnd() - start;
        // The statements to run come from the selection by QueryText::SelectedLines, which takes
        // the editor's text, the selection's start and its length.
        const QStringList statements = QueryText::SelectedLines(txtQuery->toPlainText(), start, length);
        // An empty message clears the messages pane, so each run's messages start fresh.
        AppendMessage(QString());
        // ProcessQuery runs event loops in which the window may be deleted; the QPointer becomes
        // null then, and nothing more of it is touched.
        QPointer<frmDatabaseExplorer> self(this);
        for (const QString& statement : statements) {
            ProcessQuery(statement);
            // Returns before restoring the cursor, because the editor may no longer exist.
            if (!self || mbClosing) return;
            // After a cancel the loop stops, but the selection is still restored below.
            if (m_queryCancelRequested) break;  // the rest of the selection is not run
        }
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        txtQuery->setTextCursor(cursor);
    });
}

// ---- running a statement ------------------------------------------------------------------

void frmDatabaseExplorer::AppendMessage(const QString& sMessage) {
    Trap(source("AppendMessage"), [&] {
        // An empty text clears the pane. Otherwise the whole text is read back and set again with
        // the new line added, so the cost of each message grows with the text already shown.
        if (sMessage.isEmpty())
            txtMessages->clear();
        else if (txtMessages->toPlainText().isEmpty())
            txtMessages->setPlainText(sMessage);
        else
            txtMessages->setPlainText(txtMessages->toPlainText() + QLatin1Char('\n') + sMessage);
    });
}

void frmDatabaseExplorer::RunWhilePainting(const std::function<void()>& work) {
    // The work waits for the driver in event loops of its own, so this thread keeps
    // the window painted; the controls that could start more work or change the
    // connection are off meanwhile, and the user's input other than the cancel command
    // is dropped (DropInputWhileQueryRuns).
    m_queryRunning = true;
    // Everything is switched off before work() runs, because work() processes events and the user
    // could otherwise start a second command.
    pctTools->setEnabled(false);
    txtQuery->setReadOnly(true);
    EnableControls(false);
    cmdCancelQuery->setEnabled(true);
    cmdCancelQuery->show();
    // A failure is kept and rethrown only after the controls are back on, so a throwing statement
    // never leaves the window locked.
    std::exception_ptr failure;
    bool animating = false;
    // The single-shot timer fires only if work() is still running after kBusyAfterMs, e.g. a 200
    // ms statement never shows the animation. It can fire at all only because work() runs event
    // loops.
    QTimer busy;
    busy.setSingleShot(true);
    connect(&busy, &QTimer::timeout, this, [&] {
        animating = true;
        StartAnimation();
    });
    busy.start(kBusyAfterMs);
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    busy.stop();
    // Only a run long enough to have animated moves the right pane to the query tab.
    if (animating) {
        StopAnimation();
        ssRHPanel->setCurrentIndex(kQueryTab);
    }
    cmdCancelQuery->hide();
    EnableControls(true);
    txtQuery->setReadOnly(false);
    pctTools->setEnabled(true);
    m_queryRunning = false;
    // A close requested while the statement ran was put off. It is posted with a zero timer so the
    // close happens after the current command has fully returned.
    if (m_closeAfterQuery) {
        // The close asked for meanwhile goes ahead once the command in hand has ended.
        m_closeAfterQuery = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
    if (failure) std::rethrow_exception(failure);
}

// Cancelling only sets a flag; the connection's wait notices it.
void frmDatabaseExplorer::cmdCancelQuery_Click() {
    Trap(source("cmdCancelQuery_Click"), [&] {
        // The connection's wait sees the request within its poll and sends the
        // driver's cancel (SQLCancel) from a thread of its own.
        if (!m_queryRunning) return;
        m_queryCancelRequested = true;
        // The button is turned off so a second press does nothing, and the status bar shows that
        // the cancel is under way.
        cmdCancelQuery->setEnabled(false);
        sbPanels[1]->setText(QStringLiteral("Cancelling the statement..."));
    });
}

// Input filter used while a query runs. Returning true drops the event; widgets of other windows
// and events not listed pass through.
bool frmDatabaseExplorer::DropInputWhileQueryRuns(QObject* watched, QEvent* e) {
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) return false;
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, so that no shortcut of the window's fires; the key press follows.
        e->accept();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Escape and Alt+L are the keyboard forms of the cancel command; every other key press is
        // dropped.
        if (key->key() == Qt::Key_Escape || (key->key() == Qt::Key_L && key->modifiers() == Qt::AltModifier))
            cmdCancelQuery_Click();
        return true;
    }
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Mouse clicks reach only the cancel button.
        return watched != cmdCancelQuery;
    default:
        return false;
    }
}

// Runs one statement on the query connection. It returns true only when the statement gave at
// least one row. Failures are reported to the user here and never thrown.
bool frmDatabaseExplorer::ProcessQuery(const QString& sQuery) {
    try {
        // Without the tree document or a ConnectionString on the selected connection's node,
        // nothing is run and no message is shown.
        if (!oLHXML || !oLHXML->HasDocument()) return false;
        const XmlNode attribute = oLHXML->FindNode(TreeDocument::ConnectionPath(gGroupIndex, gConnectionIndex) +
                                                   QStringLiteral("/@ConnectionString"));
        if (!attribute) return false;
        gConnectionString = attribute.text();
        // The query connection is made once and reused. An open one is closed first so the
        // connection string of the current tree selection takes effect.
        if (!mQueryConnection) mQueryConnection = std::make_shared<platform::ado::Connection>();
        // The statement runs on the connection it started with, even when the window
        // goes away meanwhile.
        const std::shared_ptr<platform::ado::Connection> connection = mQueryConnection;
        if (connection->State() == platform::ado::adStateOpen) connection->Close();
        connection->ConnectionString = QueryText::QueryConnectionString(gConnectionString);
        // Reset before running, so a failed statement leaves the output page with nothing to save.
        mQueryRowset = QueryRowset::None;

        // Rows come to this thread in batches while the statement is read; the first
        // batch puts a new model in the grid.
        QPointer<frmDatabaseExplorer> self(this);
        QPointer<QueryResultModel> model;
        QStringList names;
        bool hasColumns = false;
        long affected = -1;
        // Runs on the window thread through a queued call. The first batch makes a model with the
        // column names, puts it in the grid and deletes the grid's previous model.
        const auto receive = [this, &model, &names](const std::shared_ptr<PackedRows>& rows) {
            if (!model) {
                model = new QueryResultModel(names, dgResult);
                QAbstractItemModel* previous = dgResult->model();
                dgResult->setModel(model);
                delete previous;
                ssQueryResult->setCurrentIndex(kOutputTab);
            }
            model->AppendRows(std::move(*rows));
        };
        // The connection waits for the driver on a thread of its own and cancels the
        // statement once the cancel command has been given.
        connection->WaitInEventLoop = true;
        // The connection also treats a deleted window as a cancel request.
        connection->CancelRequested = [self] { return !self || self->m_queryCancelRequested; };
        bool skipped = false;
        RunWhilePainting([&] {
            connection->Open();
            // A cancel that came while connecting skips sending the statement.
            if (m_queryCancelRequested) {
                skipped = true;  // cancelled while connecting: the statement is not sent
                return;
            }
            // The column callback records the names and that a rowset exists. Each batch of up to
            // kBatch rows is packed into one UTF-8 buffer by PackRows, then posted to the window
            // thread.
            connection->ExecuteInBatches(
                sQuery, QueryResultModel::kBatch,
                [&](const QStringList& columns) {
                    // Read by this thread only until the first batch is posted.
                    names = columns;
                    hasColumns = true;
                },
                [&](QList<QVariantList>&& batch) {
                    auto rows = std::make_shared<PackedRows>(PackRows(batch));
                    QMetaObject::invokeMethod(this, [receive, rows] { receive(rows); }, Qt::QueuedConnection);
                },
                &affected);
        });
        if (!self || mbClosing) return false;
        if (skipped) {
            ShowCancelled(QString());
            return false;
        }

        // No model means no batch ever arrived, so the count is 0.
        const int count = model ? model->TotalRows() : 0;
        // Without columns the count is the driver's affected-row number, e.g. an UPDATE of 3 rows
        // gives 3. An unknown count (-1) gives kDefinitionCount, which a definition statement
        // always gets.
        if (hasColumns)
            mQueryCount = count;
        else
            // No rowset: the rows the driver says the statement touched.
            mQueryCount = affected >= 0 ? qint32(affected) : QueryText::kDefinitionCount;
        if (QueryText::IsDefinition(sQuery)) mQueryCount = QueryText::kDefinitionCount;
        // The rowset state is set only when columns came: Rows when any row arrived, else Empty.
        if (hasColumns) mQueryRowset = count > 0 ? QueryRowset::Rows : QueryRowset::Empty;

        // With rows the grid stays in front; otherwise the messages tab is shown with the outcome.
        if (count > 0) {
            ssQueryResult->setCurrentIndex(kOutputTab);
            mQueryCount = count;
            AppendMessage(QueryText::OutcomeMessage(mQueryCount));
            return true;
        }
        AppendMessage(QueryText::OutcomeMessage(mQueryCount));
        ssQueryResult->setCurrentIndex(kMessagesTab);
        return false;
    } catch (const std::exception& e) {
        // After a cancel request every failure is shown as a cancel, whatever the driver reported.
        if (m_queryCancelRequested) {
            // A connection whose server did not answer the cancel was closed: its own
            // description says so.
            const bool closed = !mQueryConnection || mQueryConnection->State() != platform::ado::adStateOpen;
            // A connection no longer open after the cancel shows the exception's own description;
            // otherwise the plain cancelled text is shown.
            ShowCancelled(closed ? Describe(e).second : QString());
            return false;
        }
        // Driver errors are shown one per line in the messages rather than in a dialog.
        if (mQueryConnection && !mQueryConnection->Errors().isEmpty()) {
            QStringList descriptions;
            for (const platform::ado::Error& error : mQueryConnection->Errors()) descriptions << error.Description;
            AppendMessage(descriptions.join(QLatin1Char('\n')));
            ssQueryResult->setCurrentIndex(kMessagesTab);
            return false;
        }
        CommandError(e, source("ProcessQuery"));
        return false;
    }
}

void frmDatabaseExplorer::ShowCancelled(const QString& sDetail) {
    // An empty detail gives the standard text. The status bar says the same in either case.
    AppendMessage(sDetail.isEmpty() ? QStringLiteral("The statement was cancelled.") : sDetail);
    ssQueryResult->setCurrentIndex(kMessagesTab);
    sbPanels[1]->setText(QStringLiteral("The statement was cancelled."));
}

bool frmDatabaseExplorer::CurrentConnectionRuns() const {
    if (!oLHXML || !oLHXML->HasDocument()) return false;
    const XmlNode connection = oLHXML->FindNode(TreeDocument::ConnectionPath(gGroupIndex, gConnectionIndex));
    // The selected connection counts as runnable only when its tree node has a ConnectionString
    // that is not blank.
    return connection && !connection.attribute(QStringLiteral("ConnectionString")).trimmed().isEmpty();
}

void frmDatabaseExplorer::OpenAllRows() {
    Trap(source("OpenAllRows"), [&] {
        QTreeWidgetItem* node = TreeNodes::FindByIndex(trvMain, iCurrentNodeIndex);
        // The tree item at iCurrentNodeIndex must exist; otherwise error 35600 goes to Trap.
        if (!node) throw platform::RuntimeError(35600, QStringLiteral("Index out of bounds"));
        // The statement is built from the item's text and the database type, and put in the editor
        // selected whole, so a later Execute runs it again.
        const QString statement = QueryText::OpenAllRowsStatement(node->text(0), gDatabaseType);
        txtQuery->setPlainText(statement);
        txtQuery->selectAll();
        AppendMessage(QString());
        // This runs the statement without going through Execute, so the cancel flag is reset here.
        m_queryCancelRequested = false;
        ProcessQuery(statement);
        ssRHPanel->setCurrentIndex(kQueryTab);
        EnableMainQuery(true);
    });
}

// ---- query files and the output page --------------------------------------------------------

void frmDatabaseExplorer::NewQueryFile() {
    Trap(source("NewQueryFile"), [&] {
        // With no path, the next Save asks for a file name.
        mQueryFilePath.clear();
        txtQuery->clear();
    });
}

void frmDatabaseExplorer::OpenQueryFile() {
    CommandTrap(source("OpenQueryFile"), [&] {
        // A cancelled dialog, or one that still returns its pattern "*.sql", gives an empty path
        // and nothing happens.
        const QString path = chosen(platform::ui::host().openFile(QString(), QStringLiteral("Morvalex Database ScreenShot file (*.sql)"),
                                                                  gReportsFolder),
                                    QStringLiteral("*.sql"));
        if (path.isEmpty()) return;
        if (!QFileInfo(path).isFile()) {
            Critical(QStringLiteral("Query file does not exist"));
            return;
        }
        txtQuery->setPlainText(ReadTextFile(path));
        mQueryFilePath = path;
    });
}

void frmDatabaseExplorer::SaveQueryFile(bool bSaveAs) {
    CommandTrap(source("SaveQueryFile"), [&] {
        // Save writes to the last opened or saved file; Save As, or having no file yet, asks for a
        // name.
        QString path = mQueryFilePath;
        if (bSaveAs || path.isEmpty()) {
            path = platform::ui::saveFileName(QString(), QStringLiteral("SQL Query file (*.sql)"), gReportsFolder, QString());
            if (path.isEmpty()) return;
        }
        try {
            // If the write fails, the error is shown and mQueryFilePath keeps its earlier value.
            WriteTextFileAtomic(path, txtQuery->toPlainText());
        } catch (const platform::RuntimeError& e) {
            Critical(QStringLiteral("The query file could not be written:\r\n") + path + QStringLiteral("\r\n") + e.description());
            return;
        }
        mQueryFilePath = path;
    });
}

void frmDatabaseExplorer::SaveQueryOutputAsHTML() {
    CommandTrap(source("SaveQueryOutputAsHTML"), [&] {
        const auto* model = qobject_cast<const QueryResultModel*>(dgResult->model());
        // No rowset, or a rowset whose grid model is not a QueryResultModel, gives "No results
        // found"; a rowset with no rows asks the user to run a query.
        if (mQueryRowset == QueryRowset::None || (mQueryRowset == QueryRowset::Rows && !model)) {
            Critical(QStringLiteral("No results found to save"));
            return;
        }
        if (mQueryRowset == QueryRowset::Empty) {
            Critical(QStringLiteral("Please run query and try to save"));
            return;
        }
        const QString path =
            platform::ui::saveFileName(QString(), QStringLiteral("HTML file (*.html)"), gReportsFolder, QString());
        if (path.isEmpty()) return;

        Hourglass wait;
        StartAnimation();
        QString failure;
        // QSaveFile replaces the target only on commit, so a failed or cancelled write leaves any
        // existing file as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = file.errorString();
        } else {
            try {
                int next = 0;
                // Rows are pulled one at a time and decoded from the packed batches by Row, each
                // value as text or a null QVariant. The callback returns false after the last row.
                QueryText::WriteOutputPage(file, model->Names(), [&](QVariantList& row) {
                    if (next >= model->TotalRows()) return false;
                    row = model->Row(next++);
                    return true;
                });
                if (!file.commit()) failure = file.errorString();
            } catch (const platform::RuntimeError& e) {
                file.cancelWriting();
                failure = e.description();
            }
        }
        StopAnimation();
        // The right pane returns to the query tab, and only a recorded failure opens a dialog.
        ssRHPanel->setCurrentIndex(kQueryTab);
        if (!failure.isEmpty())
            Critical(QStringLiteral("The output could not be saved:\r\n") + path + QStringLiteral("\r\n") + failure);
    });
}
