/*
 * Tests for the program's globals: what start-up fills in and what it resets for reports, the
 * shape of each pass phrase, where the reports folder, the installed files and the per-user files
 * are found, how a missing query catalogue ends the program, and how the splash window hands over
 * to the main window. Most tests build a testsupport::AppFolder and a scripted host before
 * touching globals. The fixture test shows the folder puts every global back when it goes, so
 * tests may change globals freely. The last test reads bGlobal.h and bGlobal.cpp to check that
 * ResetGlobalsForTesting gives each declared global its defined value.
 */
#include "core/StartupInfo.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "core/frmSplash.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace bGlobal;

TEST(Globals, StartUpFillsTheStateAndReportDefaults) {
    testsupport::AppFolder folder;
    platform::ui::ScopedScriptedHost host;
    // Both are set away from their defaults first, so the test can show that start-up puts
    // gObjectsPerPage back to 5 but leaves gOwnXSL as it found it.
    gObjectsPerPage = 9;
    gOwnXSL = true;
    testsupport::StartProgram();
    EXPECT_FALSE(gErrorOccurred);
    EXPECT_EQ(gApplicationTitle, QStringLiteral("Morvalex 4.0"));
    EXPECT_EQ(gBuildNumber, 402);
    // The names run to index 13 with an empty entry at 0, while the engine codes number 12, so the
    // two lists are checked separately.
    ASSERT_EQ(gDBTypeNames.size(), 14);
    EXPECT_EQ(gDBTypeNames[0], QString());
    EXPECT_EQ(gDBTypeNames[3], QStringLiteral("SQL Server 6.5"));
    EXPECT_EQ(gDBTypeNames[10], QStringLiteral("MS Access (97, 95 or 2.0)"));
    EXPECT_EQ(gDBTypeNames[13], QStringLiteral("Morvalex XML"));
    ASSERT_EQ(gDBEngineCodes.size(), 12);
    EXPECT_EQ(gDBEngineCodes[3], QStringLiteral("SQLSERVER65"));
    EXPECT_EQ(gDBEngineCodes[11], QStringLiteral("IBMDB2"));
    EXPECT_EQ(gDBPanelIndex[11], 2);
    EXPECT_EQ(gDBPanelIndex[12], 4);
    EXPECT_EQ(gDBPanelIndex[13], 5);
    EXPECT_TRUE(gTempPath.endsWith(QLatin1Char('/')));
    EXPECT_EQ(gDecimalSymbol.size(), 1);
    EXPECT_FALSE(gCurrentUser.isEmpty());
    ASSERT_TRUE(oQueriesXML);
    // The catalogue loaded at start-up must hold 13 DATABASE entries.
    EXPECT_EQ(oQueriesXML->GetNodes(QStringLiteral("QUERIES/DATABASE")).size(), 13);
    // Report defaults; gOwnXSL is not touched.
    EXPECT_TRUE(gReportNameSpace.isEmpty());
    EXPECT_FALSE(gPrinterFriendly);
    EXPECT_TRUE(gMultiplePages);
    EXPECT_EQ(gObjectsPerPage, 5);
    EXPECT_EQ(gReportCSSFile, QStringLiteral("styles/Professional yellow.css"));
    EXPECT_EQ(gReportXSLFile, AppPath() + QStringLiteral("/styles/morvreport.xsl"));
    EXPECT_EQ(gIndexXSLFile, gReportXSLFile);
    EXPECT_EQ(gOutputType, 1);
    EXPECT_TRUE(gOwnXSL);
    // Set back by hand, since start-up did not reset it.
    gOwnXSL = false;
}

// Each form fixes a length and the sizes of its space-separated groups. For form 1 the groups
// total 6+5+8+6+4+8+5 = 42 characters, and the 6 spaces make 48. For form 2 they total 42 with 5
// spaces, giving 47.
TEST(Globals, PassPhrasesHaveTheirForms) {
    const struct {
        int n;
        int length;
        QList<int> groups;
    } forms[] = {{1, 48, {6, 5, 8, 6, 4, 8, 5}}, {2, 47, {9, 12, 5, 5, 4, 7}}, {3, 50, {8, 6, 4, 11, 7, 9}}, {4, 49, {7, 11, 5, 8, 4, 9}}};
    QStringList all;
    for (const auto& f : forms) {
        const QString p = PassPhrase(f.n);
        EXPECT_EQ(p.size(), f.length) << f.n;
        QList<int> groups;
        for (const QString& g : p.split(QLatin1Char(' '))) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(g).hasMatch());
            groups << int(g.size());
        }
        EXPECT_EQ(groups, f.groups) << f.n;
        all << p;
    }
    // Duplicates are dropped so that a count of 4 proves all four phrases differ.
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 4);
}

