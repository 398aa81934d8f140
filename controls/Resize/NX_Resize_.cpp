#include "NX_Resize_.h"
#include "ControlFacts.h"
#include "ControlReport.h"

#include <QHeaderView>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>
#include <QTreeView>
#include <cmath>

namespace NX_Resize {

namespace {

// The control's own size: 480 twips.
constexpr int kOwnSize = 32;
// Where tab containers that park hidden pages put them: 75000 twips to the
// left. Qt's tab widgets hide their pages instead, so only a host that parks
// pages by hand ever has a control there.
constexpr int kParkedOffset = 5000;
const QString kStart = QStringLiteral("**Start NX_Resize debug");
const QString kEnd = QStringLiteral("**End NX_Resize debug");
const QString kBefore = QStringLiteral("DesignTime ");
const QString kAfter = QStringLiteral("RunTime    ");

QFont withSize(QFont f, double size, bool inPoints) {
    if (inPoints)
        f.setPointSizeF(size);
    else
        f.setPixelSize(std::max(1, int(std::nearbyint(size))));
    return f;
}

} // namespace

struct NX_Resize_::Pass {
    ResizeOptions options;
    QWidget* window = nullptr;
    DesignSize design;
    QSize screen;
    Ratios ratios;
    QWidget* tab = nullptr;                  // the tab container named by TabhWnd
    QWidget* page = nullptr;                 // its current page
    QHash<const QWidget*, double> fontSizes; // before the window's font changed
};

NX_Resize_::NX_Resize_(QWidget* parent) : QWidget(parent) {
    setFixedSize(kOwnSize, kOwnSize);
    hide();
}

QSize NX_Resize_::sizeHint() const {
    return {kOwnSize, kOwnSize};
}

void NX_Resize_::resizeEvent(QResizeEvent* event) {
    if (size() != QSize(kOwnSize, kOwnSize))
        resize(kOwnSize, kOwnSize);
    QWidget::resizeEvent(event);
}

void NX_Resize_::setMessageBoxHandler(
    std::function<void(const QString& title, const QString& text)> h) {
    m_messageBox = std::move(h);
}

QSize NX_Resize_::screenSize(const QWidget* window) const {
    if (m_screenOverride.isValid())
        return m_screenOverride;
    const QScreen* screen = window->screen();
    return screen ? screen->size() : QSize();
}

void NX_Resize_::debug(const Pass& pass, const QString& message) {
    if (pass.options.ToDebug)
        emit DebugInfo(message);
}

void NX_Resize_::ResizeControls(int DesignWidthSize, int DesignHeightSize, bool AutoRedraw,
                                bool ToDebug, const QString& DebugOnlyObjectName, qint32 TabhWnd,
                                bool MinimalResolutionMessage, bool ResizeTDBGrid,
                                bool ResizeStatusBar, bool ShowLowerResolutionMessage) {
    ResizeControls(ResizeOptions{DesignWidthSize, DesignHeightSize, AutoRedraw, ToDebug,
                                 DebugOnlyObjectName, TabhWnd, MinimalResolutionMessage,
                                 ResizeTDBGrid, ResizeStatusBar, ShowLowerResolutionMessage});
}

void NX_Resize_::ResizeControls(const ResizeOptions& options) {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    Pass pass;
    pass.options = options;
    pass.window = window;
    pass.design = effectiveDesignSize(options.DesignWidthSize, options.DesignHeightSize);
    pass.screen = screenSize(window);
    if (pass.screen.isEmpty())
        return;
    pass.ratios = computeRatios(pass.design, pass.screen);
    m_ratios = pass.ratios;

    if (options.ShowLowerResolutionMessage)
        reportLowResolution(pass);
    debug(pass, kStart);
    if (!resizeRequired(pass.ratios)) {
        debug(pass, QStringLiteral("No resize required"));
        debug(pass, kEnd);
        return;
    }

    // A Qt window keeps its drawing between repaints whatever AutoRedraw
    // says; what the setting bought (no flicker while every control moves)
    // comes from holding the window's updates for the pass.
    const bool updates = window->updatesEnabled();
    window->setUpdatesEnabled(false);
    const QList<QWidget*> controls = controlsOf(pass);
    resizeWindow(pass);

    bool stop = false;
    if (options.TabhWnd != 0) {
        pass.tab = findTabContainer(pass);
        if (!pass.tab) {
            debug(pass,
                  QStringLiteral("Value TabhWnd doesn't match any SSTAB object into host form"));
            stop = true;
        } else if (auto* tabs = qobject_cast<QTabWidget*>(pass.tab)) {
            pass.page = tabs->currentWidget();
        }
    }
    if (!stop) {
        if (!m_recorded)
            recordTabLefts(controls, window);
        for (QWidget* w : controls) {
            if (skipped(pass, w))
                continue;
            if (options.TabhWnd != 0)
                replaceOnPage(pass, w);
            else
                resizeControl(pass, w);
        }
        m_recorded = true;
    }
    window->setUpdatesEnabled(updates);
    debug(pass, kEnd);
    // Children in layouts take their places in the window's new size now.
    if (window->layout())
        window->layout()->activate();
}

void NX_Resize_::reportLowResolution(const Pass& pass) {
    const auto message = lowResolutionMessage(pass.design, pass.screen);
    if (!message)
        return;
    emit ResizeMessage(*message);
    if (!pass.options.MinimalResolutionMessage)
        return;
    if (m_messageBox)
        m_messageBox(kLowResolutionTitle, *message);
    else
        QMessageBox::information(pass.window, kLowResolutionTitle, *message);
}

QList<QWidget*> NX_Resize_::controlsOf(Pass& pass) {
    QList<QWidget*> controls;
    for (QWidget* w : pass.window->findChildren<QWidget*>()) {
        if (w->window() == pass.window) // not the controls of the window's own dialogs
            controls << w;
    }
    for (QWidget* w : controls) {
        pass.fontSizes.insert(w, fontSizeOf(w->font()));
        // What the pass leaves alone must not grow with the window's font either.
        if (m_scaleFonts && w != this && skipped(pass, w)) {
            const QFont f = w->font();
            w->setFont(withSize(f, fontSizeOf(f), f.pointSizeF() > 0));
        }
    }
    return controls;
}

void NX_Resize_::resizeWindow(Pass& pass) {
    QWidget* window = pass.window;
    const QSize before = window->size();
    QSize after(scaledPixels(before.width(), pass.ratios.horizontal),
                scaledPixels(before.height(), pass.ratios.vertical));
    // Never larger than the screen it is meant for.
    after = after.boundedTo(m_screenOverride.isValid() || !window->screen()
                                ? pass.screen
                                : window->screen()->availableSize());
    window->resize(after);
    if (m_scaleFonts && pass.options.TabhWnd == 0) {
        const QFont f = window->font();
        window->setFont(
            withSize(f, scaled(fontSizeOf(f), pass.ratios.vertical), f.pointSizeF() > 0));
    }
    debug(pass, QStringLiteral("DesignTime size WidthxHeight =") +
                    QString::number(pass.design.width) + 'x' + QString::number(pass.design.height));
    debug(pass, QStringLiteral("RunTime size WidthxHeight =") +
                    QString::number(pass.screen.width()) + 'x' +
                    QString::number(pass.screen.height()));
    debug(pass, QStringLiteral("Size ratio WidthxHeight =") + numberText(pass.ratios.horizontal) +
                    'x' + numberText(pass.ratios.vertical));
}

QWidget* NX_Resize_::findTabContainer(const Pass& pass) const {
    const auto all = pass.window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (isTabContainer(w) && w->internalWinId() != 0 &&
            qint32(w->internalWinId()) == pass.options.TabhWnd)
            return w;
    }
    return nullptr;
}

