#pragma once
// The file properties window: five tabs ("General", the archive's
// contents, the MP3 data, the stored picture and the stored text) about one
// catalogued file or one entry of an archive. Modeless, fixed in size,
// deleted when it closes.

#include "FileDetails.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace QuorvaneGui {

class FileProperty : public QDialog {
    Q_OBJECT
public:
    // details: what readFileDetails or readContainedDetails gave.
    explicit FileProperty(const QuorvaneApp::FileDetails& details, QWidget* parent = nullptr);

    // A new window for details read on a catalogue worker, shown. The
    // main window reads them with MainWindow::showProperties, the find
    // windows on their search's worker.
    static FileProperty* showDetails(const QuorvaneApp::FileDetails& details, QWidget* parent);

    QTabWidget* tabs() const { return m_tabs; }
    // Label_Properties(i): 0 type, 1 location, 2 size, 3-5 dates, 6 attributes,
    // 7 medium, 8 contained, 9 compressed size.
    QLabel* propertyValue(int i) const { return m_values[i]; }
    QLabel* mp3Value(int i) const { return m_mp3[i]; }
    QListWidget* containedList() const { return m_list; }
    QLabel* imagePreview() const { return m_image; }
    QPlainTextEdit* textPreview() const { return m_text; }
    QLineEdit* nameBox() const { return m_name; }
    QLabel* logo() const { return m_logo; }

    // What "Legenda" shows (tests replace it to read the text).
    using LegendViewer = void (*)(QWidget* parent, const QString& title, const QString& text);
    static void setLegendViewer(LegendViewer viewer);

private:
    QWidget* buildGeneral();
    QWidget* buildContents();
    QWidget* buildMp3();
    QWidget* buildImage();
    QWidget* buildText();
    void fill(const QuorvaneApp::FileDetails& d);
    void fillContents(const QuorvaneApp::FileDetails& d);
    void showLegend();

    QTabWidget* m_tabs;
    QLineEdit* m_name = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_values[10] = {};
    QLabel* m_mp3[16] = {};
    QListWidget* m_list = nullptr;
    QLabel* m_image = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace QuorvaneGui
