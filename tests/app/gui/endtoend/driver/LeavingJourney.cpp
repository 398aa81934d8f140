// The end of the journey: the medium printed through the print preview and
// the print dialog into a PDF file, the image previews switched off in the
// control panel, and the program left by closing its window and answering
// the closing question.

#include "Itinerary.h"
#include "JourneyParts.h"
#include "Ui.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

namespace EndToEnd {

namespace {

// The print dialog's choice of printer and its output file (Qt's own dialog).
QComboBox* printers(QWidget* dialog) {
    return part<QComboBox>(dialog, QStringLiteral("printers"));
}

QLineEdit* outputFile(QWidget* dialog) {
    return part<QLineEdit>(dialog, QStringLiteral("filename"));
}

// Four steps: click the Print task; set the preview's printer to PDF and the path, then trigger
// its Print action; confirm Qt's print dialog; wait for the file and for both dialogs to be gone.
void printToPdf(Journey& j, const SeenPtr& seen, const Itinerary& way) {
    j.step(QStringLiteral("print the medium"), taskReady(seen, QStringLiteral("Print")),
           clickTask(seen, QStringLiteral("Print")));
    j.step(
        QStringLiteral("the print preview is shown; print it to a PDF file"),
        [](QString& missing) {
            auto* preview = shownWindowOf<QPrintPreviewDialog>();
            return need(preview && actionTexted(preview, QStringLiteral("Print")), missing,
                        QStringLiteral("no print preview with its Print button"));
        },
        [pdf = way.pdf] {
            auto* preview = shownWindowOf<QPrintPreviewDialog>();
            // Removing any earlier file first means the final size check proves that this run
            // wrote it.
            QFile::remove(pdf);
            // What choosing "Print to File (PDF)" does; the print dialog shows it.
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            // The next step waits for the print dialog this opens; while that dialog is modal, the
            // later steps are polled inside its loop.
            actionTexted(preview, QStringLiteral("Print"))->trigger();
        });
    j.step(
        QStringLiteral("the print dialog prints to that file; Print"),
        [pdf = way.pdf](QString& missing) {
            auto* dialog = shownWindowOf<QPrintDialog>();
            auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
            // The dialog must show a printer whose name contains "PDF" and exactly the path set on
            // the preview, proving the preview's settings reached it. The missing text includes
            // the printer currently shown.
            return need(buttons && buttons->button(QDialogButtonBox::Ok) && printers(dialog) &&
                            printers(dialog)->currentText().contains(QLatin1String("PDF")) &&
                            outputFile(dialog) && outputFile(dialog)->text() == pdf,
                        missing,
                        QStringLiteral("no print dialog set to print to %1 (printer \"%2\")")
                            .arg(pdf, dialog && printers(dialog) ? printers(dialog)->currentText()
                                                                 : QString()));
        },
        [] {
            auto* dialog = shownWindowOf<QPrintDialog>();
            // Relies on this step's ready check having just found the dialog and its Ok button.
            click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
    j.step(QStringLiteral("the PDF file is written and the preview closed"), [pdf = way.pdf](
                                                                                 QString& missing) {
        // QFileInfo gives size 0 for a file that does not exist, so a file not yet written keeps
        // this step waiting, as does a dialog still shown.
        return need(!shownWindowOf<QPrintPreviewDialog>() && !shownWindowOf<QPrintDialog>() &&
                        QFileInfo(pdf).size() > 0,
                    missing, QStringLiteral("no %1, or the preview is still shown").arg(pdf));
    });
}

void switchOffImagePreviews(Journey& j, const SeenPtr& seen) {
    j.step(QStringLiteral("open the control panel again"),
           taskReady(seen, QStringLiteral("Options")), clickTask(seen, QStringLiteral("Options")));
    j.step(
        QStringLiteral("switch off the image previews"),
        [](QString& missing) {
            // Ready only while the switch is checked, so a setting that is already off fails here
            // instead of being switched on by the click.
            return need(panelSwitch(5) && panelSwitch(5)->isChecked(), missing,
                        QStringLiteral("no control panel with the image previews on"));
        },
        [] { click(panelSwitch(5)); });
    j.step(
        QStringLiteral("the switch is off; close the panel"),
        [](QString& missing) {
            // Reached only after the previous step found this switch; the panel stays open until
            // this step's act closes it.
            return need(!panelSwitch(5)->isChecked(), missing,
                        QStringLiteral("the image previews are still on"));
        },
        [] { controlPanel()->close(); });
    // Waiting for the panel to go keeps the next step from closing the main window while the panel
    // is still shown.
    j.step(QStringLiteral("the control panel is closed"),
           windowClosed(QStringLiteral("PannelloDiControllo")));
}

// Found by the object name QuestionBox, and counted only when that window is a QMessageBox.
QMessageBox* closingQuestion() {
    return qobject_cast<QMessageBox*>(shownWindow(QStringLiteral("QuestionBox")));
}

void leave(Journey& j, const SeenPtr& seen) {
    j.step(
        QStringLiteral("close the main window"),
        [seen](QString& missing) {
            // seen->main was stored by an earlier step; a QPointer that has gone null keeps this
            // step waiting.
            return need(seen->main && seen->main->isVisible(), missing,
                        QStringLiteral("no main window"));
        },
        [seen] { seen->main->close(); });
    j.step(
        QStringLiteral("the closing question is asked; Yes"),
        [](QString& missing) {
            QMessageBox* box = closingQuestion();
            // Both the text and the Yes button are checked, so a different QuestionBox message is
            // not answered by mistake.
            return need(box && box->text().contains(QLatin1String("really want to exit")) &&
                            box->button(QMessageBox::Yes),
                        missing, QStringLiteral("no closing question"));
        },
        [&j] {
            // The log line is written before the click, since answering Yes is the journey's last
            // act.
            j.note(QStringLiteral("journey complete"));
            click(closingQuestion()->button(QMessageBox::Yes));
        });
}

} // namespace

// The order matters: printing and the control panel are reached through the main window's task
// items, so closing that window must come last.
void planPrintingAndLeaving(Journey& j, const SeenPtr& seen, const Itinerary& way) {
    printToPdf(j, seen, way);
    switchOffImagePreviews(j, seen);
    leave(j, seen);
}

} // namespace EndToEnd
