#pragma once
// "SQLite setup": where the catalogue file is. The path box starts with
// the stored path; a file chooser fills it; the check and OK work on the
// path typed (a blank path means the stored one).

#include "settings/ConnectionDialog.h"

#include <functional>

class QLineEdit;

namespace QuorvaneGui {

class SqliteSettingsDialog : public ConnectionDialog {
    Q_OBJECT

public:
    explicit SqliteSettingsDialog(QWidget* parent = nullptr);

    QuorvaneSDK::ConnectionParameters candidate() const override;

    // The file chooser: given the path shown, the file chosen, or an
    // empty text when the user cancelled. Tests replace it.
    using FileChooser = std::function<QString(QWidget* parent, const QString& current)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void browse();

    // Whether a missing file may be made a new, empty catalogue (by
    // default the user is asked).
    using CreateQuestion = std::function<bool(const QString& path)>;
    void setCreateQuestion(CreateQuestion question) { m_question = std::move(question); }
    // Whether a file of another program's (tables, none a catalogue's) may
    // take the catalogue's tables (by default the user is asked, No first).
    void setOtherDataQuestion(CreateQuestion question) {
        m_otherDataQuestion = std::move(question);
    }

protected:
    bool allowCreating(const QuorvaneSDK::ConnectionParameters& settings) override;
    bool allowAddingToOtherData(const QuorvaneSDK::ConnectionParameters& settings) override;

private:
    QLineEdit* m_path = nullptr;
    FileChooser m_chooser;
    CreateQuestion m_question;
    CreateQuestion m_otherDataQuestion;
};

} // namespace QuorvaneGui
