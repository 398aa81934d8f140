/*
 * Keeps the rule text and two switches of the Exclude box, and turns any change to them or to the
 * root folder into a delayed preview. schedule cancels the last run by zeroing the shared counter
 * and restarts the single-shot timer. On its timeout, runPreview numbers a new run, stores that
 * number in the counter and walks the folder on a new thread, which gives up once the counter no
 * longer holds its number. showPreview takes the result on the box's thread only if it is still
 * the wanted run, then resets the counter to 0, which previewPending reads as idle.
 */
#include "ExcludeBox.h"

#include "ExcludePreview.h"
#include "ExcludeSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace QuorvaneGui {

using QuorvaneApp::ExcludePreview;
using QuorvaneSDK::MediumExcludes;

ExcludeBox::ExcludeBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Exclude"), parent),
      m_wanted(std::make_shared<std::atomic<quint64>>(0)) {
    setObjectName(QStringLiteral("Frame_Exclude"));
    m_rules = new QPlainTextEdit(this);
    m_rules->setObjectName(QStringLiteral("Text_ExcludeRules"));
    m_rules->setPlaceholderText(QStringLiteral("One rule a line: *.tmp, node_modules/, /build"));
    m_rules->setToolTip(
        QStringLiteral("Files and folders not to catalogue, one rule a line as in .gitignore: "
                       "*.tmp, cache/ (folders only), /build (from the medium's root), "
                       "**/.git, !keep.tmp (taken back), # a comment"));
    m_rules->setTabChangesFocus(true);
    m_global = new QCheckBox(QStringLiteral("Global rules too"), this);
    m_global->setObjectName(QStringLiteral("Check_GlobalExcludes"));
    m_global->setToolTip(
        QStringLiteral("Also the rules of the control panel (lost+found/, .Trash-*/ ...)"));
    m_global->setChecked(true);
    m_ignoreCase = new QCheckBox(QStringLiteral("Ignore case"), this);
    m_ignoreCase->setObjectName(QStringLiteral("Check_ExcludeIgnoreCase"));
    m_ignoreCase->setToolTip(QStringLiteral("*.TMP matches a.tmp too"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Label_ExcludePreview"));
    m_preview->setWordWrap(true);
    m_preview->setText(QStringLiteral("Choose a folder to see what the rules skip."));
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(300);

    auto* switches = new QHBoxLayout;
    switches->addWidget(m_global);
    switches->addWidget(m_ignoreCase);
    switches->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_rules, 1);
    layout->addLayout(switches);
    layout->addWidget(m_preview);

    connect(m_rules, &QPlainTextEdit::textChanged, this, &ExcludeBox::schedule);
    connect(m_global, &QCheckBox::toggled, this, &ExcludeBox::schedule);
    connect(m_ignoreCase, &QCheckBox::toggled, this, &ExcludeBox::schedule);
    connect(m_delay, &QTimer::timeout, this, &ExcludeBox::runPreview);
}

ExcludeBox::~ExcludeBox() {
    // No run is wanted any more: each walk stops at its next entry.
    m_wanted->store(0);
    // Any thread still listed, whether running or finished but not yet removed, is waited for and
    // deleted here, so no walk calls back into a destroyed box.
    for (QThread* thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
}

MediumExcludes ExcludeBox::excludes() const {
    MediumExcludes excludes;
    // Blank and whitespace-only lines are dropped, but kept lines stay untrimmed, so "  *.tmp"
    // keeps its spaces.
    for (const QString& line : m_rules->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            excludes.rules << line;
    excludes.globalExcludes = m_global->isChecked();
    excludes.ignoreCase = m_ignoreCase->isChecked();
    return excludes;
}

void ExcludeBox::setExcludes(const MediumExcludes& excludes) {
    m_rules->setPlainText(excludes.rules.join(QLatin1Char('\n')));
    m_global->setChecked(excludes.globalExcludes);
    m_ignoreCase->setChecked(excludes.ignoreCase);
    schedule();
}

void ExcludeBox::setRoot(const QString& path) {
    // Setting the same folder again does not restart the preview.
    if (path == m_root)
        return;
    m_root = path;
    schedule();
}

void ExcludeBox::setDelay(int ms) {
    m_delay->setInterval(ms);
}

bool ExcludeBox::previewPending() const {
    // Pending from a change until the timer fires, and from a walk's start until its result is
    // shown or a later change zeroes the counter.
    return m_delay->isActive() || m_wanted->load() != 0;
}

void ExcludeBox::schedule() {
    // The walk of the last one is of no use now.
    m_wanted->store(0);
    if (m_root.isEmpty()) {
        // With no folder the timer is stopped, so a waiting preview never runs.
        m_delay->stop();
        m_preview->setText(QStringLiteral("Choose a folder to see what the rules skip."));
        return;
    }
    m_preview->setText(QStringLiteral("Counting what the rules skip..."));
    m_delay->start();
}

void ExcludeBox::runPreview() {
    // Example: the third run stores 3; typing then zeroes the counter, so run 3's walk stops at
    // its next entry and run 4 starts after the delay.
    const quint64 run = ++m_run;
    m_wanted->store(run);
    // The rules, the root and the counter are copied here on the box's thread; the walk reads none
    // of the widgets.
    const MediumExcludes given = excludes();
    const QString root = m_root;
    std::shared_ptr<std::atomic<quint64>> wanted = m_wanted;
    QThread* thread = QThread::create([this, given, root, wanted, run] {
        QuorvaneCataloguing::ExcludeRules rules;
        rules.setIgnoreCase(given.ignoreCase);
        if (given.globalExcludes)
            rules.add(QuorvaneApp::globalExcludeRules());
        rules.add(given.rules);
        const ExcludePreview preview = QuorvaneApp::previewExcludes(
            root, rules, [&wanted, run] { return wanted->load() != run; });
        // Checked again after the walk, so a run cancelled near its end posts nothing.
        if (wanted->load() != run)
            return;
        // Queued to the box's thread; the box waits for this thread before it goes.
        QMetaObject::invokeMethod(
            this, [this, run, preview] { showPreview(run, preview); }, Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("ExcludePreview"));
    m_threads << thread;
    // Each finished thread removes itself from m_threads and is deleted later on the box's thread.
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.removeOne(thread);
        thread->deleteLater();
    });
    thread->start(QThread::LowPriority);
}

void ExcludeBox::showPreview(quint64 run, const ExcludePreview& preview) {
    // A result can still arrive after a newer run or a schedule; only the run the counter still
    // holds is shown.
    if (run != m_wanted->load())
        return;
    m_wanted->store(0);
    const QString text = QuorvaneApp::previewText(preview);
    // The first letter of the preview text is made a capital for the label.
    m_preview->setText(text[0].toUpper() + text.mid(1));
    emit previewShown(m_preview->text());
}

} // namespace QuorvaneGui
