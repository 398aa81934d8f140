#pragma once
// The changes an update found, before anything is written: a summary line
// and one list each of the files added, changed, removed and moved, with
// "Apply" and "Cancel". Closing the window is Cancel.

#include "ChangeReport.h"

#include <QDialog>

class QTabWidget;

namespace QuorvaneGui {

class ChangeReportWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChangeReportWindow(const QuorvaneCataloguing::ChangeReport& report,
                                QWidget* parent = nullptr);

    QTabWidget* lists() const { return m_lists; }
    // "3 added (1.2 KB), ..." as the window shows it.
    static QString summary(const QuorvaneCataloguing::ChangeReport& report);

private:
    QTabWidget* m_lists = nullptr;
};

} // namespace QuorvaneGui
