#pragma once
// Proportional resize of a window: scales the window, and the children it
// places by hand, by the ratio between the screen and the resolution the
// window was designed for. Children in Qt layouts follow their window by
// themselves; the pass leaves their geometry to the layouts. The control
// itself stays hidden and of a fixed size.

#include "ResizeMath.h"
#include "ResizeOptions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace NX_Resize {

class NX_Resize_ : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ScaleFonts READ ScaleFonts WRITE set_ScaleFonts)

public:
    explicit NX_Resize_(QWidget* parent = nullptr);

    // One pass over the window that hosts the control.
    void ResizeControls(int DesignWidthSize = 800, int DesignHeightSize = 600,
                        bool AutoRedraw = false, bool ToDebug = false,
                        const QString& DebugOnlyObjectName = QString(), qint32 TabhWnd = 0,
                        bool MinimalResolutionMessage = true, bool ResizeTDBGrid = true,
                        bool ResizeStatusBar = false, bool ShowLowerResolutionMessage = true);
    void ResizeControls(const ResizeOptions& options);

    // Font sizes scale with the vertical ratio unless turned off (a window
    // that wants only its proportions keeps the desktop's font size).
    bool ScaleFonts() const { return m_scaleFonts; }
    void set_ScaleFonts(bool v) { m_scaleFonts = v; }

    // The screen size the ratios are taken against; by default the host
    // window's screen. Tests and previews set one.
    void setScreenSize(const QSize& size) { m_screenOverride = size; }
    // How the low-resolution message box is shown (an information box with
    // the title "Resize screen suggested" unless replaced).
    void setMessageBoxHandler(std::function<void(const QString& title, const QString& text)> h);

    // The ratios of the last pass.
    Ratios lastRatios() const { return m_ratios; }

    QSize sizeHint() const override;

signals:
    void DebugInfo(const QString& Message);
    void ResizeMessage(const QString& Message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Pass;
    QSize screenSize(const QWidget* window) const;
    void debug(const Pass& pass, const QString& message);
    void reportLowResolution(const Pass& pass);
    // The controls of the window, their font sizes noted before any changes.
    QList<QWidget*> controlsOf(Pass& pass);
    void resizeWindow(Pass& pass);
    QWidget* findTabContainer(const Pass& pass) const;
    void recordTabLefts(const QList<QWidget*>& controls, const QWidget* window);
    bool skipped(const Pass& pass, const QWidget* w) const;
    void replaceOnPage(Pass& pass, QWidget* w);
    void resizeControl(Pass& pass, QWidget* w);
    void resizeGridColumns(QWidget* w, float ratio);

    bool m_scaleFonts = true;
    QSize m_screenOverride;
    std::function<void(const QString&, const QString&)> m_messageBox;
    Ratios m_ratios;
    // Left of every control inside a tab container, recorded on the first pass.
    QHash<const QWidget*, int> m_recordedLefts;
    bool m_recorded = false;
};

} // namespace NX_Resize
