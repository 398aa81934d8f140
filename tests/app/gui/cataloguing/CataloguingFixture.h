#pragma once
// A main window over a catalogue of each engine, with the cataloguing
// windows it opens, questions answered by the test and notices recorded;
// helpers to run a scan from the dialog and to read what a medium holds.

#include "BrowserFixture.h"

#include "cataloguing/ScanningWindow.h"

#include <QStringList>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace QuorvaneGui {
class NewCatalogueDialog;
}

namespace QuorvaneTest {

class CataloguingTest : public BrowserTest {
protected:
    void SetUp() override;

    // The settings the content analysis of a scan follows: everything on.
    static QuorvaneSDK::SetUp fullSettings();

    // "New" from the main window's menu, the folder chosen, the label typed
    // (empty: the one the dialog proposes) and Start clicked; returns the
    // scanning window of the run.
    QuorvaneGui::ScanningWindow* startFromDialog(const QString& folder,
                                                 const QString& label = QString());
    // Waits for the run's end (at most 60 s); false on time-out.
    static bool waitForEnd(QuorvaneGui::ScanningWindow* window);
    // The dialog's menu entry of the main window ("New", "Update", "Info").
    QAction* managerAction(const QString& text);
    // The dialog shown now, or null.
    static QuorvaneGui::NewCatalogueDialog* shownDialog();

    // Every row of the query, its columns joined by "|".
    QStringList rows(const QString& query);
    // What the catalogue holds of a medium, without keys, in one sorted
    // list: folders, files, archive entries, words, MP3 tags, previews.
    QStringList mediumRows(qint32 media);
    // Notices shown since SetUp, their texts.
    QStringList noticeTexts() const;

    QString tree; // a fresh folder for the test's files
};

} // namespace QuorvaneTest
