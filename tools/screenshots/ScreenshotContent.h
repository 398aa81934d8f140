#pragma once
// The screenshot tour's steps over file contents: the duplicates window
// and the checksum, verification and comparison reports of the demo media.

#include <QString>
#include <functional>

namespace QuorvaneGui {

class MainWindow;

using TourStep = std::function<void()>;
using AddTourStep = std::function<void(int delayMs, TourStep step)>;
using ShootTour = std::function<void(const QString& name)>;

void addContentSteps(const AddTourStep& add, const ShootTour& shoot, MainWindow* w);

} // namespace QuorvaneGui
