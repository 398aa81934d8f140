#include "foundation/Presenter.h"

#include <atomic>

namespace QuorvaneSDK {
namespace {
// Read by workers that report while the GUI thread installs or removes it.
std::atomic<Presenter*> g_presenter{nullptr};
} // namespace

void installPresenter(Presenter* presenter) {
    g_presenter = presenter;
}

Presenter* presenter() {
    return g_presenter.load();
}

} // namespace QuorvaneSDK