void NX_Resize_::recordTabLefts(const QList<QWidget*>& controls, const QWidget* window) {
    for (const QWidget* w : controls) {
        if (isInsideTabContainer(w, window))
            m_recordedLefts.insert(w, w->x());
    }
}

bool NX_Resize_::skipped(const Pass& pass, const QWidget* w) const {
    // Timers are no widgets here, so only menus, this control and status
    // bars (with what they hold) are left out.
    if (w == this || isMenu(w))
        return true;
    return !pass.options.ResizeStatusBar && isPartOfStatusBar(w, pass.window);
}

void NX_Resize_::replaceOnPage(Pass& pass, QWidget* w) {
    if (!isPlacedByHand(w) || tabContainerOf(w, pass.window) != pass.tab)
        return;
    if (!pass.page || !pass.page->isAncestorOf(w) || w->x() <= 0)
        return;
    int left = m_recordedLefts.value(w, 0);
    if (left < 0)
        left += kParkedOffset;
    w->move(scaledPixels(left, pass.ratios.horizontal), w->y());
}

void NX_Resize_::resizeControl(Pass& pass, QWidget* w) {
    // The place and size of a child in a layout are the layout's: it follows
    // the window, so only the children placed by hand are scaled here. Qt
    // has no line shapes (X1, X2, Y1, Y2) to scale.
    Measures before = measure(w);
    before.fontSize = pass.fontSizes.value(w, before.fontSize); // before the window's font grew
    if (isPlacedByHand(w)) {
        const float h = pass.ratios.horizontal;
        const double v = pass.ratios.vertical;
        int left = before.geometry.x();
        if (!isInsideTabContainer(w, pass.window))
            left = scaledPixels(left, h);
        else if (left >= 0) // a visible page; a hidden one keeps its parked place
            left = scaledPixels(m_recordedLefts.value(w, left), h);
        w->setGeometry(left, scaledPixels(before.geometry.y(), v),
                       scaledPixels(before.geometry.width(), h),
                       scaledPixels(before.geometry.height(), v));
    }
    // Widgets whose font names its own size scale it; the others inherit the
    // window's scaled font.
    if (m_scaleFonts && w->testAttribute(Qt::WA_SetFont) &&
        (w->font().resolveMask() & QFont::SizeResolved)) {
        const QFont f = w->font();
        const double original = pass.fontSizes.value(w, fontSizeOf(f));
        w->setFont(withSize(f, scaled(original, pass.ratios.vertical), f.pointSizeF() > 0));
    }
    if (pass.options.ResizeTDBGrid && controlType(w) == QLatin1String("TDBGrid"))
        resizeGridColumns(w, pass.ratios.horizontal);
    const QString& only = pass.options.DebugOnlyObjectName;
    if (pass.options.ToDebug && (only.isEmpty() || only == w->objectName())) {
        for (const QString& line : controlReport(w, before, measure(w)))
            emit DebugInfo(line);
    }
}

void NX_Resize_::resizeGridColumns(QWidget* w, float ratio) {
    QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(w))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(w))
        header = tree->header();
    if (!header)
        return;
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, scaledPixels(header->sectionSize(i), ratio));
}

} // namespace NX_Resize
