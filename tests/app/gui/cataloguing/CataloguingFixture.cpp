#include "CataloguingFixture.h"

#include "TestEnvironment.h"

#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/FolderBrowser.h"
#include "cataloguing/NewCatalog.h"
#include "foundation/Impostazioni.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

namespace QuorvaneTest {

using namespace QuorvaneGui;

void CataloguingTest::SetUp() {
    BrowserTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    state.settings = fullSettings();
    tree = makeTempFolder(QStringLiteral("qv-gui-scan"));
}

QuorvaneSDK::SetUp CataloguingTest::fullSettings() {
    QuorvaneSDK::SetUp s = QuorvaneSDK::Impostazioni().get_Values(true);
    s.ScanCompressedFiles = true;
    s.CreateWordIndex = true;
    s.ImportPreviewText = true;
    s.ImportPreviewImage = true;
    s.ScanSubFolders = true;
    s.ScanOnlyFolders = false;
    return s;
}

QAction* CataloguingTest::managerAction(const QString& text) {
    QMenu* manager = window().menuBar()->findChild<QMenu*>(QStringLiteral("menu_Manager"));
    if (!manager)
        return nullptr;
    for (QAction* a : manager->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

NewCatalog* CataloguingTest::shownDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<NewCatalog*>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

Form_Scanning* CataloguingTest::startFromDialog(const QString& folder, const QString& label) {
    QAction* action = managerAction(QStringLiteral("New"));
    if (!action)
        return nullptr;
    action->trigger();
    NewCatalog* dialog = shownDialog();
    if (!dialog)
        return nullptr;
    dialog->folderChosen(folder);
    if (!label.isEmpty())
        dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel"))->setText(label);
    dialog->findChild<QPushButton*>(QStringLiteral("Command_Start"))->click();
    return window().cataloguing()->scanningWindow();
}

bool CataloguingTest::waitForEnd(Form_Scanning* window) {
    if (!window)
        return false;
    if (!window->ScanningInProcess())
        return true;
    QSignalSpy ended(window, &Form_Scanning::runEnded);
    return ended.wait(60000);
}

QStringList CataloguingTest::rows(const QString& query) {
    std::optional<QuorvaneSDK::Recordset> rs =
        db().get_Recordset(query, QStringLiteral("test.rows"));
    QStringList out;
    if (!rs)
        return out;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        QStringList columns;
        for (int i = 0; i < rs->FieldCount(); ++i)
            columns << rs->value(i).toString();
        out << columns.join(QLatin1Char('|'));
    }
    return out;
}

QStringList CataloguingTest::mediumRows(qint32 media) {
    const QString id = QString::number(media);
    const QString owner = QStringLiteral("JOIN Files f ON f.IDFile = x.IDFile WHERE f.IDMedia = ");
    QStringList out;
    const auto add = [&](const QString& kind, const QString& query) {
        for (const QString& row : rows(query))
            out << kind + QLatin1Char(':') + row;
    };
    add("folder",
        "SELECT FolderName FROM Files WHERE FileName = '##nullfile##' AND IDMedia = " + id);
    add("file", "SELECT FolderName, FileName, FileExtension, FileSize, FileDateCreated, "
                "FileDateModified, FileProperties, FileDescription FROM Files "
                "WHERE FileName <> '##nullfile##' AND IDMedia = " +
                    id);
    add("entry", "SELECT f.FolderName, f.FileName, x.FilePath, x.FileName, x.FileSize, "
                 "x.FileCompressedSize, x.FileDateLastModified FROM FilesContained x " +
                     owner + id);
    add("word", "SELECT f.FolderName, f.FileName, w.Word FROM WordsFileIndex x "
                "JOIN Words w ON w.IDWord = x.IDWord " +
                    owner + id);
    add("mp3", "SELECT f.FolderName, f.FileName, x.Title, x.Artist, x.Album, x.Year "
               "FROM Mp3TagsFile x " +
                   owner + id);
    add("preview",
        "SELECT f.FolderName, f.FileName, x.Type, x.PreviewText FROM PreviewFile x " + owner + id);
    out.sort();
    return out;
}

QStringList CataloguingTest::noticeTexts() const {
    QStringList texts;
    for (const RecordingPresenter::PopUp& p : presenter.popUps)
        texts << p.text;
    return texts;
}

} // namespace QuorvaneTest
