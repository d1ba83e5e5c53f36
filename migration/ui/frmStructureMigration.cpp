/*
 * Runs the migration wizard's pages from loading to unloading. Form_Load fills the source list,
 * and choosing a source fills the destination list without it. Next on page 1 makes the chosen
 * source current and lists its tables, indexes and foreign keys. Migrate on page 2 marks the
 * chosen objects in a fresh MigrationSession, runs a cMigrate through it and moves on to the
 * summary. iCurrentStep (0 introduction to 4 summary) decides the visible page, the enabled
 * buttons and whether the window may close; Form_Unload hides the shared instance, releases it and
 * deletes it later.
 */
#include "core/Hourglass.h"
#include "migration/ui/frmStructureMigration.h"

#include "core/bGlobal.h"
#include "core/cXML.h"
#include "explorer/NodeSelection.h"
#include "explorer/frmDatabaseExplorer.h"
#include "migration/MigrationSession.h"
#include "migration/cMigrate.h"
#include "platform/ui/Host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

using namespace bGlobal;
using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

// Prefix of every Trap name in this file, followed by the procedure's name, e.g.
// "frmStructureMigration.Form_Load".
const QString kForm = QStringLiteral("frmStructureMigration.");
// Each progress report widens the bar by 60 twips, i.e. 60 / 15 = 4 pixels; after 10 reports the
// bar is 40 pixels wide, capped to the frame's inner width.
constexpr int kTwipsPerPixel = 15;
constexpr int kTwipsPerObject = 60;
// Where an item keeps its element name and its structure path.
constexpr int kTagRole = Qt::UserRole;

// The connection's group and position, kept with each entry of a connection list.
constexpr int kPositionRole = Qt::UserRole + 1;

// Same group and connection numbering that AddConnections stores under kPositionRole and that
// gGroupIndex and gConnectionIndex hold, as cmdNavigate_Click compares them directly.
QString connectionPath(int g, int c) {
    return QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[%1]/DATABASECONNECTION[%2]").arg(g).arg(c);
}

}  // namespace

// ---- the shared instance -------------------------------------------------------------------

void frmStructureMigration::ShowWizard(int iGroup, int iConnection, const QString& sTable) {
    // The fields are set before Form_Load because CheckSource and the later pages read them.
    frmStructureMigration& wizard = instance();
    wizard.iSourceDatabaseGroup = iGroup;
    wizard.iSourceDatabaseNumber = iConnection;
    wizard.sSelectedTable = sTable;
    wizard.Form_Load();
    // If loading ended in an unload, Form_Unload has already hidden the instance and scheduled its
    // deletion, so it must not be shown.
    if (wizard.m_unloaded) return;
    platform::ui::host().showModal(&wizard);
}

void frmStructureMigration::Install() {
    // After this, the explorer's migration request calls ShowWizard with its group, connection and
    // table.
    frmDatabaseExplorer::ShowMigrationWizard.Provide(&ShowWizard);
}

frmStructureMigration::frmStructureMigration() {
    setObjectName(QStringLiteral("frmStructureMigration"));
    setWindowTitle(QStringLiteral("Migrate Database Structure"));
    setModal(true);
    // Every control must exist before Form_Load or any event handler touches it.
    BuildPages();
}

frmStructureMigration::~frmStructureMigration() = default;

// Empty before the first migration and after Finish, which resets oMorvMigrate.
QString frmStructureMigration::AllQueries() const { return oMorvMigrate ? oMorvMigrate->AllQueries() : QString(); }

// ---- loading and the connection lists --------------------------------------------------------------

void frmStructureMigration::Form_Load() {
    Trap(kForm + QStringLiteral("Form_Load"), [&] {
        // Each load starts again at the introduction page.
        iCurrentStep = 0;
        DisplayStep1();
        SetButtons();
        // With a current connection, the source is fixed: the list is still filled so that its
        // companion and position data exist, but only the label is shown. Selecting it runs
        // cboSourceConn_Click, which fills the destination list.
        const QString source = CheckSource();
        if (!source.isEmpty()) {
            AddConnections(cboSourceConn, QString(), source);
            lblSourceDatabase->setText(cboSourceConn->currentText());
            lblSourceDatabase->setVisible(true);
            cboSourceConn->setVisible(false);
        } else {
            // No current connection: the user picks the source, and the destination list stays
            // empty until then.
            AddConnections(cboSourceConn);
            cboSourceConn->setCurrentIndex(-1);
            lblSourceDatabase->setVisible(false);
            cboSourceConn->setVisible(true);
        }
    });
}

