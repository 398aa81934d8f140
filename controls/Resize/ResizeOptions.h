#pragma once
// The optional parameters of one resize pass, with their defaults.

#include <QString>

namespace NX_Resize {

struct ResizeOptions {
    int DesignWidthSize = 800;   // horizontal resolution the window was designed for
    int DesignHeightSize = 600;  // vertical design resolution
    bool AutoRedraw = false;     // accepted; Qt windows always keep their drawing, and the pass
                                 // holds the window's updates while it works
    bool ToDebug = false;        // report each step through DebugInfo
    QString DebugOnlyObjectName; // when set, only the control of that name is reported
    qint32 TabhWnd = 0;          // only re-place the controls of the tab container with this handle
    bool MinimalResolutionMessage = true;   // also show the low-resolution message in a box
    bool ResizeTDBGrid = true;              // scale the columns of grids of that type
    bool ResizeStatusBar = false;           // scale status bars too
    bool ShowLowerResolutionMessage = true; // check whether the screen is below the design
};

} // namespace NX_Resize
