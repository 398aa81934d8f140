/*
 * Shows the global exclude rules as editable text, one rule a line, and writes them back only when
 * they differ from what was last loaded or saved. load reads the stored rules into both m_loaded
 * and the editor. rules reads the editor and drops lines that are blank after trimming, keeping
 * the rest untrimmed. save compares that list with m_loaded and moves m_loaded forward only after
 * a successful write, so after a failed save the next call tries the write again.
 */
#include "settings/GlobalExcludesPage.h"

#include "ExcludeRules.h"
#include "ExcludeSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace QuorvaneGui {

GlobalExcludesPage::GlobalExcludesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Page_Exclude"));
    auto* note = new QLabel(
        QStringLiteral("Every scan passes over what these rules match, unless a medium is told "
                       "otherwise in the new-catalogue dialog. One rule a line: *.tmp, cache/ "
                       "(folders only), /build (from the medium's root), **/.git, !keep.tmp "
                       "(taken back), # a comment."),
        this);
    note->setWordWrap(true);
    m_rules = new QPlainTextEdit(this);
    m_rules->setObjectName(QStringLiteral("Text_GlobalExcludes"));
    // Tab moves the focus out of the editor instead of inserting a tab character into a rule.
    m_rules->setTabChangesFocus(true);
    auto* defaults = new QPushButton(QStringLiteral("&Defaults"), this);
    defaults->setObjectName(QStringLiteral("Command_ExcludeDefaults"));
    defaults->setToolTip(QStringLiteral("The rules Quorvane starts with"));
    // Defaults only replaces the editor's text; nothing reaches the settings until save is called.
    connect(defaults, &QPushButton::clicked, this, [this] {
        m_rules->setPlainText(QuorvaneCataloguing::defaultExcludeRules().join(QLatin1Char('\n')));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(defaults);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_rules, 1);
    layout->addLayout(buttons);
    load();
}

QStringList GlobalExcludesPage::rules() const {
    QStringList lines;
    // Only blank lines are dropped; a rule's own leading or trailing spaces stay as typed.
    for (const QString& line : m_rules->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

void GlobalExcludesPage::load() {
    m_loaded = QuorvaneApp::globalExcludeRules();
    m_rules->setPlainText(m_loaded.join(QLatin1Char('\n')));
}

bool GlobalExcludesPage::save() {
    const QStringList now = rules();
    // Adding or removing only blank lines leaves the list equal to m_loaded, so no write happens
    // and the result is true.
    if (now == m_loaded)
        return true;
    if (!QuorvaneApp::setGlobalExcludeRules(now))
        return false;
    // Not reached when the write fails, so the page still counts the rules as unsaved.
    m_loaded = now;
    return true;
}

} // namespace QuorvaneGui