QString frmStructureMigration::CheckSource() {
    return TrapValue(kForm + QStringLiteral("CheckSource"), [&] {
        // Negative indices mean no current connection; sSourceConnString is set only when the node
        // is found.
        if (!oLHXML || !oLHXML->HasDocument() || gGroupIndex < 0 || gConnectionIndex < 0) return QString();
        const XmlNode connection = oLHXML->FindNode(connectionPath(gGroupIndex, gConnectionIndex));
        if (!connection) return QString();
        sSourceConnString = connection.attribute(QStringLiteral("ConnectionString"));
        return connection.attribute(QStringLiteral("Name"));
    }, QString());
}

void frmStructureMigration::DisplayStep1() {
    // Shows the page whose index is iCurrentStep and hides the other four.
    for (size_t i = 0; i < fraStep.size(); ++i) fraStep[i]->setVisible(int(i) == iCurrentStep);
}

void frmStructureMigration::AddConnections(QComboBox* list, const QString& sExclude, const QString& sSelect) {
    Trap(kForm + QStringLiteral("AddConnections"), [&] {
        // The companion holds the connection strings, added in pairs with the names, so item i of
        // the list and item i of the companion are the same connection.
        auto* companion = findChild<QComboBox*>(list->property("Tag").toString());
        list->clear();
        if (companion) companion->clear();
        if (!oLHXML || !oLHXML->HasDocument()) return;
        int remembered = -1;
        int g = 0;
        for (const XmlNode& group : oLHXML->GetNodes(QStringLiteral("/DATABASESTRUCTURES/DATABASEGROUP"))) {
            int c = 0;
            for (const XmlNode& connection : group.childElements()) {
                if (connection.nodeName() != QLatin1String("DATABASECONNECTION")) continue;
                // The position is counted before the exclusion, so it stays the connection's index
                // within its group even after an earlier connection is left out.
                const int position = c++;
                const QString name = connection.attribute(QStringLiteral("Name"));
                const QString connString = connection.attribute(QStringLiteral("ConnectionString"));
                // Every connection whose string equals sExclude is left out, including duplicates
                // under other names.
                if (connString == sExclude) continue;
                // Item data is the DatabaseType code; a missing or non-numeric value becomes 0.
                list->addItem(name, connection.attribute(QStringLiteral("DatabaseType")).trimmed().toInt());
                list->setItemData(list->count() - 1, QPoint(g, position), kPositionRole);
                // When several connections share the selected name, the first one listed wins.
                if (!sSelect.isEmpty() && name == sSelect && remembered < 0) remembered = list->count() - 1;
                if (companion) companion->addItem(connString);
            }
            ++g;
        }
        if (remembered >= 0) {
            list->setCurrentIndex(remembered);
            // The source handler is called explicitly so that the destination list is filled for
            // the preselected source.
            if (list == cboSourceConn) cboSourceConn_Click();
        }
    });
}

void frmStructureMigration::cboSourceConn_Click() {
    Trap(kForm + QStringLiteral("cboSourceConn_Click"), [&] {
        const int i = cboSourceConn->currentIndex();
        if (i < 0) return;
        // Index i into the companion is valid because items are added in pairs.
        sSourceConnString = cboSrcConnStrs->itemText(i);
        AddConnections(cboDestinationConn, sSourceConnString);
        // A new source clears the destination choice, because the destination list was rebuilt
        // without the source.
        cboDestinationConn->setCurrentIndex(-1);
        sDestinationConnString.clear();
        ShowDestinationNote();
    });
}

void frmStructureMigration::cboDestinationConn_Click() {
    const int i = cboDestinationConn->currentIndex();
    // No selection (-1) clears the destination string.
    sDestinationConnString = i >= 0 ? cboDstConnStrs->itemText(i) : QString();
    ShowDestinationNote();
}

QString frmStructureMigration::DestinationTypeName() const {
    const int type = cboDestinationConn->currentData().toInt();
    // Code 0 or a code beyond the name table gives the number itself, e.g. "0".
    return type > 0 && type < gDBTypeNames.size() ? gDBTypeNames[type] : QString::number(type);
}

