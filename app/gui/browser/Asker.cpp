/*
 * Fills the question interface with the program's shared box helpers and Qt's file dialogs,
 * turning a cancelled box into nullopt.
 */
#include "Asker.h"

#include "common/Questions.h"

#include <QFileDialog>

namespace QuorvaneGui {

bool DialogAsker::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    return askQuestion(parent, text, title);
}

std::optional<QString> DialogAsker::askText(QWidget* parent, const QString& title,
                                            const QString& prompt, const QString& value) {
    const QString text = QuorvaneGui::askText(parent, prompt, title, value);
    // Only a null string means cancelled; an empty but non-null answer is returned as a real,
    // empty answer.
    if (text.isNull())
        return std::nullopt;
    return text;
}

// Asker's own default, used by every subclass that does not override it.
std::optional<QString> Asker::askFolder(QWidget* parent, const QString& title,
                                        const QString& start) {
    const QString path = QFileDialog::getExistingDirectory(parent, title, start);
    // Qt's folder dialog gives an empty path on cancel, so an empty path counts as no choice.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> DialogAsker::askSaveFile(QWidget* parent, const QString& title,
                                                const QString& suggested, const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(parent, title, suggested, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace QuorvaneGui
