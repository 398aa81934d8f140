#pragma once
// The "Exclude" box of the new-catalogue dialog: the medium's own rules
// (one a line, in the syntax of .gitignore), whether the global rules apply
// too, whether letter case matters, and a preview of what the rules would
// pass over in the chosen folder. The preview walks the folder on a thread
// of its own a moment after the user stops typing; a newer one stops the
// older. It reads no catalogue.

#include "catalogue/MediumScanStore.h"

#include <QGroupBox>
#include <QList>

#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QThread;
class QTimer;

namespace QuorvaneApp {
struct ExcludePreview;
}

namespace QuorvaneGui {

class ExcludeBox : public QGroupBox {
    Q_OBJECT
public:
    explicit ExcludeBox(QWidget* parent = nullptr);
    // Stops the preview's walk and waits for it.
    ~ExcludeBox() override;

    // The rules as the box shows them.
    QuorvaneSDK::MediumExcludes excludes() const;
    void setExcludes(const QuorvaneSDK::MediumExcludes& excludes);
    // The folder the preview looks at ("" none).
    void setRoot(const QString& path);
    // The time between the last key and the preview (default 300 ms).
    void setDelay(int ms);

    QPlainTextEdit* rulesEdit() const { return m_rules; }
    QLabel* previewLabel() const { return m_preview; }
    // A preview's walk is running or waits for the delay.
    bool previewPending() const;

signals:
    // A preview came: its text is on the label.
    void previewShown(const QString& text);

private:
    void schedule();
    void runPreview();
    void showPreview(quint64 run, const QuorvaneApp::ExcludePreview& preview);

    QPlainTextEdit* m_rules = nullptr;
    QCheckBox* m_global = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QLabel* m_preview = nullptr;
    QTimer* m_delay = nullptr;
    QString m_root;
    quint64 m_run = 0; // the newest preview; older results are dropped
    std::shared_ptr<std::atomic<quint64>> m_wanted;
    QList<QThread*> m_threads;
};

} // namespace QuorvaneGui