QString frmStructureMigration::DestinationNote() const {
    // With no destination chosen, the note is empty, so Next stays enabled and the click handler
    // reports the missing choice instead.
    return cboDestinationConn->currentIndex() < 0
               ? QString()
               : MigrationSession::CannotReceive(cboDestinationConn->currentData().toInt(), DestinationTypeName());
}

void frmStructureMigration::ShowDestinationNote() {
    // Told when the destination is chosen, not after the objects were picked; Next
    // waits for a destination that can receive them.
    const QString note = DestinationNote();
    lblDestinationNote->setText(note.isEmpty() ? QString() : note + QStringLiteral(" Choose another destination."));
    // The note is shown only when there is something to say.
    lblDestinationNote->setVisible(!note.isEmpty());
    SetButtons();
}

// ---- the object lists ----------------------------------------------------------------------------

void frmStructureMigration::AddObjectItem(const QString& element, const QString& name, const QString& createdOn,
                                          const QString& path) {
    // The path sits in column 2 both as text and under kTagRole; UpdateMorvXML reads the role
    // value.
    auto* item = new QTreeWidgetItem(lsvAvailableObjects, {name, createdOn.isEmpty() ? QStringLiteral(" ") : createdOn, path});
    item->setData(0, kTagRole, element);
    item->setData(2, kTagRole, path);
    // Tables and indexes get their own icons; any other element, here foreign keys, gets the
    // arrow.
    const auto icon = element == QLatin1String("TABLE")   ? QStyle::SP_FileDialogDetailedView
                      : element == QLatin1String("INDEX") ? QStyle::SP_FileDialogListView
                                                          : QStyle::SP_ArrowRight;
    item->setIcon(0, style()->standardIcon(icon));
}

void frmStructureMigration::AddExistingObjects() {
    Trap(kForm + QStringLiteral("AddExistingObjects"), [&] {
        lsvSelectedObjects->clear();
        lsvAvailableObjects->clear();
        // Each listing forgets the previous preselection; it is set again from the first table
        // named sSelectedTable.
        iPreselectedIndex = -1;
        if (!oStructureXML || !oStructureXML->HasDocument()) return;
        int t = 0;
        for (const XmlNode& table : oStructureXML->GetNodes(QStringLiteral("/DATABASE/TABLE"))) {
            // t counts every TABLE node, so the path's index is the table's position in the
            // document.
            const QString tablePath = QStringLiteral("/DATABASE/TABLE[%1]").arg(t++);
            const QString name = table.attribute(QStringLiteral("Name"));
            AddObjectItem(QStringLiteral("TABLE"), name, table.attribute(QStringLiteral("CreatedOn")), tablePath);
            if (!sSelectedTable.isEmpty() && name == sSelectedTable && iPreselectedIndex < 0)
                iPreselectedIndex = lsvAvailableObjects->topLevelItemCount() - 1;
            // i and f count only their own element kind, so the second index of table 0 gets
            // "/DATABASE/TABLE[0]/INDEX[1]" however many foreign keys come between. Each table's
            // indexes are listed before its foreign keys.
            int i = 0, f = 0;
            for (const XmlNode& child : table.childElements())
                if (child.nodeName() == QLatin1String("INDEX"))
                    AddObjectItem(QStringLiteral("INDEX"), child.attribute(QStringLiteral("Name")),
                                  child.attribute(QStringLiteral("CreatedOn")), tablePath + QStringLiteral("/INDEX[%1]").arg(i++));
            for (const XmlNode& child : table.childElements())
                if (child.nodeName() == QLatin1String("FOREIGNKEY"))
                    AddObjectItem(QStringLiteral("FOREIGNKEY"), child.attribute(QStringLiteral("Name")),
                                  child.attribute(QStringLiteral("CreatedOn")),
                                  tablePath + QStringLiteral("/FOREIGNKEY[%1]").arg(f++));
        }
    });
}

void frmStructureMigration::TransferListItems(QTreeWidget* from, QTreeWidget* to, bool remove) {
    QTreeWidgetItem* item = from->currentItem();
    // Nothing moves unless the current item is also selected. The clone is added and then the
    // original is taken out and deleted.
    if (!item || !item->isSelected()) return;
    to->addTopLevelItem(item->clone());
    if (remove) delete from->takeTopLevelItem(from->indexOfTopLevelItem(item));
}

void frmStructureMigration::TransferAll(QTreeWidget* from, QTreeWidget* to) {
    while (from->topLevelItemCount() > 0) to->addTopLevelItem(from->takeTopLevelItem(0));
}