namespace {
// Lists every folder below root, hidden ones included, as a sorted path relative to root;
// mid(root.size() + 1) drops the root and its slash.
QStringList foldersUnder(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(root.size() + 1);
    out.sort();
    return out;
}
}  // namespace

// The cases rank the sources: the environment variable wins over user-dirs.dirs, which wins over
// the plain "Documents" fallback.
TEST(Globals, ReportsFolderIsMadeInTheUsersDocumentsFolderOnly) {
    struct Case {
        const char* name;
        QString envDocuments;  // XDG_DOCUMENTS_DIR below home, null: unset
        QString userDirs;      // user-dirs.dirs text, "" for none
        QString expected;      // below home
    };
    const QList<Case> cases = {
        {"environment", QStringLiteral("Papers"), QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"), QStringLiteral("Papers")},
        {"user-dirs.dirs", QString(), QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_PUBLICSHARE_DIR=\"$HOME/Shared\"\n"),
         QStringLiteral("Docs")},
        {"fallback", QString(), QString(), QStringLiteral("Documents")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::AppFolder folder;
        platform::ui::ScopedScriptedHost host;
        const QString home = folder.file(QStringLiteral("home"));
        QDir().mkpath(home + QStringLiteral("/.config"));
        // An empty userDirs leaves the file unwritten, so only the environment or the fallback can
        // decide.
        if (!c.userDirs.isEmpty()) testsupport::WriteFile(home + QStringLiteral("/.config/user-dirs.dirs"), c.userDirs);
        testsupport::ScopedEnv env;
        env.set("HOME", home);
        env.set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        // A null envDocuments is passed as a null value, which the field's comment treats as
        // unset.
        env.set("XDG_DOCUMENTS_DIR", c.envDocuments.isNull() ? QString() : home + QLatin1Char('/') + c.envDocuments);

        frmSplash::instance().Form_Load();
        EXPECT_FALSE(gErrorOccurred);
        // The reports folder is always named "Morvalex Reports" inside the chosen documents
        // folder.
        EXPECT_EQ(gReportsFolder, home + QLatin1Char('/') + c.expected + QStringLiteral("/Morvalex Reports"));
        // Nothing but the reports folder (and the documents folder it needs) was made.
        EXPECT_EQ(foldersUnder(home), QStringList({QStringLiteral(".config"), c.expected,
                                                   c.expected + QStringLiteral("/Morvalex Reports")}));
        // An existing folder is kept as it is.
        testsupport::WriteFile(gReportsFolder + QStringLiteral("/old.html"), QStringLiteral("x"));
        // The splash is unloaded and loaded again so the second start meets the folder already
        // there, with old.html in it.
        frmSplash::instance().Unload();
        frmSplash::instance().Form_Load();
        EXPECT_TRUE(QFileInfo::exists(gReportsFolder + QStringLiteral("/old.html")));
        frmSplash::instance().Unload();
    }
}

// FindAppPath looks for queries.mxq beside the program. A build folder finds it in its resources
// subfolder, and a bin folder finds it in ../share/morvalex.
TEST(Globals, InstalledFilesAreFoundBesideTheProgramNotInItsHomeFolder) {
    QTemporaryDir root;
    const QString r = root.path();
    testsupport::WriteFile(r + QStringLiteral("/build/resources/queries.mxq"), QStringLiteral("x"));
    testsupport::WriteFile(r + QStringLiteral("/usr/share/morvalex/queries.mxq"), QStringLiteral("x"));
    QDir().mkpath(r + QStringLiteral("/usr/bin"));
    // Nothing lies near empty/bin, so the lookup falls back to the configured install folder.
    QDir().mkpath(r + QStringLiteral("/empty/bin"));
    const struct { QString dir, expected; } cases[] = {
        {r + QStringLiteral("/build"), r + QStringLiteral("/build/resources")},
        {r + QStringLiteral("/usr/bin"), r + QStringLiteral("/usr/share/morvalex")},
    };
    for (const auto& c : cases) EXPECT_EQ(FindAppPath(c.dir), c.expected) << qPrintable(c.dir);
    // Nothing beside the program: the configured install folder.
    EXPECT_TRUE(FindAppPath(r + QStringLiteral("/empty/bin")).endsWith(QStringLiteral("/share/morvalex")));

    // MORVALEX_HOME and XDG_DATA_HOME move the per-user files only.
    testsupport::ScopedEnv env;
    const QString home = r + QStringLiteral("/home"), xdg = r + QStringLiteral("/xdg");
    // DataPath follows MORVALEX_HOME, and AppPath must not follow it.
    env.set("MORVALEX_HOME", home);
    EXPECT_EQ(DataPath(), home);
    EXPECT_NE(AppPath(), home);
    // Clearing MORVALEX_HOME lets XDG_DATA_HOME decide, with a "morvalex" folder below it.
    env.set("MORVALEX_HOME", QString());
    env.set("XDG_DATA_HOME", xdg);
    EXPECT_EQ(DataPath(), xdg + QStringLiteral("/morvalex"));
    EXPECT_EQ(AppPath(), FindAppPath(QCoreApplication::applicationDirPath()));
}

// The program cannot start without its query catalogue: a missing one is named in one
// message and the program ends cleanly, not through the error report.
TEST(Globals, AMissingStartUpFileIsNamed) {
    testsupport::AppFolder folder;
    platform::ui::ScopedScriptedHost host;
    QStringList errors;
    // Any call to the error report is recorded here; the test expects none, since the missing file
    // is told through the host instead.
    SetErrorDialog([&](long n, const QString& d, const QString& s) { errors << QStringLiteral("%1 %2, %3").arg(n).arg(d, s); });
    const QString path = folder.file(QStringLiteral("queries.mxq"));
    QFile::remove(path);
    // The scripted host ends the program by throwing ProgramEnded, which is caught here.
    EXPECT_THROW(testsupport::StartProgram(), platform::ui::ProgramEnded);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    // endedWith holds the exit status; 1 is expected.
    EXPECT_EQ(host->endedWith, 1);
    ASSERT_EQ(host->messages().size(), 1);
    EXPECT_TRUE(host->messages()[0].startsWith(QStringLiteral("File not found: ") + path)) << qPrintable(host->messages()[0]);
}

// The timer runs once without an error and once with one. The splash goes away both times, but the
// main window opens only on the first.
TEST(Globals, SplashTimerOpensTheMainWindowOnlyWithoutAnError) {
    testsupport::AppFolder folder;
    platform::ui::ScopedScriptedHost host;
    int opened = 0;
    // The main window opener is replaced by a counter, and it is cleared with Provide({}) at the
    // end.
    frmSplash::showMainWindow.Provide([&] { ++opened; });
    for (bool error : {false, true}) {
        frmSplash& splash = frmSplash::instance();
        splash.show();
        gErrorOccurred = error;
        splash.tmSplash_Timer();
        EXPECT_FALSE(frmSplash::exists());
    }
    EXPECT_EQ(opened, 1);
    gErrorOccurred = false;
    frmSplash::showMainWindow.Provide({});
}

// Escape or closing the splash does not end the program: the splash stays until its
// timer opens the main window.
TEST(Globals, EscapeOrClosingLeavesTheSplashToItsTimer) {
    testsupport::AppFolder folder;
    platform::ui::ScopedScriptedHost host;
    int opened = 0;
    frmSplash::showMainWindow.Provide([&] { ++opened; });
    const struct {
        const char* name;
        std::function<void(QDialog&)> act;
    } cases[] = {
        {"Escape",
         [](QDialog& splash) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&splash, &press);
         }},
        {"closing the window", [](QDialog& splash) { splash.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = opened;
        // onModal runs while Form_Load shows the splash modally. The action is applied inside it,
        // the splash must still be visible, and only then does the timer fire.
        host->onModal = [&](QObject* window) {
            auto& splash = *qobject_cast<frmSplash*>(window);
            splash.show();
            c.act(splash);
            EXPECT_TRUE(splash.isVisible());
            splash.tmSplash_Timer();
        };
        frmSplash::instance().Form_Load();
        // By the time Form_Load returns, the timer has closed the splash and opened the main
        // window exactly once.
        EXPECT_FALSE(frmSplash::exists());
        EXPECT_EQ(opened, before + 1);
    }
    frmSplash::showMainWindow.Provide({});
}

TEST(Globals, GuidFromTheClassIsFullWidth) {
    cGUID g;
    // The pattern is an 8-4-4-4-12 layout in upper-case hexadecimal, so any shorter group fails.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(g.GetGUID()).hasMatch());
}

// A test's fixture hands the next test the globals as the program starts with them.
TEST(Globals, AFolderPutsEveryGlobalBackWhenItGoes) {
    int dialogCalls = 0;
    QString folderPath;
    {
        testsupport::AppFolder folder;
        folderPath = folder.path();
        // Each global below is moved away from its start-up value inside the folder's scope.
        gMultiplePages = false;
        gObjectsPerPage = 9;
        gOutputType = 0;
        gImportTriggers = false;
        gDatabaseType = dbOracle7;
        gDBPanelIndex[3] = 7;
        gPassword = QStringLiteral("secret");
        oIndexXML = std::make_shared<cXML>();
        SetErrorDialog([&](long, const QString&, const QString&) { ++dialogCalls; });
    }
    EXPECT_TRUE(gMultiplePages);
    EXPECT_EQ(gObjectsPerPage, 5);
    EXPECT_EQ(gOutputType, 1);
    EXPECT_TRUE(gImportTriggers);
    EXPECT_EQ(gDatabaseType, 0);
    EXPECT_EQ(gDBPanelIndex[3], 0);
    EXPECT_TRUE(gPassword.isEmpty());
    EXPECT_FALSE(oIndexXML);
    // AppPath no longer points into the folder that has gone.
    EXPECT_NE(AppPath(), folderPath);

    // Without the test's dialog the report goes to the host, which ends the program.
    platform::ui::ScopedScriptedHost host;
    // The test's dialog went with the folder, so ShowError reaches the host, which ends the
    // program.
    EXPECT_THROW(ShowError(5, QStringLiteral("after the folder"), QStringLiteral("Globals")), platform::ui::ProgramEnded);
    EXPECT_EQ(dialogCalls, 0);
    EXPECT_EQ(host->endedWith, 1);
    // Cleared so the tests that follow start without an error.
    gErrorOccurred = false;
}

// Every global the header declares has a line in ResetGlobalsForTesting that gives it
// the value it is defined with ("{}" for one defined without a value).
TEST(Globals, ResetCoversEveryDeclaredGlobalWithItsDefinedValue) {
    // MORVALEX_SOURCE_DIR is a compile definition pointing at the source tree.
    const QString header = testsupport::ReadFile(QStringLiteral(MORVALEX_SOURCE_DIR "/core/bGlobal.h"));
    const QString source = testsupport::ReadFile(QStringLiteral(MORVALEX_SOURCE_DIR "/core/bGlobal.cpp"));
    ASSERT_FALSE(header.isEmpty() || source.isEmpty());
    const qsizetype start = source.indexOf(QStringLiteral("void ResetGlobalsForTesting() {"));
    ASSERT_GE(start, 0);
    // The body runs from the signature to the first line that starts with "}".
    const QString reset = source.mid(start, source.indexOf(QStringLiteral("\n}"), start) - start);

    // Each extern line yields its last word before ";"; for example "extern QString gPassword;"
    // gives gPassword.
    const QRegularExpression declared(QStringLiteral("^extern .*\\b(\\w+);"), QRegularExpression::MultilineOption);
    int names = 0;
    for (auto it = declared.globalMatch(header); it.hasNext(); ++names) {
        const QString name = it.next().captured(1);
        SCOPED_TRACE(name.toStdString());
        // The definition must start a line, have no "(" before the name, and may carry "{}" and "=
        // value". For example "int gObjectsPerPage = 5;" captures "5", while a line with no
        // initializer captures nothing and counts as "{}".
        const auto definition = QRegularExpression(QStringLiteral("^\\S[^(\\n]*\\b%1(?:\\{\\})?(?: = ([^;]+))?;").arg(name),
                                                   QRegularExpression::MultilineOption)
                                    .match(source);
        ASSERT_TRUE(definition.hasMatch());
        const QString defined = definition.captured(1).isEmpty() ? QStringLiteral("{}") : definition.captured(1);
        // A string is emptied with clear(): "= {}" would pick its const char* assignment.
        const auto line = QRegularExpression(QStringLiteral("^    %1(?: = ([^;]+)|\\.clear\\(\\));").arg(name),
                                             QRegularExpression::MultilineOption)
                              .match(reset);
        ASSERT_TRUE(line.hasMatch()) << "no line for it in ResetGlobalsForTesting";
        const QString value = line.captured(1).isEmpty() ? QStringLiteral("{}") : line.captured(1);
        EXPECT_EQ(value.toStdString(), defined.toStdString());
    }
    // At least 50 matches guard against the pattern silently matching nothing.
    EXPECT_GE(names, 50);
}
