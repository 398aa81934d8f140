/*
 * Builds plain-text error reports, appends them and other lines to log files in the base folder,
 * and hands them to the Presenter for display. buildErrorReport lays out labelled lines between
 * dashed rules, takes version and instance text from the reportContext providers, and adds the
 * error stack between double rules when there is one. ShowErrorReport logs the report first; with
 * a Presenter it then copies the report to the clipboard and asks whether to open the support
 * forum. ShowPopUpMessage picks a sound and a duration by message kind, and without a Presenter it
 * writes to the logging category instead.
 */
#include "foundation/ErrorReport.h"

#include "foundation/BaseFolder.h"
#include "foundation/Presenter.h"
#include "foundation/Reporting.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>

namespace QuorvaneSDK {
namespace {

Q_LOGGING_CATEGORY(lcReport, "quorvane.sdk.report")

const QString kCrLf = QStringLiteral("\r\n");

// A missing provider, or one that throws, gives empty text, so a failing lookup cannot stop the
// report.
QString providerText(const std::function<QString()>& provider) {
    if (!provider)
        return QString();
    try {
        return provider();
    } catch (...) {
        return QString();
    }
}

// A provider set in reportContext takes precedence over the version text compiled in.
QString sdkVersionText() {
    if (reportContext().sdkVersion)
        return providerText(reportContext().sdkVersion);
    return QStringLiteral("SDK version: " QUORVANE_SDK_VERSION);
}

// Each entry is one timestamped line ending in CRLF, written as UTF-8 to the named log in the base
// folder. If the file cannot be opened, the entry is silently dropped.
void appendToLog(const QString& logName, const QString& text) {
    QFile file(baseFolder() + "/" + logName + ".log");
    // Reports may quote SQL text and paths: readable by the user only.
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    const QString entry =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        QStringLiteral("  ") + text + kCrLf;
    file.write(entry.toUtf8());
}

QString soundFile(const QString& name) {
    return baseFolder() + "/Sound/" + name;
}

} // namespace

// simplified() folds newlines and runs of spaces into single spaces, so each call stays on one log
// line.
void writeLogLine(const QString& line, const QString& logName) {
    appendToLog(logName, line.simplified());
}

QString buildErrorReport(const ErrorReportData& d) {
    const QString rule93(93, QLatin1Char('-'));
    const QString rule80(80, QLatin1Char('='));
    QString text;
    // Every line ends in CRLF, including the last rule.
    auto line = [&text](const QString& s) { text += s + kCrLf; };
    line(rule93);
    line(QStringLiteral("Procedure: ") + d.className + "." + d.routine);
    line(QStringLiteral("Error.Source: ") + d.source);
    line(QStringLiteral("Error.Number: ") + QString::number(d.number));
    line(QStringLiteral("Error.Description: ") + d.description);
    if (!d.dbUsed.isEmpty())
        line(QStringLiteral("DB Used: ") + d.dbUsed);
    if (!d.additionalInformation.isEmpty())
        line(QStringLiteral("AdditionalInformation: ") + d.additionalInformation);
    line(QStringLiteral("Quorvane.version: ") + providerText(reportContext().programVersion));
    line(QStringLiteral("Quorvane.SDK v.: ") + sdkVersionText());
    if (d.showInstanceInfo)
        line(QStringLiteral("Quorvane.Instance: ") + providerText(reportContext().instance));
    line(rule93);
    // A stack of only whitespace is left out, together with its rules.
    if (!d.stack.trimmed().isEmpty()) {
        line(rule80);
        line(QStringLiteral("Errors stack:"));
        line(d.stack);
        line(rule80);
    }
    return text;
}

QString ShowErrorReport(const ErrorReportData& data, const QString& logName) {
    QString text;
    try {
        text = buildErrorReport(data);
        // Logged before any dialog is shown, so the report is kept even if the presenting steps
        // throw.
        appendToLog(logName, text);
        Presenter* p = presenter();
        if (!p)
            return text; // no window to show it in: the log file has it
        p->setClipboardText(text);
        const QString question =
            QStringLiteral("Si è verificato un errore.") + kCrLf +
            QStringLiteral("Questo messaggio è disponibile adesso negli appunti (clipboard), se "
                           "desideri supporto, incollalo sul forum di supporto: ") +
            QLatin1String(kSupportForumUrl) + kCrLf +
            QStringLiteral("Desideri collegarti al forum di supporto adesso?") + kCrLf + text;
        if (p->askYesNo(QStringLiteral("Errore: consigliato il collegamento con il forum"),
                        question))
            p->openUrl(QLatin1String(kSupportForumUrl));
    } catch (...) {
        // Reporting never throws.
    }
    // If anything threw, this is the report built so far, or empty if building it failed.
    return text;
}

// Secs is taken by reference, so lengthening a warning is visible to the caller. Example: a
// Warning with Secs 10 becomes 30 and shows for 30000 ms with message.wav.
void ShowPopUpMessage(const QString& Message, qint16& Secs, MessageType& KindMessage) {
    try {
        Presenter* p = presenter();
        // Kinds other than Normal, Warning and Error show nothing.
        if (KindMessage == MessageType::Normal || KindMessage == MessageType::Warning) {
            const bool warning = KindMessage == MessageType::Warning;
            if (warning && Secs == 10)
                Secs = 30;
            const QString sound =
                soundFile(warning ? QStringLiteral("message.wav") : QStringLiteral("alert.wav"));
            if (p)
                p->showPopUp(Message, Secs * 1000, KindMessage, sound, false);
            else
                qCInfo(lcReport).noquote() << Message;
        } else if (KindMessage == MessageType::Error) {
            // An error shows this fixed notice for 32000 ms with alarm.wav, while the message
            // itself goes only to the clipboard.
            const QString notice =
                QStringLiteral("Please paste the error to ") + QLatin1String(kSupportForumUrl);
            if (p) {
                p->showPopUp(notice, 32000, KindMessage, soundFile(QStringLiteral("alarm.wav")),
                             true);
                p->setClipboardText(Message);
            } else {
                qCWarning(lcReport).noquote() << Message;
            }
        }
    } catch (...) {
    }
}

} // namespace QuorvaneSDK