void frmStructureMigration::cmdAddL2R_Click() {
    TransferListItems(lsvAvailableObjects, lsvSelectedObjects, true);
    // The button stays disabled until the next click on an item in the available list.
    cmdAddL2R->setEnabled(false);
}

void frmStructureMigration::cmdRemoveR2L_Click() {
    TransferListItems(lsvSelectedObjects, lsvAvailableObjects, true);
    cmdRemoveR2L->setEnabled(false);
}

void frmStructureMigration::cmdAddAll_Click() { TransferAll(lsvAvailableObjects, lsvSelectedObjects); }
void frmStructureMigration::cmdRemoveAll_Click() { TransferAll(lsvSelectedObjects, lsvAvailableObjects); }
void frmStructureMigration::lsvAvailableObjects_ItemClick() { cmdAddL2R->setEnabled(true); }
void frmStructureMigration::lsvSelectedObjects_ItemClick() { cmdRemoveR2L->setEnabled(true); }

// ---- navigation ---------------------------------------------------------------------------------------

void frmStructureMigration::SetButtons() {
    // Button 0 is Cancel, 1 Back, 2 Next or Migrate, and 3 Finish.
    const bool last = iCurrentStep == 4;
    // Nothing to press while the migration runs (page 3).
    const bool running = iCurrentStep == 3;
    cmdNavigate[0]->setEnabled(!last && !running);
    cmdNavigate[1]->setEnabled(!last && !running && iCurrentStep > 0);
    // On page 1, Next waits for a destination that can receive the objects.
    cmdNavigate[2]->setEnabled(!last && !running && (iCurrentStep != 1 || DestinationNote().isEmpty()));
    cmdNavigate[3]->setEnabled(last);
    cmdNavigate[2]->setText(iCurrentStep == 2 ? QStringLiteral("Migrate") : QStringLiteral("Next >"));
}

void frmStructureMigration::cmdNavigate_Click(int Index) {
    Trap(kForm + QStringLiteral("cmdNavigate_Click"), [&] {
        switch (Index) {
        case 0: Unload(); return;
        case 3:
            oMorvMigrate.reset();
            Unload();
            return;
        case 1:
            // Back works only from pages 1 and 2; the migration and the summary cannot be left
            // backwards.
            if (iCurrentStep <= 0 || iCurrentStep >= 3) return;
            --iCurrentStep;
            DisplayStep1();
            SetButtons();
            return;
        default: break;
        }
        // These checks run before the step advances, so a failed check leaves the page unchanged.
        if (iCurrentStep == 1) {
            if (cboSourceConn->currentIndex() < 0) {
                platform::ui::host().message(QStringLiteral("Select a source database name."), Icon::Critical, Buttons::Ok, kAppTitle);
                return;
            }
            if (cboDestinationConn->currentIndex() < 0) {
                platform::ui::host().message(QStringLiteral("Select a destination database name."), Icon::Critical,
                                             Buttons::Ok, kAppTitle);
                return;
            }
        } else if (iCurrentStep == 2 && lsvSelectedObjects->topLevelItemCount() == 0) {
            platform::ui::host().message(QStringLiteral("Please select atleast one object to migrate"), Icon::Information,
                                         Buttons::Ok, kAppTitle);
            return;
        }
        ++iCurrentStep;
        DisplayStep1();
        SetButtons();
        if (iCurrentStep == 2) {
            // The strings are re-read from the companions at the chosen indices, in case they were
            // not set by the click handlers.
            sSourceConnString = cboSrcConnStrs->itemText(cboSourceConn->currentIndex());
            sDestinationConnString = cboDstConnStrs->itemText(cboDestinationConn->currentIndex());
            // A source chosen from the list becomes the current connection, so its
            // structure is the one listed and migrated.
            const QPoint source = cboSourceConn->currentData(kPositionRole).toPoint();
            // The source is made current only when it differs from the current connection.
            if (source.x() != gGroupIndex || source.y() != gConnectionIndex) NodeSelection::MakeCurrent(source.x(), source.y());
            AddExistingObjects();
            // The preselected table is moved by simulating a click, which needs it current and
            // selected, because TransferListItems checks both.
            if (!sSelectedTable.isEmpty() && iPreselectedIndex >= 0) {
                QTreeWidgetItem* item = lsvAvailableObjects->topLevelItem(iPreselectedIndex);
                lsvAvailableObjects->setCurrentItem(item);
                item->setSelected(true);
                cmdAddL2R_Click();
            }
            lblAvailableTitle->setText(QStringLiteral("Object(s) available in ") + cboSourceConn->currentText());
            lblSelectedTitle->setText(QStringLiteral("Object(s) to be transferred to ") + cboDestinationConn->currentText());
        } else if (iCurrentStep == 3) {
            // Page 3 is shown only while this synchronous run lasts; the same click then advances
            // to the summary.
            UpdateMorvXML();
            MigrateDatabase();
            ++iCurrentStep;
            DisplayStep1();
            SetButtons();
            const QString summary = GenerateSummary();
            txtSummary->setPlainText(summary);
        }
    });
}

// ---- the migration --------------------------------------------------------------------------------

void frmStructureMigration::UpdateMorvXML() {
    Trap(kForm + QStringLiteral("UpdateMorvXML"), [&] {
        // Names and paths follow the selected list's order; each Migrate replaces the previous
        // session.
        QStringList names, paths;
        for (int i = 0; i < lsvSelectedObjects->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lsvSelectedObjects->topLevelItem(i);
            names << item->text(0);
            paths << item->data(2, kTagRole).toString();
        }
        sSelectedObjectNames = names.join(QStringLiteral(", "));
        m_session = std::make_unique<MigrationSession>();
        if (oStructureXML && oStructureXML->HasDocument()) m_session->MarkObjects(*oStructureXML, paths, names);
    });
}

void frmStructureMigration::ShowProgress(const QString& status) {
    lblStatus->setText(status);
    m_barTwips += kTwipsPerObject;
    // The bar keeps a 2-pixel margin on each side of the frame; small frames are clamped to width
    // 0.
    const int width = std::min(m_barTwips / kTwipsPerPixel, std::max(0, pctProgress->width() - 4));
    shpProgress->setGeometry(2, 2, width, std::max(0, pctProgress->height() - 4));
    // The window repaints while the migration runs; what the user types waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmStructureMigration::MigrateDatabase() {
    CommandTrap(kForm + QStringLiteral("MigrateDatabase"), [&] {
        // Without a destination or a session, nothing is generated.
        if (sDestinationConnString.isEmpty() || !m_session) return;
        Hourglass hourglass;
        m_barTwips = 0;
        // A fresh generator is used for each run and kept afterwards so that AllQueries can read
        // its script until Finish.
        oMorvMigrate = std::make_unique<cMigrate>();
        const int destinationType = cboDestinationConn->currentData().toInt();
        m_session->Run(*oMorvMigrate, sDestinationConnString, oStructureXML ? oStructureXML->GetXMLContent() : QString(),
                       destinationType, MigrationSession::SourceKey(gDatabaseType), DestinationTypeName(),
                       [this](const QString& status) { ShowProgress(status); });
        // The bar is filled to full width when the run ends, whatever the number of reports.
        shpProgress->setGeometry(2, 2, std::max(0, pctProgress->width() - 4), std::max(0, pctProgress->height() - 4));
    });
}

QString frmStructureMigration::GenerateSummary() {
    return TrapValue(kForm + QStringLiteral("GenerateSummary"), [&] {
        if (!m_session) return QString();
        // Fills the result line as a side effect before returning the summary text.
        lblResultDescription->setText(m_session->ResultLine());
        return m_session->Summary(cboDestinationConn->currentText());
    }, QString());
}

// ---- unloading --------------------------------------------------------------------------------------

void frmStructureMigration::Form_Unload() {
    // Guards against a second unload, e.g. a close arriving after Cancel.
    if (m_unloaded) return;
    m_unloaded = true;
    hide();
    ReleaseInstance();
    // The deletion waits for the event loop, so callers still on the stack, such as
    // cmdNavigate_Click, keep a live object.
    deleteLater();
}

void frmStructureMigration::Unload() { Form_Unload(); }

void frmStructureMigration::closeEvent(QCloseEvent* e) {
    // Closing the window is Cancel, except while a migration runs.
    if (iCurrentStep == 3) {
        e->ignore();
        return;
    }
    Form_Unload();
    e->accept();
}

void frmStructureMigration::reject() {
    // Escape acts like Cancel, except during the migration.
    if (iCurrentStep != 3) Form_Unload();
}
